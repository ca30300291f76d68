#include "internal/ui/window.h"

#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/exit.h"
#include "internal/ui/images.h"
#include "internal/ui/screens.h"
#include "internal/ui/shapes.h"
#include "internal/ui/stepper.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

// Starts f on a detached thread for work of the window's own; false when no thread could
// be had.
bool spawn(const std::function<void()>& f) {
  return StartHookThread(f, DetachedThread).ok();
}

// Consumes every pending click of c; true when there was one.
bool take(tk::Clickable& c) {
  bool any = false;
  while (c.Clicked()) any = true;
  return any;
}

// Host asks the window for frames through this; it outlives every hook thread because the
// process ends without destroying it.
struct windowInvalidator : Invalidator {
  explicit windowInvalidator(tk::Window* w) : win(w) {}
  void Invalidate() override { win->Invalidate(); }
  tk::Window* win;
};

}  // namespace

tk::WindowOptions windowOptions() {
  tk::WindowOptions o;
  o.title = kWindowTitle;
  o.widthDp = 760;
  o.heightDp = 700;
  o.minWidthDp = 640;
  o.minHeightDp = 600;
  o.background = pageBg;
  return o;
}

std::string screenName(Phase phase) {
  switch (phase) {
    case phaseScanning:
      return "Scanning installed apps";
    case phaseNode:
      return "Install Node.js";
    case phaseInstall:
      return "Install MCP";
    case phaseDone:
      return "Installation complete";
    case phaseError:
      return "Installation failed";
    default:
      return "Choose Environment";
  }
}

int stepFor(Phase phase, bool hasJobs) {
  switch (phase) {
    case phaseNode:
      return 2;
    case phaseInstall:
      return 3;
    case phaseDone:
      return 4;
    case phaseError:
      return hasJobs ? 3 : 1;
    default:
      return 1;
  }
}

void pointerHand(tk::Context& ctx) {
  ctx.SetCursor(tk::Cursor::kHand);
}

void fill(tk::Context& ctx, tk::Color c) {
  ctx.ops->Paint(c);
}

tk::Dimensions header(const Theme& th, tk::Context& ctx) {
  tk::Label title = lbl(th, 22, 700, ink, "Quorvex");
  title.maxLines = 1;
  tk::Label blurb = lbl(th, 14, 400, inkMuted,
                        "Local MCP server provides AI agents with secure access to a "
                        "non-custodial wallet");
  blurb.maxLines = 2;
  auto heading = [&](tk::Context& cc) {
    return tk::Node(cc, tk::Describing(tk::Role::kHeading), title);
  };
  return tk::Inset{0, 22, 0, 0}.Layout(ctx, [&](tk::Context& c) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(c, {
                       tk::Rigid([](tk::Context& cc) { return logoMark(42, cc); }),
                       tk::Rigid(tk::GapW(14)),
                       tk::Flexed(
                           1,
                           [&](tk::Context& cc) {
                             return tk::Column().Layout(cc, {tk::Rigid(heading), tk::Rigid(blurb)});
                           }),
                   });
  });
}

frameLoop::frameLoop(tk::Window& win, Host& h, const Hooks& hooks, Theme theme)
    : win_(win), h_(h), hooks_(hooks), theme_(std::move(theme)) {}

void frameLoop::begin(const char* name, Phase phase, std::function<void()> f) {
  const Error err = StartHookThread(f, start_);
  if (!err) {
    started_.push_back(name);
    return;
  }
  // A button that did nothing would leave the user waiting for it: they are told, and may
  // press it again.
  const std::string text = "This could not be started (" + err.text() + "). Try again.";
  if (phase == phaseSelect) {
    h_.Warn(text);
  } else {
    h_.SetHint(text, text);
  }
}

void frameLoop::closeFor(std::string_view button) {
  if (onClose_) onClose_(button);
  win_.Close();
}

frameLoop::copied frameLoop::copyState() {
  std::lock_guard lock(h_.mu);
  return {h_.phase, h_.status, h_.err, !h_.jobs.empty(), h_.licenseOpen, h_.removeOpen};
}

void frameLoop::handleClicks(copied& s) {
  Host& h = h_;
  const Hooks& k = hooks_;
  // Every click is consumed here, counted or not, so none survives into a later phase.
  const bool licenseClose = take(h.licenseClose), licenseX = take(h.licenseX),
             licenseScrim = take(h.licenseScrim), licenseLink = take(h.licenseLink),
             install = take(h.install), retry = take(h.retryNode), site = take(h.nodeSite),
             cancel = take(h.cancel), close = take(h.close), finish = take(h.finish),
             rescan = take(h.rescan), copy = take(h.copyDetails), openLog = take(h.openLog),
             removeLink = take(h.removeLink), removeConfirm = take(h.removeConfirm),
             removeCancel = take(h.removeCancel), removeScrim = take(h.removeScrim);

  if (s.licenseOpen && (licenseClose || licenseX || licenseScrim)) {
    h.closeLicense();
    s.licenseOpen = false;
  }
  if (licenseLink && s.phase == phaseSelect) {
    h.openLicense();
    s.licenseOpen = true;
  }
  if (s.removeOpen && (removeCancel || removeScrim)) {
    h.closeRemove();
    std::lock_guard lock(h.mu);
    s.removeOpen = h.removeOpen;  // stays open while its removal runs
  }
  if (s.removeOpen && removeConfirm) {
    std::vector<std::string> ids;
    bool busy = false;
    {
      std::lock_guard lock(h.mu);
      ids = h.removeIDs();
      busy = h.removing;
    }
    if (!ids.empty() && !busy && k.OnRemove) {
      h.RemoveStarted();
      spawn([f = k.OnRemove, sel = Selection{std::move(ids)}, &h] { f(sel, h); });
    }
  }
  if (removeLink && s.phase == phaseSelect && !s.licenseOpen && !s.removeOpen) {
    h.openRemove();
    std::lock_guard lock(h.mu);
    s.removeOpen = h.removeOpen;
  }
  const bool selectLive = s.phase == phaseSelect && !s.licenseOpen && !s.removeOpen;
  if (install && selectLive) {
    std::vector<std::string> ids;
    {
      std::lock_guard lock(h.mu);
      ids = h.selectedIDs();
    }
    if (ids.empty()) {
      h.Warn("Select at least one app");
    } else if (!h.terms.value) {
      h.Warn("Accept the License Agreement to continue");
    } else if (k.OnInstall) {
      begin("install", s.phase,
            [f = k.OnInstall, sel = Selection{std::move(ids)}, &h] { f(sel, h); });
    }
  }
  if (s.phase == phaseNode) {
    if (retry && k.OnNodeRetry) begin("node retry", s.phase, [f = k.OnNodeRetry, &h] { f(h); });
    if (site && k.OnNodeSite) begin("node site", s.phase, [f = k.OnNodeSite, &h] { f(h); });
  }
  if (openLog && k.OnOpenLog && !s.licenseOpen && (s.phase == phaseError || s.phase == phaseNode)) {
    begin("open log", s.phase, [f = k.OnOpenLog, &h] { f(h); });
  }
  if (cancel && selectLive) closeFor("Cancel");
  if (close && s.phase == phaseError) closeFor("Close");
  if (finish && s.phase == phaseDone) {
    if (onClose_) onClose_("Finish");
    if (k.OnFinish) {
      Selection reopen;
      {
        std::lock_guard lock(h.mu);
        reopen = h.reopen;
      }
      k.OnFinish(reopen, h);
    }
    win_.Close();
  }
  if (rescan && selectLive && k.OnRescan) begin("rescan", s.phase, [f = k.OnRescan, &h] { f(h); });
  if (copy && !s.licenseOpen) {
    std::string details;
    {
      std::lock_guard lock(h.mu);
      details = h.details();
    }
    // A screen without details shows no control, so a click here is one from a screen just
    // left; and a clipboard that refuses keeps the control as it was, to be tried again.
    if (!details.empty() && win_.SetClipboard(details).ok()) h.copied = details;
  }

  std::vector<std::string> downloads, opens;
  std::string prompt;
  {
    std::lock_guard lock(h.mu);
    for (const auto& r : h.rows) {
      const bool dl = take(r->download), op = take(r->open), cp = take(r->copyPrompt);
      if (cp && s.phase == phaseDone && !s.licenseOpen) prompt = r->opt.Prompt;
      if (dl && selectLive && k.OnDownload && !r->opt.Found && !r->opt.DownloadURL.empty())
        downloads.push_back(r->opt.DownloadURL);
      if (op && s.phase == phaseDone && k.OnOpenApp && r->opt.CanOpen &&
          h.reopen.Contains(r->opt.ID))
        opens.push_back(r->opt.ID);
    }
  }
  // As "Copy details": a clipboard that refuses keeps the button as it was.
  if (!prompt.empty() && win_.SetClipboard(prompt).ok()) h.copied = prompt;
  for (auto& url : downloads)
    begin("download", s.phase, [f = k.OnDownload, url = std::move(url), &h] { f(url, h); });
  for (auto& id : opens)
    begin("open app", s.phase, [f = k.OnOpenApp, id = std::move(id), &h] { f(id, h); });
}

void frameLoop::draw(const copied& s, tk::Context& ctx) {
  const Theme& th = theme_;
  Host& h = h_;
  fill(ctx, pageBg);
  auto screen = [&](tk::Context& c) {
    switch (s.phase) {
      case phaseScanning:
        return screenBusy(th, s.status, c);
      case phaseNode:
        return screenNode(th, h, c);
      case phaseInstall:
        return screenInstall(th, h, c);
      case phaseDone:
        return screenDone(th, h, c);
      case phaseError:
        return screenErr(th, h, s.err, c);
      default:
        return screenSelect(th, h, c);
    }
  };
  const int step = stepFor(s.phase, s.hasJobs);
  auto pane = [&](tk::Context& c) {
    // Each screen is a pane of its own to a screen reader, so a new one is announced.
    tk::Semantics sem = tk::Describing(tk::Role::kPane, screenName(s.phase));
    sem.fields |= tk::Semantics::kKey;
    sem.key = 1 + uint64_t(s.phase);
    // And a focus scope: the keyboard's focus moves into each new screen.
    c.ops->BeginFocusScope(sem.key, false);
    const tk::Dimensions d = tk::Node(c, sem, screen);
    c.ops->EndFocusScope();
    return d;
  };
  // Behind the open dialog nothing is there for a screen reader, as for the keyboard.
  tk::Semantics behind;
  if (s.licenseOpen || s.removeOpen) behind.states = tk::kStateHidden;
  tk::Node(ctx, behind, [&](tk::Context& w) {
    return tk::Inset{28, 24, 32, 32}.Layout(w, [&](tk::Context& c) {
      return tk::Column().Layout(
          c, {
                 tk::Rigid([&](tk::Context& cc) { return header(th, cc); }),
                 tk::Rigid([](tk::Context& cc) { return hairlineCol(hairline, cc); }),
                 tk::Rigid([&](tk::Context& cc) { return stepper(th, step, cc); }),
                 tk::Flexed(1, pane),
             });
    });
  });
  if (s.licenseOpen) licenseOverlay(th, h, ctx);
  if (s.removeOpen && !s.licenseOpen) removeOverlay(th, h, ctx);
}

void frameLoop::operator()(tk::Context& ctx) {
  copied s = copyState();
  handleClicks(s);
  draw(s, ctx);
}

Error loop(tk::Window& win, Host& h, const Hooks& hooks) {
  std::promise<Theme> theme;
  theme.set_value(newTheme());
  return loop(win, h, hooks, theme.get_future());
}

Error loop(tk::Window& win, Host& h, const Hooks& hooks, std::future<Theme> theme) {
  std::optional<frameLoop> frame;
  return win.Run([&](tk::Context& ctx) {
    if (!frame) frame.emplace(win, h, hooks, theme.get());
    (*frame)(ctx);
  });
}

Error Run(const Hooks& hooks, const std::string& logFile) {
  auto win = tk::OpenWindow(windowOptions());
  if (win.err) return win.err;
  if (win.value == nullptr) return Error("no window");
  // Host and window live until the process ends: hook threads may still use them when the
  // loop returns, and the process ends through osExit without unwinding.
  auto* h = new Host();
  h->logFile = logFile;
  tk::Window* w = win.value.release();
  // The fonts and the images are prepared beside the window's own preparation of its first
  // frame (its drawing surface), which the first frame waits for anyway; the fonts first, as
  // the longer. Not earlier, beside the window's opening: that keeps a core and the X server
  // busy (the first frame came later, not sooner), and SDL forks there while connecting to
  // D-Bus, which a sanitizer's allocator does not survive with another thread inside it.
  std::future<Theme> theme;
  try {
    theme = std::async(std::launch::async, newTheme);
  } catch (const std::system_error&) {
    theme = std::async(std::launch::deferred, newTheme);
  }
  spawn(loadImages);
  runAndExit(*w, *h, hooks, std::move(theme));
}

void runAndExit(tk::Window& win, Host& h, const Hooks& hooks, std::future<Theme> theme) {
  h.SetWindow(new windowInvalidator(&win));
  // Without its detection the wizard would wait on the busy screen for ever.
  if (hooks.OnStart && !spawn([f = hooks.OnStart, &h] { f(h); }))
    h.Fail(Error("The search for installed apps could not be started. Close and try again."));
  // Never destroyed, like the Host: its theme's fonts need not be released on the way out.
  frameLoop* frame = nullptr;
  const Error err = win.Run([&](tk::Context& ctx) {
    if (frame == nullptr) {
      frame = new frameLoop(win, h, hooks, theme.get());
      frame->setOnClose([](std::string_view button) { BeginExit(button); });
    }
    (*frame)(ctx);
  });
  // After a button's close request, one more step; after the window's own close control,
  // the first.
  BeginExit(err ? "the window system failed: " + err.text() : "the window was closed");
  osExit(err ? 1 : 0);
}

}  // namespace quorvex::ui
