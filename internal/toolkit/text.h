// Text: one shaper over embedded font files plus the system's fonts as fallback, and the
// Label widget.
//
// The backend shapes (Pango on Linux, DirectWrite on Windows); this header shows none of
// its types. Characters the embedded faces lack fall back to system fonts; embedded faces
// win over same-named system copies. Shaped layouts are cached by (text, family, size,
// weight, width, lines, alignment, figures) and shared between frames.
// Text that is not well-formed UTF-8 is shaped with U+FFFD for each ill-formed part.
// A Shaper is used on one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/base/error.h"
#include "internal/toolkit/color.h"
#include "internal/toolkit/geom.h"
#include "internal/toolkit/layout.h"

namespace quorvex::toolkit {

enum class TextAlign { kStart, kMiddle, kEnd };

// One shaped text. Immutable once made; drawn through Ops::Text.
class TextLayout {
 public:
  struct Native;  // the backend's shaped text
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  Point size() const { return size_; }        // logical size in whole pixels (rounded up)
  int baseline() const { return baseline_; }  // first line's baseline from the top
  int lines() const { return lines_; }
  bool ellipsized() const { return ellipsized_; }
  int inkWidth() const { return ink_width_; }        // visible width of the widest line
  const std::string& text() const { return text_; }  // as given to Shape
  int weight() const { return weight_; }
  // Characters no font could draw (worked out when asked).
  int unknownGlyphs() const;
  // The fonts the text was set in, each once: "embedded:N" for the N-th file given to
  // Shaper::New, otherwise the system font's family name.
  std::vector<std::string> Fonts() const;
  const Native& native() const { return *native_; }

 private:
  friend class Shaper;
  TextLayout(std::unique_ptr<Native> native, std::shared_ptr<const void> owner);
  std::shared_ptr<const void> owner_;  // keeps the shaper's fonts alive while drawn
  std::unique_ptr<Native> native_;
  std::string text_;
  int weight_ = 400;
  Point size_;
  int baseline_ = 0, lines_ = 0, ink_width_ = 0;
  bool ellipsized_ = false;
};

struct TextParams {
  std::string_view text{};
  std::string_view family{};  // "" = the shaper's family
  float sizePx = 14;
  int weight = 400;  // OpenType scale
  int width = -1;    // wrap width in pixels; -1 = no wrapping
  int maxLines = 0;  // 0 = no limit; otherwise cut after it with "…"
  TextAlign align = TextAlign::kStart;
  bool tabularFigures = false;  // all digits one width (OpenType "tnum"), for changing numbers
};

class Shaper {
 public:
  // Builds a shaper from font files (OpenType/TrueType bytes, kept referenced only during
  // the call). Files that do not parse are skipped. Never fails: with no usable file it
  // shapes with the system fonts alone. Registration errors are reported in error().
  static std::shared_ptr<Shaper> New(std::span<const std::span<const unsigned char>> fonts);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // Family name of the first face that parsed; "" when none did.
  const std::string& family() const { return family_; }
  int faces() const { return faces_; }
  const Error& error() const { return error_; }

  // Shapes (or returns the cached layout for) params.
  std::shared_ptr<const TextLayout> Shape(const TextParams& params);

  struct Impl;  // the backend's fonts and shaping state

 private:
  Shaper();
  // The backend's shaping of p, line limit applied; metrics filled in except text/weight.
  std::unique_ptr<TextLayout> Lay(const TextParams& p);

  struct Entry {
    std::shared_ptr<const TextLayout> layout;
    uint64_t used = 0;
  };
  static constexpr size_t kCacheCap = 1024;
  std::shared_ptr<Impl> impl_;
  std::unordered_map<std::string, Entry> cache_;
  uint64_t clock_ = 0;
  std::string family_;
  int faces_ = 0;
  Error error_;
};

// A text label. Lays itself out within the width it is given, wrapping at word boundaries;
// maxLines cuts after that many lines and ends the last with "…" (newlines in text count
// as line breaks). Width = text width raised to the min width; lines are aligned within it,
// cut ones included. Height = the text's height raised to the min height (text at the top).
// tabularFigures gives every digit the same width, so a changing number keeps its width.
struct Label {
  std::shared_ptr<Shaper> shaper;
  std::string family;  // "" = the shaper's family
  float sizeSp = 14;
  int weight = 400;
  Color color;
  TextAlign align = TextAlign::kStart;
  int maxLines = 0;
  bool tabularFigures = false;
  std::string text;

  Dimensions Layout(Context& ctx) const;
  Dimensions operator()(Context& ctx) const { return Layout(ctx); }
};

}  // namespace quorvex::toolkit
