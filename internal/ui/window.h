// The window: `Run` opens it and runs `loop` until it is closed, then ends the process.
//
// Each frame `loop` copies the phase and a few texts from Host under its lock, turns the
// clicks recorded in the previous frame into Host changes or hook calls (every hook but
// OnFinish starts on a detached thread and is never waited for; OnFinish runs on the window
// thread), then draws background, header, rule, stepper and the phase's screen, with the
// licence dialog on top while it is open. A click counts only in the phase whose screen
// shows its button; clicks that do not count are dropped, never kept for later.
#pragma once

#include <future>

#include "internal/base/error.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/window.h"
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

 private:
  struct copied {
    Phase phase;
    std::string status, err;
    bool hasJobs, licenseOpen, removeOpen;
  };
  copied copyState();
  void handleClicks(copied& s);
  void draw(const copied& s, toolkit::Context& ctx);

  toolkit::Window& win_;
  Host& h_;
  const Hooks& hooks_;
  Theme theme_;
};

// The logo, the product name and its one-line description, 22 dp above the rule.
toolkit::Dimensions header(const Theme& th, toolkit::Context& ctx);

// Shows the hand cursor while the pointer is over the clickable area being laid out.
void pointerHand(toolkit::Context& ctx);

// Paints the whole current area in c.
void fill(toolkit::Context& ctx, toolkit::Color c);

}  // namespace quorvex::ui
