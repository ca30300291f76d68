// The fonts and images the wizard carries inside its binary. The bytes are the files under
// assets/fonts and assets/images, turned into arrays at build time; nothing is read from disk
// at run time. All data is static and immutable, so every function is safe from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quorvex::assets {

struct Blob {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The five Manrope instances (TrueType outlines, one typographic family "Manrope"), by
// weight: 400, 500, 600, 700, 800, in that order.
std::span<const Blob> ManropeFonts();

// An embedded PNG (8-bit RGBA) by its file name; {nullptr, 0} for a name not carried.
// Carried: "logo.png" (126 px), one "<application ID>.png" (256 px) for each agent app of the
// catalogue ("cursor.png", "codex.png", "windsurf.png"...), "download.png" (48 px),
// "checked_box.png" (60 px), "success_tile.png" (45 px), "installed_tick.png" and
// "queued_ring.png" (39 px); all square.
Blob Image(std::string_view name);

}  // namespace quorvex::assets
