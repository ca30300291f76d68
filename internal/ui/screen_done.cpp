#include <algorithm>
#include <memory>
#include <vector>

#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/chips.h"
#include "internal/ui/images.h"
#include "internal/ui/rows.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/screens.h"
#include "internal/ui/scroll.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

// Used both to draw the icon and to work out the room beside it in launchCard, so the two must
// stay one value.
constexpr float kIconDp = 56;
constexpr float kChipBandGapDp = 6;

// Lays w out with no minimum width, so it keeps its own width inside a stretching column.
tk::Widget hugWidth(tk::Widget w) {
  // The widget is moved into the lambda, so the result does not depend on the argument's lifetime.
  return [w = std::move(w)](tk::Context& c) {
    tk::Context cc = c;
    // Changed on a copy, so the caller's own constraints keep their minimum.
    cc.constraints.min.x = 0;
    return w(cc);
  };
}

}  // namespace

std::string joinNames(const std::vector<std::string>& names) {
  // Keeps the sentence in screenDone readable when no name qualifies: "MCP was added to your
  // editors".
  if (names.empty()) return "your editors";
  std::string out = names[0];
  // Starts at 1 so that the separator precedes every name but the first: A, B and C give "A, B,
  // C".
  for (size_t i = 1; i < names.size(); ++i) out += ", " + names[i];
  return out;
}

tk::Dimensions banner(const Theme& th, bool success, const std::string& title,
                      const std::string& text, tk::Context& ctx, int maxLines) {
  loadImages();
  tk::Label head = lbl(th, 18, 700, ink, title);
  head.maxLines = 1;
  tk::Label body = lbl(th, 13.5f, 400, inkMuted, text);
  body.maxLines = maxLines;
  auto badge = [success](tk::Context& c) {
    const int s = c.Dp(30);
    return tk::Sized(c, {s, s}, [success](tk::Context& b) {
      return tk::Background(
          b,
          [success](tk::Context& f) { return roundFill(success ? successBg : dangerTint, 999, f); },
          [success](tk::Context& f) {
            return tk::Center(f, [success](tk::Context& g) {
              return success ? drawPNG(successTile, 15, g) : crossGlyph(danger, 11, g);
            });
          });
    });
  };
  // The result is spoken as it appears, title and text together: a failure as an alert.
  tk::Semantics banner = tk::Describing(success ? tk::Role::kGroup : tk::Role::kAlert);
  banner.states |= tk::kStateLive;
  return tk::Node(ctx, banner, [&](tk::Context& n) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(n, {
                       tk::Rigid(badge),
                       tk::Rigid(tk::GapW(11)),
                       tk::Flexed(1,
                                  [&](tk::Context& c) {
                                    return tk::Column().Layout(
                                        c, {tk::Rigid([&](tk::Context& t) {
                                              return tk::Node(t, tk::Describing(tk::Role::kHeading),
                                                              head);
                                            }),
                                            tk::Rigid(body)});
                                  }),
                   });
  });
}

// Built from the inside out: identity holds icon, name and note, top adds the chip in a corner or
// in a band, and content adds the padding and the button. r.open is dereferenced, so it must point
// to a live clickable.
tk::Dimensions launchCard(const Theme& th, const launchRow& r, bool opened, tk::Context& ctx) {
  const std::string& id = r.opt.ID;
  tk::Label name = lbl(th, 15, 600, ink, r.opt.Name);
  name.maxLines = 1;
  auto identity = [&](tk::Context& c) {
    tk::Context cc = c;
    // With a smaller minimum the column could shrink to its widest child, and kMiddle would then
    // centre on that width instead of the card's.
    cc.constraints.min.x = cc.constraints.max.x;  // the card's inner width
    return tk::Column(tk::Alignment::kMiddle)
        .Layout(
            cc,
            {
                tk::Rigid(hugWidth([&](tk::Context& i) { return agentIcon(th, id, kIconDp, i); })),
                tk::Rigid(tk::GapH(9)),
                tk::Rigid(hugWidth(name)),
                tk::Rigid([&](tk::Context& n) {
                  return tk::Inset{4, 0, 0, 0}.Layout(n, [&](tk::Context& a) {
                    tk::Context ac = a;
                    // The note's area is at least 32 dp high even when the note is shorter, so a
                    // short note does not pull the button up and out of line with the neighbouring
                    // cards.
                    ac.constraints.min = {ac.constraints.max.x, a.Dp(32)};
                    // Keeps the minimum from exceeding the maximum: if 32 px are wanted and only
                    // 20 px are offered, the maximum is raised to 32.
                    ac.constraints.max.y = std::max(ac.constraints.max.y, ac.constraints.min.y);
                    return tk::Center(ac, [&](tk::Context& l) {
                      return noteLine(th, id, tk::TextAlign::kMiddle, 2, 11, l);
                    });
                  });
                }),
            });
  };
  auto chip = [&](tk::Context& o) { return openedChip(th, o); };
  auto top = [&](tk::Context& c) {
    // The chip is measured on a disabled context with loose constraints to learn its natural size;
    // only the size is kept and the recording is not replayed. This happens whether or not the
    // card is opened, so opening it cannot switch the layout.
    tk::Context probe = c.Disabled();
    probe.constraints = tk::Constraints::Loose(c.constraints.max);
    const tk::Point chipSize = tk::Measure(probe, chip).dims.size;
    // The icon is centred, so half of the remaining width lies on its right. At 1 px per dp a 150
    // px width leaves (150 - 56) / 2 = 47 px, too little for a 60 px chip plus 4 px of air, so the
    // band is used; a 200 px width leaves 72 px and the chip goes in the corner.
    const int besideIcon = (c.constraints.max.x - c.Dp(kIconDp)) / 2;
    if (chipSize.x + c.Dp(4) > besideIcon) {
      auto band = [&](tk::Context& b) {
        tk::Context bc = b;
        // The band's height comes from the measured chip and not from its child, so it takes the
        // same room when the card is not opened and the child is 0 x 0.
        bc.constraints.min = {bc.constraints.max.x, chipSize.y};
        return tk::Stack{tk::Direction::kNE}.Layout(
            bc, {tk::Stacked([&](tk::Context& o) {
              return opened ? chip(o) : tk::Dimensions{{0, 0}, 0};
            })});
      };
      return tk::Column().Layout(
          c, {tk::Rigid(band), tk::Rigid(tk::GapH(kChipBandGapDp)), tk::Rigid(identity)});
    }
    // The chip is added after identity so that it is painted on top, and kNE places it in the
    // top-right corner.
    std::vector<tk::StackChild> layers{tk::Stacked(identity)};
    if (opened) layers.push_back(tk::Stacked(chip));
    return tk::Stack{tk::Direction::kNE}.Layout(c, layers);
  };
  auto content = [&](tk::Context& c) {
    return tk::Inset::All(14).Layout(c, [&](tk::Context& in) {
      return tk::Column().Layout(
          in, {
                  tk::Rigid(top),
                  tk::Rigid(tk::GapH(14)),
                  // As wide as the card's inside even where that is under the button's usual
                  // minimum, so it never sticks out of the card.
                  tk::Rigid([&](tk::Context& b) {
                    // The last argument adds the application's name, because the visible text is
                    // the same "Open" on every card.
                    return stretchBtn(th, *r.open, "Open", b, 0, "Open " + r.opt.Name);
                  }),
              });
    });
  };
  return tk::Node(ctx, tk::Describing(tk::Role::kGroup, r.opt.Name), [&](tk::Context& n) {
    return tk::Background(
        n, [](tk::Context& c) { return roundFill(cardBg, 14, c); }, content);
  });
}

// Returns the label without drawing it, so each caller can choose the node and the padding around
// it.
tk::Label serverCheckLine(const Theme& th, bool ok, const std::string& line) {
  tk::Label l = lbl(th, 13, 500, ok ? success : warning, line);
  l.maxLines = 2;
  return l;
}

tk::Dimensions screenDone(const Theme& th, Host& h, tk::Context& ctx) {
  BoolMap opened;
  std::string hint, check, details;
  bool checkOK = false;
  std::vector<std::string> names;
  std::vector<launchRow> cards;
  std::vector<std::shared_ptr<row>> keep;  // the cards' clickables live in these rows
  {
    std::lock_guard lock(h.mu);
    keep = h.rows;
    opened = copyBoolMap(h.opened);
    hint = h.hint;
    check = h.check;
    checkOK = h.checkOK;
    details = h.details();
    // Every app configured is named, whether it can be opened or not; one that can gets
    // its Open card, a command-line app the card with its command and first prompt.
    auto configured = [&](const std::string& id) {
      for (const jobRow& j : h.jobs) {
        if (j.ID == id && j.State == jobDone) return true;
      }
      return false;
    };
    for (const auto& r : h.rows) {
      const bool reopen = h.reopen.Contains(r->opt.ID);
      const bool done = configured(r->opt.ID);
      if (!reopen && !done) continue;
      names.push_back(r->opt.Name);
      if (reopen && r->opt.CanOpen) {
        cards.push_back({r->opt, &r->open});
      } else if (done && !r->opt.Command.empty()) {
        cards.push_back(
            {r->opt, nullptr, &r->copyPrompt, !r->opt.Prompt.empty() && h.copied == r->opt.Prompt});
      }
    }
  }
  const std::string message = "MCP was added to " + joinNames(names) +
                              ". Open a new chat so tools load. Reload the app if it was opened.";
  tk::Label heading = lbl(th, 11.5f, 700, inkFaint, "OPEN");
  heading.maxLines = 1;
  tk::Label hintText = lbl(th, 13, 400, inkMuted, hint);
  hintText.maxLines = 3;
  tk::Label checkText = serverCheckLine(th, checkOK, check);

  std::vector<tk::Widget> kids;
  kids.push_back([&](tk::Context& b) {
    // Every configured app is named, however many there are: the column scrolls.
    return banner(th, true, "Installation complete", message, b, 12);
  });
  if (!cards.empty()) {
    kids.push_back(tk::GapH(42));
    kids.push_back(
        [&](tk::Context& t) { return tk::Node(t, tk::Describing(tk::Role::kHeading), heading); });
    kids.push_back(tk::GapH(12));
    kids.push_back([&](tk::Context& o) { return doneCards(th, cards, opened, o); });
  }
  if (!hint.empty()) {
    kids.push_back(tk::GapH(12));
    kids.push_back(
        [&](tk::Context& t) { return tk::Node(t, tk::Describing(tk::Role::kStatus), hintText); });
  }
  if (!check.empty()) {
    kids.push_back(tk::GapH(12));
    kids.push_back([&](tk::Context& t) {
      return tk::Node(t, tk::Describing(checkOK ? tk::Role::kStatus : tk::Role::kAlert), checkText);
    });
  }
  // In a short window the content scrolls above "Finish" rather than running into it.
  auto column = [&](tk::Context& c) {
    h.doneList.role = tk::Role::kScrollPane;  // a screen's overflow, not a list of things
    scrollColumn(h.doneList, kids, kMarginBarDp, c);
    return tk::Dimensions{c.constraints.max, 0};
  };
  // In the left half of the bar, so Finish stays centred.
  auto copy = [&](tk::Context& c) {
    tk::Dimensions d;
    if (!details.empty()) d = copyBtn(th, h.copyDetails, h.copied == details, c);
    // It takes its whole share of the bar, whatever it draws, so Finish stays centred.
    d.size.x = std::max(d.size.x, c.constraints.min.x);
    return d;
  };
  auto bottom = [&](tk::Context& c) {
    return tk::Inset{20, 0, 0, 0}.Layout(c, [&](tk::Context& in) {
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(in, {
                          tk::Flexed(1, copy),
                          tk::Rigid([&](tk::Context& b) {
                            return hugBtn(th, &h.finish, btnPrimary, true, "Finish", b);
                          }),
                          tk::Flexed(1, tk::Empty),
                      });
    });
  };
  return tk::Column().Layout(ctx, {tk::Flexed(1, column), tk::Rigid(bottom)});
}

}  // namespace quorvex::ui
