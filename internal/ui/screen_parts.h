// The building blocks of the Node.js, progress and completion screens, shared between them
// (a Node.js check shows the same progress header and job card as an installation, and both
// Node.js outcomes use the completion screen's banner).
//
// All of them only draw: none takes a lock, calls a hook or reads Host, except where a Host
// widget state is passed in to record clicks. They take the full width offered unless noted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/toolkit/layout.h"
#include "internal/toolkit/text.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// The large percentage ("%d%%"), bottom-aligned with the status line and the bar beside it.
toolkit::Dimensions progressHeader(const Theme& th, int pct, const std::string& status,
                                   toolkit::Context& ctx);

// One application's card: its name and jobStatus, on a 45 dp cardBg panel across the width.
toolkit::Dimensions jobCard(const Theme& th, const jobRow& job, const std::string& note,
                            toolkit::Context& ctx);

// The icon and label of a job state; a non-empty note replaces the state's own label text
// (the icon and colour still follow the state). A running job shows a spinner, which keeps
// asking for frames while it is laid out.
toolkit::Dimensions jobStatus(const Theme& th, JobState state, const std::string& note,
                              toolkit::Context& ctx);

// A 30 dp badge (a tick on successBg, or a cross on dangerTint) beside a bold title and a
// text of at most maxLines lines.
toolkit::Dimensions banner(const Theme& th, bool success, const std::string& title,
                           const std::string& text, toolkit::Context& ctx, int maxLines = 3);

// The server check's line: 13 sp medium in the success colour when the server answered, the
// warning colour when it did not; at most two lines.
toolkit::Label serverCheckLine(const Theme& th, bool ok, const std::string& line);

// "your editors" for no name, the name for one, else the names joined by ", ".
std::string joinNames(const std::vector<std::string>& names);

// A row of the completion screen: its option as copied under Host::mu, and its open button's
// state (window task only, so it is used without the lock).
struct launchRow {
  Option opt;
  toolkit::Clickable* open = nullptr;
  // A command-line app's card: its copy button, and whether the clipboard holds its prompt.
  toolkit::Clickable* copy = nullptr;
  bool copied = false;
};

// The completion screen's cards, four to a line at most, 24 dp apart both ways, each line's
// cards of equal width (a short last line keeps the width of the others): launchCard for a
// row with an open button, commandCard for one with a copy button. 0 x 0 for no rows.
toolkit::Dimensions doneCards(const Theme& th, const std::vector<launchRow>& rows,
                              const BoolMap& opened, toolkit::Context& ctx);

// A command-line app's card: icon and name as launchCard's, then "Run in a terminal:", the
// command on a tinted band, and a "Copy prompt" button (r.copy) as wide as the card's
// inside, which reads "Copied" while the clipboard holds the prompt.
toolkit::Dimensions commandCard(const Theme& th, const launchRow& r, toolkit::Context& ctx);

// The application's icon, name and rating note with an "Open" button (r.open) as wide as the
// card's inside below; the "Opened" chip in the top-right corner when opened. A card too
// narrow for the chip beside the icon keeps a band for it above the icon, opened or not, so
// the chip never covers the icon and cards of one row stay aligned.
toolkit::Dimensions launchCard(const Theme& th, const launchRow& r, bool opened,
                               toolkit::Context& ctx);

// The red-outlined card of the Node.js failure screen: "Node.js", the failed mark and the
// explanation.
toolkit::Dimensions nodeFailCard(const Theme& th, toolkit::Context& ctx);

// One numbered step of the manual Node.js installation: badge, title (one line, cut with "…")
// and the detail kept whole at the right end.
toolkit::Dimensions manualRow(const Theme& th, std::string_view number, std::string_view title,
                              std::string_view detail, toolkit::Context& ctx);

// The error screens' links: "Copy details" when there are details, then "Open log folder"
// when the run keeps a log, 16 dp apart in a row, or one above the other where width is
// short (stacked); 0 x 0 when neither applies.
toolkit::Dimensions detailLinks(const Theme& th, Host& h, const std::string& details,
                                toolkit::Context& ctx, bool stacked = false);

// The manual steps' first detail: the Node.js download page without its scheme.
std::string nodeDownloadHost();

}  // namespace quorvex::ui
