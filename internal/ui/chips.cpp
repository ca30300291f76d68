#include "internal/ui/chips.h"

#include <algorithm>
#include <string>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/images.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

struct rating {
  std::string_view id, note, blurb;
  bool easy;
};

constexpr rating kRatings[] = {
    {"cursor", "Most recommended \u2014 very easy setup",
     "Works well with the free version, easy install, best experience", true},
    {"codex", "Easy setup \u2014 requires Codex",
     "Free version is very limited, paid version works better", true},
    {"claude", "Requires higher expert level",
     "Works well with Code mode, Chat mode is very limited", false},
    {"vscode", "Highest expert level",
     "Requires additional plugins with paid versions of AI models", false},
};

const rating* ratingOf(std::string_view id) {
  for (const rating& r : kRatings)
    if (r.id == id) return &r;
  return nullptr;
}

// The shared chip: a pill under the inset row of dot, gap and label. The minimum is reset so
// the chip hugs its content even where the parent stretches its children.
tk::Dimensions chip(const Theme& th, bool dot, Color fg, Color bg, std::string text,
                    tk::Context& ctx) {
  tk::Context c = ctx;
  c.constraints.min = {0, 0};
  tk::Label label = lbl(th, 11, 700, fg, std::move(text));
  label.maxLines = 1;
  return tk::Background(
      c, [bg](tk::Context& cc) { return roundFill(bg, 999, cc); },
      [&](tk::Context& cc) {
        return tk::Inset{4, 4, 7, 10}.Layout(cc, [&](tk::Context& in) {
          if (!dot) return label.Layout(in);
          return tk::Row(tk::Alignment::kMiddle)
              .Layout(in, {
                              tk::Rigid([fg](tk::Context& d) { return circle(fg, d.Dp(6), d); }),
                              tk::Rigid(tk::GapW(6)),
                              tk::Rigid(label),
                          });
        });
      });
}

}  // namespace

std::string levelNote(std::string_view id) {
  const rating* r = ratingOf(id);
  return r ? std::string(r->note) : std::string();
}

std::string levelBlurb(std::string_view id) {
  const rating* r = ratingOf(id);
  return r ? std::string(r->blurb) : std::string();
}

bool noteEasy(std::string_view id) {
  const rating* r = ratingOf(id);
  return r != nullptr && r->easy;
}

std::string statusText(bool detected, LinkState link) {
  if (!detected) return "Undetected";
  if (link == linkConnected) return "Connected";
  if (link == linkRepair) return "Needs repair";
  return "Detected";
}

tk::Dimensions statusChip(const Theme& th, bool detected, tk::Context& ctx, LinkState link) {
  if (detected && link == linkRepair) {
    return chip(th, true, warning, warningBg, statusText(detected, link), ctx);
  }
  if (detected) return chip(th, true, success, successBg, statusText(detected, link), ctx);
  return chip(th, true, neutral, neutralBg, "Undetected", ctx);
}

tk::Dimensions noteChip(const Theme& th, std::string_view id, tk::Context& ctx) {
  std::string note = levelNote(id);
  if (note.empty()) return {{0, 0}, 0};
  const bool easy = noteEasy(id);
  return chip(th, true, easy ? success : warning, easy ? successBg : warningBg, std::move(note),
              ctx);
}

tk::Dimensions openedChip(const Theme& th, tk::Context& ctx) {
  return chip(th, false, neutral, neutralBg, "Opened", ctx);
}

tk::Dimensions checkbox(bool ticked, tk::Context& ctx) {
  loadImages();
  const int s = ctx.Dp(20);
  tk::Context c = ctx;
  c.constraints = tk::Constraints::Exact({s, s});
  if (ticked) {
    // The picture's corners are white; cut to its own rounding so a tinted row shows
    // through them as it does around the unticked box.
    roundedPNG(checkedBox, 20, 6, c);
  } else {
    tk::Border{inkMuted, 6, 2}.Layout(c, [](tk::Context& cc) { return roundFill(boxFill, 6, cc); });
  }
  return {{s, s}, 0};
}

tk::Dimensions progressBar(int pct, tk::Context& ctx) {
  const int w = std::max(ctx.constraints.max.x, 0);
  const int h = ctx.Dp(8);
  const float r = float(h / 2);
  {
    tk::ScopedClip clip(*ctx.ops, tk::ToF({{0, 0}, {w, h}}), tk::Radii::All(r));
    ctx.ops->FillRRect(tk::ToF({{0, 0}, {w, h}}), {}, track);
    const int p = std::clamp(pct, 0, 100);
    const int f = int(int64_t(w) * p / 100);
    if (f > 0) ctx.ops->FillRRect(tk::ToF({{0, 0}, {f, h}}), {}, accent);
  }
  return {{w, h}, 0};
}

}  // namespace quorvex::ui
