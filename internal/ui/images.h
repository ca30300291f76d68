// The wizard's embedded bitmaps and the functions that draw them.
//
// The images are decoded once, lazily: all of them by loadImages, one by the function that
// draws it (logoMark, agentIcon); safe from any thread, concurrent first uses decode once.
// A PNG that does not decode leaves an empty image: its places keep their size and stay
// empty. Every drawing function reports a square of its size in whole pixels.
#pragma once

#include <span>
#include <string_view>

#include "internal/toolkit/image.h"
#include "internal/toolkit/layout.h"

namespace quorvex::ui {

struct Theme;

// Decoded images; valid after loadImages() (the logo and the agent icons also once drawn).
extern toolkit::Image logoImage;  // 126 px app icon
// The agent apps' tiles, 256 px each, named by application ID.
extern toolkit::Image cursorIcon, claudeIcon, vscodeIcon, codexIcon, windsurfIcon, geminiIcon,
    copilotIcon, clineIcon, rooIcon, zedIcon, opencodeIcon, kiroIcon, lmstudioIcon, continueIcon,
    qwenIcon;
extern toolkit::Image downloadIcon;   // 48 px, download buttons
extern toolkit::Image checkedBox;     // 60 px, a ticked checkbox
extern toolkit::Image successTile;    // 45 px, success banner
extern toolkit::Image installedTick;  // 39 px, a finished job
extern toolkit::Image queuedRing;     // 39 px, a queued job

void loadImages();

// The image of PNG bytes, or the empty image when they do not decode.
toolkit::Image decodePNG(std::span<const unsigned char> png);

// The image scaled to fit a square of sizeDp (at least 1 px), centred, clipped to it.
toolkit::Dimensions drawPNG(const toolkit::Image& img, float sizeDp, toolkit::Context& ctx);

// drawPNG clipped to the square with all corners rounded by radiusDp.
toolkit::Dimensions roundedPNG(const toolkit::Image& img, float sizeDp, float radiusDp,
                               toolkit::Context& ctx);

// The product's icon with 12 dp corners.
toolkit::Dimensions logoMark(float sizeDp, toolkit::Context& ctx);

// The application's icon (12 dp corners from 40 dp up, else 8 dp); an unknown ID draws
// nothing but keeps its square.
toolkit::Dimensions agentIcon(const Theme& th, std::string_view id, float sizeDp,
                              toolkit::Context& ctx);

// The icon of an application ID (compared byte for byte), or null.
const toolkit::Image* iconFor(std::string_view id);

}  // namespace quorvex::ui
