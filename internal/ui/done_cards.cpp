#include <algorithm>
#include <string>
#include <vector>

#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/images.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr size_t kPerLine = 4;
constexpr float kGapDp = 24;

}  // namespace

tk::Dimensions commandCard(const Theme& th, const launchRow& r, tk::Context& ctx) {
  tk::Label name = lbl(th, 15, 600, ink, r.opt.Name);
  name.maxLines = 1;
  tk::Label how = lbl(th, 12, 400, inkMuted, "Run in a terminal:");
  how.maxLines = 1;
  tk::Label command = lbl(th, 14, 700, ink, r.opt.Command);
  command.maxLines = 1;
  auto centred = [](tk::Widget w) {
    return [w = std::move(w)](tk::Context& c) {
      tk::Context cc = c;
      cc.constraints.min.y = 0;
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(cc, {tk::Flexed(1, tk::Empty), tk::Rigid([&](tk::Context& i) {
                         tk::Context ic = i;
                         ic.constraints.min.x = 0;
                         return w(ic);
                       }),
                       tk::Flexed(1, tk::Empty)});
    };
  };
  auto band = [&](tk::Context& c) {
    return tk::Background(
        c, [](tk::Context& f) { return roundFill(neutralBg, 8, f); },
        [&](tk::Context& f) {
          return tk::Inset{6, 6, 8, 8}.Layout(f, centred(command));
        });
  };
  auto content = [&](tk::Context& c) {
    return tk::Inset::All(14).Layout(c, [&](tk::Context& in) {
      return tk::Column().Layout(
          in,
          {
              tk::Rigid(centred([&](tk::Context& i) { return agentIcon(th, r.opt.ID, 56, i); })),
              tk::Rigid(tk::GapH(9)),
              tk::Rigid(centred(name)),
              tk::Rigid(tk::GapH(8)),
              tk::Rigid(centred(how)),
              tk::Rigid(tk::GapH(4)),
              tk::Rigid(band),
              tk::Rigid(tk::GapH(14)),
              tk::Rigid([&](tk::Context& b) {
                return stretchBtn(th, *r.copy, r.copied ? "Copied" : "Copy prompt", b, 0,
                                  "Copy the first prompt for " + r.opt.Name);
              }),
          });
    });
  };
  return tk::Node(ctx, tk::Describing(tk::Role::kGroup, r.opt.Name), [&](tk::Context& n) {
    return tk::Background(
        n, [](tk::Context& c) { return roundFill(cardBg, 14, c); }, content);
  });
}

tk::Dimensions doneCards(const Theme& th, const std::vector<launchRow>& rows, const BoolMap& opened,
                         tk::Context& ctx) {
  if (rows.empty()) return {{0, 0}, 0};
  // One line of cards; a short last line is padded so its cards keep the others' width.
  auto line = [&](size_t from, tk::Context& c) {
    const size_t cols = std::min(kPerLine, rows.size());
    std::vector<tk::FlexChild> kids;
    for (size_t i = 0; i < cols; ++i) {
      if (i > 0) kids.push_back(tk::Rigid(tk::GapW(kGapDp)));
      if (from + i >= rows.size()) {
        kids.push_back(tk::Flexed(1, tk::Empty));
        continue;
      }
      const launchRow& r = rows[from + i];
      const bool isOpened = opened.count(r.opt.ID) > 0 && opened.at(r.opt.ID);
      kids.push_back(tk::Flexed(1, [&th, &r, isOpened](tk::Context& k) {
        return r.copy ? commandCard(th, r, k) : launchCard(th, r, isOpened, k);
      }));
    }
    return tk::Row(tk::Alignment::kStart).Layout(c, kids);
  };
  std::vector<tk::FlexChild> lines;
  for (size_t from = 0; from < rows.size(); from += kPerLine) {
    if (from > 0) lines.push_back(tk::Rigid(tk::GapH(kGapDp)));
    lines.push_back(tk::Rigid([&line, from](tk::Context& c) { return line(from, c); }));
  }
  return tk::Column().Layout(ctx, lines);
}

}  // namespace quorvex::ui
