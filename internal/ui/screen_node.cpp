/*
 * Draws the Node.js step. screenNode copies the state under h.mu and chooses what to show: a
 * failure goes to screenNodeFailed, a present or freshly installed Node.js gets a success banner
 * over a finished card, and every other state gets the progress header over a running card. The
 * failure screen takes its own copies of hint and details, then puts a banner, an explanation and
 * three manual steps in a scrolling column above the buttons. The step cards share one outlined
 * panel.
 */
#include <string>
#include <vector>

#include "internal/agents/settings.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/screens.h"
#include "internal/ui/scroll.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr char kNodeName[] = "Node.js";

// The node step's card shares the progress screen's look; it has no application ID.
jobRow nodeJob(JobState state) {
  // The empty ID does no harm in jobCard, which reads only the name and the state.
  return jobRow{"", kNodeName, state};
}

// An outlined, rounded panel across the full width offered: fill first, outline on top.
tk::Dimensions outlinedCard(Color fill, Color outline, const tk::Widget& content,
                            tk::Context& ctx) {
  tk::Context c = ctx;
  c.constraints.min.x = c.constraints.max.x;
  // The corner value 12 is the same as in the fill below; they have to change together or the
  // outline leaves the panel's corners.
  return tk::Border{outline, 12, 1}.Layout(c, [&](tk::Context& b) {
    return tk::Background(
        b, [fill](tk::Context& f) { return roundFill(fill, 12, f); }, content);
  });
}

}  // namespace

std::string nodeDownloadHost() {
  std::string_view url = settings::kNodeDownload;
  if (size_t p = url.find("://"); p != std::string_view::npos) url.remove_prefix(p + 3);
  return std::string(url);
}

// Unlike jobCard, whose panel has a fixed height, this card grows with its explanation, so it lays
// out its own name and status row.
tk::Dimensions nodeFailCard(const Theme& th, tk::Context& ctx) {
  tk::Label name = lbl(th, 14, 600, ink, kNodeName);
  name.maxLines = 1;
  tk::Label why = lbl(th, 13, 400, inkMuted,
                      "Until Node.js is present, the MCP server cannot be added to Cursor, Claude "
                      "Code, VS Code or any other environment.\n\nInstall Node.js manually and "
                      "come back to this window.");
  why.maxLines = 5;
  auto content = [&](tk::Context& c) {
    return tk::Inset{13, 13, 14, 14}.Layout(c, [&](tk::Context& in) {
      return tk::Column().Layout(in, {
                                         tk::Rigid([&](tk::Context& r) {
                                           return tk::Row(tk::Alignment::kMiddle)
                                               .Layout(r, {
                                                              tk::Flexed(1, name),
                                                              tk::Rigid([&](tk::Context& s) {
                                                                // The empty note leaves the state's own label,
                                                                // "Failed".
                                                                return jobStatus(th, jobFailed, "",
                                                                                 s);
                                                              }),
                                                          });
                                         }),
                                         tk::Rigid(tk::GapH(9)),
                                         tk::Rigid(why),
                                     });
    });
  };
  return outlinedCard(dangerTint, danger, content, ctx);
}

tk::Dimensions manualRow(const Theme& th, std::string_view number, std::string_view title,
                         std::string_view detail, tk::Context& ctx) {
  tk::Label num = lbl(th, 11.5f, 700, inkMuted, std::string(number));
  num.maxLines = 1;
  tk::Label head = lbl(th, 14, 500, manualText, std::string(title));
  head.maxLines = 1;
  tk::Label tail = lbl(th, 13, 400, inkFaint, std::string(detail));
  tail.maxLines = 1;
  auto badge = [&](tk::Context& c) {
    const int s = c.Dp(24);
    return tk::Sized(c, {s, s}, [&](tk::Context& b) {
      return tk::Background(
          b, [](tk::Context& f) { return roundFill(neutralBg, 999, f); },
          [&](tk::Context& f) { return tk::Center(f, num); });
    });
  };
  auto content = [&](tk::Context& c) {
    return tk::Inset{14, 14, 16, 16}.Layout(c, [&](tk::Context& in) {
      tk::Context rc = in;
      // Lets the row keep its natural height even if the card is offered a minimum height.
      rc.constraints.min.y = 0;
      // The detail is rigid and the title flexed, so the title gives way first. With 400 px inside
      // at 1 px per dp, a 24 px badge, gaps of 14 and 10 and a 120 px detail leave 232 px for the
      // title.
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(rc, {
                          tk::Rigid(badge),
                          tk::Rigid(tk::GapW(14)),
                          tk::Flexed(1, head),
                          tk::Rigid(tk::GapW(10)),
                          tk::Rigid(tail),
                      });
    });
  };
  return outlinedCard(manualBg, hairline, content, ctx);
}

tk::Dimensions screenNodeFailed(const Theme& th, Host& h, tk::Context& ctx) {
  std::string hint, details;
  {
    std::lock_guard lock(h.mu);
    hint = h.hint;
    details = h.details();
  }
  tk::Label heading = lbl(th, 11.5f, 700, inkFaint, "INSTALL MANUALLY");
  heading.maxLines = 1;
  // Kept in a named local because step stores only a view of the text, and the row is drawn later,
  // when the column is laid out.
  const std::string host = nodeDownloadHost();
  auto step = [&th](const char* n, const char* title, std::string_view detail) -> tk::Widget {
    // Captures the pointers and the view by value, since the parameters are gone by the time the
    // widget runs; the text they point to must outlive it.
    return [&th, n, title, detail](tk::Context& c) { return manualRow(th, n, title, detail, c); };
  };
  // In a short window the content scrolls above the buttons rather than being squeezed.
  const std::vector<tk::Widget> content = {
      [&](tk::Context& b) {
        return banner(th, false, "Node.js installation failed",
                      "We couldn\u2019t install Node.js automatically", b);
      },
      tk::GapH(28),
      [&](tk::Context& f) { return nodeFailCard(th, f); },
      tk::GapH(24),
      heading,
      tk::GapH(12),
      step("1", "Download the LTS installer", host),
      tk::GapH(10),
      step("2", "Run it and accept the defaults", "Node.js 20+ LTS"),
      tk::GapH(10),
      step("3", "Return here and press Retry", "node -v"),
  };
  auto column = [&](tk::Context& c) {
    h.nodeFailedList.role = tk::Role::kScrollPane;  // a screen's overflow, not a list of things
    scrollColumn(h.nodeFailedList, content, kMarginBarDp, c);
    // Claims all the height offered, so the buttons stay at the bottom even when the steps need
    // less.
    return tk::Dimensions{c.constraints.max, 0};
  };
  // Opening the download page can fail; its error stays readable beside the buttons until
  // the next retry clears it, so the click never fails silently. Beside, not above: the
  // window's default height leaves no room above the buttons without squeezing the steps.
  tk::Label problem = lbl(th, 13, 500, dangerText, hint);
  problem.maxLines = 2;
  auto actions = [&](tk::Context& c) {
    return actionsRow(
        [&](tk::Context& b) { return hugBtn(th, &h.retryNode, btnReload, true, "Retry", b); },
        [&](tk::Context& b) {
          return hugBtn(th, &h.nodeSite, btnPrimary, true, "Install Node.js", b);
        },
        c);
  };
  // At the left end, where it cannot be mistaken for one of the two steps forward.
  auto copy = [&](tk::Context& c) {
    // Returning early also avoids the 16 dp right inset, which would otherwise push the buttons
    // aside with no link to show for it.
    if (details.empty() && h.logFile.empty()) return tk::Dimensions{};
    // With an error text in the bar the links are stacked, which leaves that text more width.
    return tk::Inset{0, 0, 0, 16}.Layout(
        c, [&](tk::Context& b) { return detailLinks(th, h, details, b, !hint.empty()); });
  };
  auto bottom = [&](tk::Context& c) {
    return tk::Inset{18, 0, 0, 0}.Layout(c, [&](tk::Context& in) {
      // Without an error the buttons get all the width left by the links. With one, they shrink to
      // their own width and the error text takes the rest, with 16 dp between them.
      if (hint.empty()) {
        return tk::Row(tk::Alignment::kMiddle)
            .Layout(in, {tk::Rigid(copy), tk::Flexed(1, actions)});
      }
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(in, {tk::Rigid(copy), tk::Flexed(1, problem), tk::Rigid(tk::GapW(16)),
                       tk::Rigid(actions)});
    });
  };
  return tk::Column().Layout(ctx, {tk::Flexed(1, column), tk::Rigid(bottom)});
}

tk::Dimensions screenNode(const Theme& th, Host& h, tk::Context& ctx) {
  NodeState node;
  int pct = 0;
  std::string status;
  {
    std::lock_guard lock(h.mu);
    node = h.node;
    pct = h.progress;
    status = h.status;
  }
  // Called after the block above has released h.mu, because screenNodeFailed locks it again; doing
  // that with the lock still held would deadlock on a non-recursive mutex.
  if (node == nodeFailed) return screenNodeFailed(th, h, ctx);

  tk::Widget top, card;
  if (node == nodePresent || node == nodeInstalled) {
    const bool present = node == nodePresent;
    // present is captured by value because it goes out of scope with this branch, before the
    // layout at the end calls the widget.
    top = [&th, present](tk::Context& c) {
      return present ? banner(th, true, "Node.js detected",
                              "Node.js 20+ is already on this machine. Continuing\u2026", c)
                     : banner(th, true, "Node.js installed",
                              "Node.js was installed successfully. Continuing\u2026", c);
    };
    card = [&th, present](tk::Context& c) {
      // Both outcomes use the finished state and its tick. Only the label differs: "Detected"
      // replaces it when Node.js was already there, and an empty note leaves "Installed".
      return jobCard(th, nodeJob(jobDone), present ? "Detected" : "", c);
    };
  } else {
    // Fills in the local copy only, so the header has a line before any status has been set, and
    // h.status stays as it was.
    if (status.empty()) status = "Checking Node.js\u2026";
    top = [&](tk::Context& c) { return progressHeader(th, pct, status, c); };
    // The note replaces the running state's own label, "Writing config", which describes a
    // different job.
    card = [&th](tk::Context& c) { return jobCard(th, nodeJob(jobRunning), "Installing", c); };
  }
  // The 32 dp gap equals the one in screenInstall, so header and first card are spaced alike on
  // both screens.
  return tk::Column().Layout(ctx, {tk::Rigid(top), tk::Rigid(tk::GapH(32)), tk::Rigid(card)});
}

}  // namespace quorvex::ui
