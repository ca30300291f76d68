#include "internal/ui/buttons.h"

#include <algorithm>
#include <numbers>
#include <string>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/images.h"
#include "internal/ui/shapes.h"
#include "internal/ui/window.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr float kLabelSp = 13.5f;
constexpr float kRadiusDp = 10;
constexpr float kIconGapDp = 8;

// The one-line label every button shows.
tk::Label buttonLabel(const Theme& th, const btnStyle& st, std::string_view text) {
  tk::Label l = lbl(th, kLabelSp, st.weight, st.label, std::string(text));
  l.maxLines = 1;
  return l;
}

}  // namespace

btnStyle btnStyleFor(btnKind kind, bool enabled) {
  switch (kind) {
    case btnOutline:
      return {42, 32, 104, surface, btnBorder, inkBody, 600};
    case btnDownload:
      return {32, 16, 0, surface, btnBorder, accent, 600};
    case btnReload:
      return {42, 32, 104, surface, btnBorder, inkBody, 600};
    default: {
      const Color c = enabled ? accent : accentDisabled;
      return {42, 32, 136, c, c, white, 700};
    }
  }
}

tk::Dimensions hugBtn(const Theme& th, tk::Clickable* click, btnKind kind, bool enabled,
                      std::string_view label, tk::Context& ctx, std::string_view description) {
  const btnStyle st = btnStyleFor(kind, enabled);
  const int h = ctx.Dp(st.heightDp);
  const tk::Label text = buttonLabel(th, st, label);

  // The content is measured first (icon, gap, label) so the body can centre it.
  tk::Widget icon = tk::Empty;
  tk::Widget gap = tk::Empty;
  if (kind == btnDownload) {
    icon = [](tk::Context& c) {
      loadImages();
      return drawPNG(downloadIcon, 16, c);
    };
    gap = tk::GapW(kIconGapDp);
  } else if (kind == btnReload) {
    icon = [&st](tk::Context& c) { return reloadGlyph(st.label, c); };
    gap = tk::GapW(kIconGapDp);
  }
  const tk::Constraints contentCs{{0, 0}, {ctx.Dp(kBtnMaxContentDp), h}};
  const tk::Recorded content = tk::Measure(ctx, contentCs, [&](tk::Context& c) {
    return tk::Row(tk::Alignment::kMiddle)
        .Layout(c, {tk::Rigid(icon), tk::Rigid(gap), tk::Rigid(text)});
  });
  const tk::Point cs = content.dims.size;
  const int w = std::max(cs.x + 2 * ctx.Dp(st.sideDp), ctx.Dp(st.minWidthDp));
  const tk::Point size{w, h};
  const float radius = float(ctx.Dp(kRadiusDp));

  auto body = [&](tk::Context& c) {
    if (!description.empty() && c.ops->semantics()) {
      tk::Describe(c, tk::Describing(tk::Role::kButton, {}, std::string(description)));
    }
    tk::Context bc = c;
    bc.constraints = tk::Constraints::Exact(size);
    tk::Border{st.border, kRadiusDp, 1}.Layout(bc, [&](tk::Context& cc) {
      tk::ScopedClip clip(*cc.ops, tk::ToF({{0, 0}, size}), tk::Radii::All(radius));
      cc.ops->FillRRect(tk::ToF({{0, 0}, size}), tk::Radii::All(radius), st.fill);
      cc.ops->Replay(content.macro, {(w - cs.x) / 2, (h - cs.y) / 2});
      return tk::Dimensions{size, 0};
    });
    if (enabled && click != nullptr) pointerHand(c);
    return tk::Dimensions{size, 0};
  };
  if (click == nullptr) {
    tk::Context off = ctx.Disabled();
    body(off);
  } else if (enabled) {
    click->Layout(ctx, body);
  } else {
    // Laid out without input: the state drops what it held and no area exists this frame.
    tk::Context off = ctx.Disabled();
    click->Layout(off, body);
  }
  return {size, 0};
}

tk::Dimensions stretchBtn(const Theme& th, tk::Clickable& click, std::string_view label,
                          tk::Context& ctx, float minWidthDp, std::string_view spokenName) {
  const btnStyle st = btnStyleFor(btnPrimary, true);
  const int h = ctx.Dp(40);
  return click.Layout(ctx, [&](tk::Context& c) {
    pointerHand(c);
    if (!spokenName.empty() && c.ops->semantics()) {
      tk::Describe(c, tk::Describing(tk::Role::kButton, std::string(spokenName)));
    }
    tk::Context bc = c;
    bc.constraints.min.y = bc.constraints.max.y = h;
    bc.constraints.min.x = std::max(bc.constraints.min.x, ctx.Dp(minWidthDp));
    return tk::Border{accent, kRadiusDp, 1}.Layout(bc, [&](tk::Context& cc) {
      const tk::Label text = buttonLabel(th, st, label);
      const tk::Recorded l =
          tk::Measure(cc, {{0, 0}, {std::max(cc.constraints.max.x, 0), h}}, text);
      const tk::Point size{std::max(cc.constraints.min.x, l.dims.size.x), h};
      tk::Context fc = cc;
      fc.constraints = tk::Constraints::Exact(size);
      roundFill(accent, kRadiusDp, fc);
      cc.ops->Replay(l.macro, {(size.x - l.dims.size.x) / 2, (h - l.dims.size.y) / 2});
      return tk::Dimensions{size, 0};
    });
  });
}

tk::Dimensions actionsRow(const tk::Widget& first, const tk::Widget& second, tk::Context& ctx) {
  return tk::Row(tk::Alignment::kMiddle, tk::Spacing::kStart)
      .Layout(ctx, {tk::Rigid(first), tk::Rigid(tk::GapW(12)), tk::Rigid(second)});
}

tk::Dimensions reloadGlyph(Color c, tk::Context& ctx) {
  const float s = float(ctx.Dp(16));
  const float m = 0.5f * s, r = 0.33f * s, t = m - r;
  constexpr float pi = std::numbers::pi_v<float>;
  tk::Path arc;
  arc.Arc({m, m}, r, -pi / 2, 3 * pi / 2);
  ctx.ops->StrokePath(arc, float(ctx.Dp(1.6f)), c);
  tk::Path head;
  head.MoveTo({m - 1, t - 0.2f * s})
      .LineTo({m + 0.24f * s, t})
      .LineTo({m - 1, t + 0.2f * s})
      .Close();
  ctx.ops->FillPath(head, c);
  const int side = int(s + 0.5f);
  return {{side, side}, 0};
}

namespace {

tk::Dimensions smallLink(tk::Clickable& click, tk::Label text, tk::Context& ctx) {
  text.maxLines = 1;
  tk::Context c = ctx;
  c.constraints.min = {0, 0};
  // The area ends at the letters: its ring keeps a wider gap at the sides.
  click.ringGap.left = click.ringGap.right = 4;
  return click.Layout(c, [&](tk::Context& in) {
    pointerHand(in);
    return tk::Inset{8, 8, 0, 0}.Layout(in, text);
  });
}

}  // namespace

tk::Dimensions copyBtn(const Theme& th, tk::Clickable& click, bool copied, tk::Context& ctx) {
  return smallLink(
      click, lbl(th, 13, 600, copied ? success : accent, copied ? "Copied" : "Copy details"), ctx);
}

tk::Dimensions logBtn(const Theme& th, tk::Clickable& click, tk::Context& ctx) {
  return smallLink(click, lbl(th, 13, 600, accent, "Open log folder"), ctx);
}

}  // namespace quorvex::ui
