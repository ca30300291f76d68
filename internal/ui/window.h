// The window: `Run` opens it and runs `loop` until it is closed, then ends the process.
//
// Each frame `loop` copies the phase and a few texts from Host under its lock, turns the
// clicks recorded in the previous frame into Host changes or hook calls (every hook but
// OnFinish starts on a detached thread and is never waited for; OnFinish runs on the window
// thread), then draws background, header, rule, stepper and the phase's screen, with the
// licence dialog on top while it is open. A click counts only in the phase whose screen
// shows its button; clicks that do not count are dropped, never kept for later.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/window.h"
#include "internal/ui/hook_thread.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

inline constexpr char kWindowTitle[] = "Quorvex Setup";

// Title, initial size 760 x 700 dp, minimum 640 x 600 dp, page background.
toolkit::WindowOptions windowOptions();

// Creates the Host, opens the window on the calling thread (which becomes the window task),
// starts OnStart and runs loop; then ends the process: status 0 after a plain close, 1 when
// the window system reports an error. Returns only when the window cannot be opened, with
// the reason, before any hook ran. logFile: the run's log, for Host::logFile.
Error Run(const Hooks& hooks, const std::string& logFile = {});

// Run's part once the window is open: starts OnStart on h, runs the loop on win until the
// window is gone, then ends the process (exit.h), the end beginning at the button that
// closed the window or, failing that, when the loop returns. Neither h nor win is ever
// destroyed: hook threads may still use them. The window may be any toolkit window, so a
// test can end a process as the wizard does.
[[noreturn]] void runAndExit(toolkit::Window& win, Host& h, const Hooks& hooks,
                             std::future<Theme> theme);

// Runs the event loop of win until its destroy event; gives the event's error (none for a
// plain close). Works with any toolkit window, the headless one included.
Error loop(toolkit::Window& win, Host& h, const Hooks& hooks);
// The same with the theme still being made elsewhere: the first frame waits for it, so that
// the window's own preparation before that frame (its drawing surface) overlaps with it.
Error loop(toolkit::Window& win, Host& h, const Hooks& hooks, std::future<Theme> theme);

// What a screen reader calls the screen of a phase.
std::string screenName(Phase phase);

// The step the stepper highlights for a phase (4 = all done); the error phase shows 3 when
// jobs existed at the start of the frame, else 1.
int stepFor(Phase phase, bool hasJobs);

// One frame of loop, callable on its own so tests, the gallery and benchmarks can drive
// frames step by step. win is only asked to close.
class frameLoop {
 public:
  frameLoop(toolkit::Window& win, Host& h, const Hooks& hooks, Theme theme);
  void operator()(toolkit::Context& ctx);
  const Theme& theme() const { return theme_; }

  // The hooks whose threads this loop started, by name ("install", "rescan", ...), in order;
  // a hook whose thread could not be started is shown on screen instead. Window thread only.
  const std::vector<std::string>& started() const { return started_; }
  // How hook threads are started (DetachedThread unless a test puts another in).
  void setThreadStarter(ThreadStarter start) { start_ = std::move(start); }
  // Called on the window thread when a button is about to close the window, with its name
  // ("Finish", before OnFinish runs): the window's end begins there.
  void setOnClose(std::function<void(std::string_view button)> f) { onClose_ = std::move(f); }

 private:
  struct copied {
    Phase phase;
    std::string status, err;
    bool hasJobs, licenseOpen, removeOpen;
  };
  copied copyState();
  void handleClicks(copied& s);
  void draw(const copied& s, toolkit::Context& ctx);
  // Runs f on a thread of its own for the hook name; a thread that cannot be had is said
  // where the screen of phase shows it.
  void begin(const char* name, Phase phase, std::function<void()> f);

  toolkit::Window& win_;
  Host& h_;
  const Hooks& hooks_;
  Theme theme_;
  // Closes the window for the button.
  void closeFor(std::string_view button);

  ThreadStarter start_ = DetachedThread;
  std::vector<std::string> started_;
  std::function<void(std::string_view)> onClose_;
};

// The logo, the product name and its one-line description, 22 dp above the rule.
toolkit::Dimensions header(const Theme& th, toolkit::Context& ctx);

// Shows the hand cursor while the pointer is over the clickable area being laid out.
void pointerHand(toolkit::Context& ctx);

// Paints the whole current area in c.
void fill(toolkit::Context& ctx, toolkit::Color c);

}  // namespace quorvex::ui
