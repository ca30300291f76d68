// The bodies of the window, one per phase, and the licence overlay.
//
// The window loop calls exactly one screen per frame, below the stepper, with the space left
// there (full content width, all remaining height) as constraints; each returns the size it
// used. Screens given the Host take its lock (`mu`) themselves to copy what they show and
// never hold it while calling a Host operation. Controls only record clicks in the widget
// states of Host and its rows; the loop acts on them in the next frame.
#pragma once

#include <string>

#include "internal/toolkit/layout.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// phaseScanning: a spinner and the status line (the text the loop copied for the frame).
toolkit::Dimensions screenBusy(const Theme& th, const std::string& status, toolkit::Context& ctx);
// phaseError: the error text in a tinted panel and a "Close" button (Host::close).
toolkit::Dimensions screenErr(const Theme& th, Host& h, const std::string& err,
                              toolkit::Context& ctx);
// phaseSelect (and any unknown phase): the applications, the terms row and the actions.
toolkit::Dimensions screenSelect(const Theme& th, Host& h, toolkit::Context& ctx);
// phaseNode: the Node.js check; hands over to screenNodeFailed when node is nodeFailed.
toolkit::Dimensions screenNode(const Theme& th, Host& h, toolkit::Context& ctx);
toolkit::Dimensions screenNodeFailed(const Theme& th, Host& h, toolkit::Context& ctx);
// phaseInstall: overall progress and one card per job.
toolkit::Dimensions screenInstall(const Theme& th, Host& h, toolkit::Context& ctx);
// phaseDone: the result banner and the launch cards.
toolkit::Dimensions screenDone(const Theme& th, Host& h, toolkit::Context& ctx);
// The licence dialog over the whole window (the window's constraints), drawn while
// Host::licenseOpen is true.
toolkit::Dimensions licenseOverlay(const Theme& th, Host& h, toolkit::Context& ctx);
// The removal dialog over the whole window, drawn while Host::removeOpen is true: the apps
// that hold Quorvex with check boxes, each one's outcome once removed, "Cancel" (then
// "Close") and "Remove".
toolkit::Dimensions removeOverlay(const Theme& th, Host& h, toolkit::Context& ctx);

}  // namespace quorvex::ui
