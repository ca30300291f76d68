// The wizard's look: the palette, the theme shared by everything that draws, and `lbl`.
//
// There is one light look and nothing is configurable at run time. Screens and widgets take
// their colours from the palette by name (several names share a value because they play
// separate roles) and their labels from `lbl`. A theme is made once per window by `newTheme`
// and is read-only afterwards; its shaper is used by one thread at a time (the window
// thread, once the thread that made it has handed it over).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "internal/toolkit/color.h"
#include "internal/toolkit/text.h"

namespace quorvex::ui {

using toolkit::Color;

// An opaque colour from 0xRRGGBB.
constexpr Color rgb(uint32_t v) {
  return toolkit::Rgb(v);
}

// The palette. All opaque except dangerTint and scrim.
inline constexpr Color pageBg = rgb(0xFFFFFF);
inline constexpr Color surface = rgb(0xFFFFFF);
inline constexpr Color ink = rgb(0x0E1B2A);
inline constexpr Color inkBody = rgb(0x3D4C5C);
inline constexpr Color inkMuted = rgb(0x5A6B7D);
inline constexpr Color inkFaint = rgb(0x8494A5);
inline constexpr Color border = rgb(0xE1E9F1);
inline constexpr Color divider = rgb(0xEAF0F6);
inline constexpr Color hairline = rgb(0xE8EEF5);
inline constexpr Color accent = rgb(0x1B75D3);
inline constexpr Color accentDisabled = rgb(0xA3C8ED);
inline constexpr Color rowSelected = rgb(0xF2F8FF);
inline constexpr Color rowHover = rgb(0xF2F8FF);
inline constexpr Color cardBg = rgb(0xF8FAFD);
inline constexpr Color success = rgb(0x00805A);
inline constexpr Color successBg = rgb(0xE2F7EF);
inline constexpr Color neutral = rgb(0x6B7A8A);
inline constexpr Color neutralBg = rgb(0xEDF2F7);
inline constexpr Color warning = rgb(0xC05621);
inline constexpr Color warningBg = rgb(0xFFF4E5);
inline constexpr Color stepPending = rgb(0xEDF2F7);
inline constexpr Color stepDone = rgb(0x00B67A);
inline constexpr Color track = rgb(0xE4EBF3);
inline constexpr Color connector = rgb(0xDBE7F3);
inline constexpr Color btnBorder = rgb(0xDBE4EE);
inline constexpr Color dangerText = rgb(0xB42318);
inline constexpr Color dangerBg = rgb(0xFEF3F2);
inline constexpr Color danger = rgb(0xEF4D58);
inline constexpr Color dangerTint = toolkit::Rgba(0xEF4D58, 26);
inline constexpr Color manualText = rgb(0x24405C);
inline constexpr Color manualBg = rgb(0xF8FAFC);
inline constexpr Color boxFill = rgb(0xFFFFFF);
inline constexpr Color scrim = toolkit::Rgba(0x0E1B2A, 115);

// Plain white: labels on primary buttons, the active step's number.
inline constexpr Color white = rgb(0xFFFFFF);

// One parsed font face: the file it lives in, its index there and the family it reports.
struct Face {
  std::span<const unsigned char> file;
  int index = 0;
  std::string family;
};

// The theme of one window.
struct Theme {
  Color bg = pageBg;
  Color fg = ink;
  Color contrastBg = accent;
  Color contrastFg = white;
  std::shared_ptr<toolkit::Shaper> shaper;
  std::string face;  // typeface family; "" = the shaper's default
};

// The faces of the five embedded Manrope files, in file order; files that do not parse as
// OpenType are skipped without a message.
std::vector<Face> manropeFaces();

// Parses font files the way manropeFaces does (exposed so a damaged file can be tested).
std::vector<Face> parseFaces(std::span<const std::span<const unsigned char>> files);

// The wizard's theme over the embedded fonts (system fonts stay as fallback).
Theme newTheme();
// The same over the given faces; with none the shaper uses the system fonts alone and the
// typeface stays the default.
Theme newThemeFrom(const std::vector<Face>& faces);

// A label in the theme's typeface: start-aligned, upright, no line limit. Callers set
// maxLines afterwards where the design limits it.
toolkit::Label lbl(const Theme& th, float sizeSp, int weight, Color color, std::string text);

}  // namespace quorvex::ui
