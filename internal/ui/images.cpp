#include "internal/ui/images.h"

#include <algorithm>
#include <mutex>

#include "assets/assets.h"
#include "internal/toolkit/ops.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

namespace tk = toolkit;

tk::Image logoImage, cursorIcon, claudeIcon, vscodeIcon, codexIcon, windsurfIcon, geminiIcon,
    copilotIcon, clineIcon, rooIcon, zedIcon, opencodeIcon, kiroIcon, lmstudioIcon, continueIcon,
    qwenIcon, downloadIcon, checkedBox, successTile, installedTick, queuedRing;

namespace {

tk::Image decodeAsset(std::string_view name) {
  assets::Blob b = assets::Image(name);
  return decodePNG({b.data, b.size});
}

// Each image is decoded once, when first needed (or by loadImages), so that a screen that
// draws one image does not wait for all of them.
struct asset {
  tk::Image* image;
  const char* name;
  std::once_flag once;
};

asset assetsInOrder[] = {
    {&logoImage, "logo.png", {}},
    {&cursorIcon, "cursor.png", {}},
    {&claudeIcon, "claude.png", {}},
    {&vscodeIcon, "vscode.png", {}},
    {&codexIcon, "codex.png", {}},
    {&windsurfIcon, "windsurf.png", {}},
    {&geminiIcon, "gemini.png", {}},
    {&copilotIcon, "copilot.png", {}},
    {&clineIcon, "cline.png", {}},
    {&rooIcon, "roo.png", {}},
    {&zedIcon, "zed.png", {}},
    {&opencodeIcon, "opencode.png", {}},
    {&kiroIcon, "kiro.png", {}},
    {&lmstudioIcon, "lmstudio.png", {}},
    {&continueIcon, "continue.png", {}},
    {&qwenIcon, "qwen.png", {}},
    {&downloadIcon, "download.png", {}},
    {&checkedBox, "checked_box.png", {}},
    {&successTile, "success_tile.png", {}},
    {&installedTick, "installed_tick.png", {}},
    {&queuedRing, "queued_ring.png", {}},
};

void load(asset& a) {
  std::call_once(a.once, [&a] { *a.image = decodeAsset(a.name); });
}

void load(const tk::Image* image) {
  for (asset& a : assetsInOrder) {
    if (a.image == image) load(a);
  }
}

}  // namespace

void loadImages() {
  for (asset& a : assetsInOrder) load(a);
}

tk::Image decodePNG(std::span<const unsigned char> png) {
  if (png.empty()) return {};
  Result<tk::Image> img = tk::Image::DecodePNG(png);
  if (img.err) return {};
  return img.value;
}

tk::Dimensions drawPNG(const tk::Image& img, float sizeDp, tk::Context& ctx) {
  const int s = std::max(1, ctx.Dp(sizeDp));
  const float sf = float(s);
  tk::ScopedClip clip(*ctx.ops, {{0, 0}, {sf, sf}});
  const int w = img.width(), h = img.height();
  if (w >= 1 && h >= 1) {
    const float scale = std::min(sf / float(w), sf / float(h));
    const float dw = float(w) * scale, dh = float(h) * scale;
    const float x = (sf - dw) / 2, y = (sf - dh) / 2;
    img.Draw(*ctx.ops, {{x, y}, {x + dw, y + dh}});
  }
  return {{s, s}, 0};
}

tk::Dimensions roundedPNG(const tk::Image& img, float sizeDp, float radiusDp, tk::Context& ctx) {
  const float a = float(ctx.Dp(sizeDp)), r = float(ctx.Dp(radiusDp));
  tk::ScopedClip clip(*ctx.ops, {{0, 0}, {a, a}}, tk::Radii::All(r));
  return drawPNG(img, sizeDp, ctx);
}

tk::Dimensions logoMark(float sizeDp, tk::Context& ctx) {
  load(&logoImage);
  return roundedPNG(logoImage, sizeDp, 12, ctx);
}

const tk::Image* iconFor(std::string_view id) {
  struct byID {
    std::string_view id;
    const tk::Image* image;
  };
  static constexpr byID icons[] = {
      {"cursor", &cursorIcon},     {"claude", &claudeIcon},     {"vscode", &vscodeIcon},
      {"codex", &codexIcon},       {"windsurf", &windsurfIcon}, {"gemini", &geminiIcon},
      {"copilot", &copilotIcon},   {"cline", &clineIcon},       {"roo", &rooIcon},
      {"zed", &zedIcon},           {"opencode", &opencodeIcon}, {"kiro", &kiroIcon},
      {"lmstudio", &lmstudioIcon}, {"continue", &continueIcon}, {"qwen", &qwenIcon},
  };
  for (const byID& i : icons) {
    if (i.id == id) return i.image;
  }
  return nullptr;
}

tk::Dimensions agentIcon(const Theme&, std::string_view id, float sizeDp, tk::Context& ctx) {
  const float radius = sizeDp >= 40 ? 12 : 8;
  if (const tk::Image* img = iconFor(id)) {
    load(img);
    return roundedPNG(*img, sizeDp, radius, ctx);
  }
  const int s = ctx.Dp(sizeDp);
  return {{s, s}, 0};
}

}  // namespace quorvex::ui
