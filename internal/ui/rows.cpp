#include "internal/ui/rows.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/buttons.h"
#include "internal/ui/chips.h"
#include "internal/ui/images.h"
#include "internal/ui/window.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Dimensions editorRow(const Theme& th, Host& h, row& r, tk::Context& ctx) {
  std::lock_guard lock(h.mu);
  if (!r.opt.Found) return missingRow(th, r, ctx);
  // The row spans the card, whose clip would cut a ring drawn outside it.
  r.check.click.ringGap = {-2, -2, -2, -2};
  tk::Dimensions d = r.check.Layout(ctx, [&](tk::Context& c) {
    pointerHand(c);
    if (c.ops->semantics()) {
      std::string about = statusText(true, r.link);
      for (const std::string& s : {levelNote(r.opt.ID), levelBlurb(r.opt.ID), r.opt.Blurb}) {
        if (!s.empty()) about += ". " + s;
      }
      tk::Describe(c, tk::Describing(tk::Role::kCheckBox, r.opt.Name, about));
    }
    return selectableRow(th, r, c);
  });
  // Update() also reports a tick flipped twice in one frame: both clicks were changes.
  if (r.check.Update()) h.warn.clear();
  return d;
}

tk::Dimensions selectableRow(const Theme& th, row& r, tk::Context& ctx) {
  const bool ticked = r.check.value;
  const Color bg = ticked ? rowSelected : r.check.Hovered() ? rowHover : surface;
  return foundRow(
      th, r.opt, bg, [ticked](tk::Context& c) { return checkbox(ticked, c); }, ctx, r.link);
}

tk::Dimensions foundRow(const Theme& th, const Option& opt, Color bg, const tk::Widget& trailing,
                        tk::Context& ctx, LinkState link) {
  const int w = std::max(ctx.constraints.max.x, 0);
  tk::Context cc = ctx;
  cc.constraints = {{w, 0}, {w, ctx.constraints.max.y}};
  const tk::Recorded content = tk::Measure(cc, [&](tk::Context& c) {
    return tk::Inset{12, 12, 16, 16}.Layout(c, [&](tk::Context& in) {
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(in, {
                          tk::Flexed(1,
                                     [&](tk::Context& i) {
                                       return rowInfo(th, opt.ID, opt.Name, true, 600, ink, i,
                                                      opt.Blurb, link);
                                     }),
                          tk::Rigid(trailing),
                      });
    });
  });
  const int hgt = std::max(content.dims.size.y, ctx.Dp(kRowMinHeightDp));
  tk::FillRect(*ctx.ops, {{0, 0}, {w, hgt}}, bg);
  ctx.ops->Replay(content.macro, {0, (hgt - content.dims.size.y) / 2});
  return {{w, hgt}, 0};
}

tk::Dimensions missingRow(const Theme& th, row& r, tk::Context& ctx) {
  const int w = std::max(ctx.constraints.max.x, 0);
  const std::string button = "Download " + r.opt.Name;
  tk::Context cc = ctx;
  cc.constraints = {{w, 0}, {w, ctx.constraints.max.y}};
  const tk::Recorded content = tk::Measure(cc, [&](tk::Context& c) {
    return tk::Inset{14, 14, 16, 16}.Layout(c, [&](tk::Context& in) {
      // The button keeps its width; the sentence before it gives way (ending in "…").
      tk::Context probe = in.Disabled();
      const int bw = tk::Measure(probe, [&](tk::Context& p) {
                       return hugBtn(th, nullptr, btnDownload, true, button, p);
                     }).dims.size.x;
      const std::string hint = "Download " + r.opt.Name + " first to install Quorvex MCP";
      tk::Label text = lbl(th, 13, 400, inkMuted, hint);
      text.maxLines = 1;
      auto sentence = [&](tk::Context& t) {
        t.constraints.min.x = 0;
        t.constraints.max.x = std::max(0, t.constraints.max.x - t.Dp(10) - bw);
        return text.Layout(t);
      };
      auto download = [&](tk::Context& line) {
        return tk::Row(tk::Alignment::kMiddle)
            .Layout(line, {
                              tk::Rigid(sentence),
                              tk::Rigid(tk::GapW(10)),
                              tk::Rigid([&](tk::Context& b) {
                                // Read with the row's status and its hint.
                                return hugBtn(th, &r.download, btnDownload, true, button, b,
                                              "Undetected. " + hint);
                              }),
                          });
      };
      return tk::Column().Layout(in, {
                                         tk::Rigid([&](tk::Context& i) {
                                           return rowInfo(th, r.opt.ID, r.opt.Name, false, 500,
                                                          inkFaint, i, r.opt.Blurb);
                                         }),
                                         tk::Rigid(tk::GapH(4)),
                                         tk::Rigid(download),
                                     });
    });
  });
  const tk::Point size{w, content.dims.size.y};
  tk::FillRect(*ctx.ops, {{0, 0}, size}, cardBg);
  ctx.ops->Replay(content.macro, {0, 0});
  return {size, 0};
}

tk::Dimensions rowInfo(const Theme& th, std::string_view id, std::string_view name, bool detected,
                       int nameWeight, Color nameColor, tk::Context& ctx, std::string_view line,
                       LinkState link) {
  tk::Label title = lbl(th, 16, nameWeight, nameColor, std::string(name));
  title.maxLines = 1;
  const bool hasNote = !levelNote(id).empty();
  std::string blurb = levelBlurb(id);
  if (blurb.empty()) blurb = line;

  auto nameLine = [&](tk::Context& c) {
    std::vector<tk::FlexChild> parts{
        tk::Rigid(title),
        tk::Rigid(tk::GapW(10)),
        tk::Rigid([&](tk::Context& s) { return statusChip(th, detected, s, link); }),
    };
    if (hasNote) {
      parts.push_back(tk::Rigid(tk::GapW(8)));
      parts.push_back(tk::Rigid([&](tk::Context& s) { return noteChip(th, id, s); }));
    }
    return tk::Row(tk::Alignment::kMiddle).Layout(c, parts);
  };
  auto texts = [&](tk::Context& c) {
    std::vector<tk::FlexChild> lines{tk::Rigid(nameLine)};
    if (!blurb.empty()) {
      tk::Label b = lbl(th, 12, 400, inkMuted, blurb);
      b.maxLines = 2;
      lines.push_back(tk::Rigid(tk::GapH(3)));
      lines.push_back(tk::Rigid(b));
    }
    return tk::Column().Layout(c, lines);
  };
  return tk::Row(tk::Alignment::kMiddle)
      .Layout(ctx, {
                       tk::Rigid([&](tk::Context& c) { return agentIcon(th, id, 24, c); }),
                       tk::Rigid(tk::GapW(10)),
                       tk::Flexed(1, texts),
                   });
}

tk::Dimensions noteLine(const Theme& th, std::string_view id, tk::TextAlign align, int maxLines,
                        float sizeSp, tk::Context& ctx) {
  std::string note = levelNote(id);
  if (note.empty()) return {{0, 0}, 0};
  // The note is moved into the label here, so it must not be read after this line.
  tk::Label l = lbl(th, sizeSp, 500, noteEasy(id) ? success : warning, std::move(note));
  l.align = align;
  l.maxLines = maxLines;
  return l.Layout(ctx);
}

}  // namespace quorvex::ui
