// A representative wizard-like screen built with the toolkit: header, stepper, a card of
// selectable rows with chips and check boxes, a terms line and two buttons. Used by the
// demo window and the frame benchmarks; also a worked example of the layout vocabulary.
#pragma once

#include <array>
#include <memory>

#include "internal/toolkit/toolkit.h"

namespace quorvex::toolkit::demo {

struct Scene {
  std::shared_ptr<Shaper> shaper;
  Image logo;
  std::array<Image, 4> icons;
  std::array<Toggle, 4> rows;
  Toggle terms;
  Clickable install, cancel;
  bool busy = false;  // shows a spinner in the footer

  // Builds the scene with the given fonts (may be empty) and PNG images (may be empty).
  static std::unique_ptr<Scene> New(std::span<const std::span<const unsigned char>> fonts,
                                    std::span<const unsigned char> logo_png,
                                    std::span<const std::span<const unsigned char>> icon_pngs);
  // Builds the scene with the embedded Manrope fonts, logo and the four application icons.
  static std::unique_ptr<Scene> FromAssets();

  void Frame(Context& ctx);
};

}  // namespace quorvex::toolkit::demo
