/*
 * Builds a theme from font bytes: files are parsed into faces, the faces are reduced to a list of
 * files for the shaper, and the first face names the family that lbl puts into each label.
 */
#include "internal/ui/theme.h"

#include "assets/assets.h"
#include "internal/toolkit/font_file.h"

namespace quorvex::ui {

std::vector<Face> parseFaces(std::span<const std::span<const unsigned char>> files) {
  std::vector<Face> out;
  for (const auto& file : files) {
    for (const toolkit::FontFace& f : toolkit::ParseFontFile(file)) {
      // The face keeps a view of the file and not a copy, so the bytes must outlive it.
      out.push_back(Face{file, f.index, f.family});
    }
  }
  return out;
}

std::vector<Face> manropeFaces() {
  std::vector<std::span<const unsigned char>> files;
  for (const assets::Blob& b : assets::ManropeFonts()) files.emplace_back(b.data, b.size);
  return parseFaces(files);
}

Theme newThemeFrom(const std::vector<Face>& faces) {
  Theme th;
  std::vector<std::span<const unsigned char>> files;
  // Only neighbours are compared, so faces of one file must be adjacent, as parseFaces leaves
  // them; A, A, B gives A, B.
  for (const Face& f : faces) {
    // A collection contributes its faces once: hand each file to the shaper once.
    if (files.empty() || files.back().data() != f.file.data()) files.push_back(f.file);
  }
  th.shaper = toolkit::Shaper::New(files);
  if (!faces.empty()) th.face = faces.front().family;
  return th;
}

Theme newTheme() {
  return newThemeFrom(manropeFaces());
}

toolkit::Label lbl(const Theme& th, float sizeSp, int weight, Color color, std::string text) {
  toolkit::Label l;
  l.shaper = th.shaper;
  l.family = th.face;
  l.sizeSp = sizeSp;
  l.weight = weight;
  l.color = color;
  l.align = toolkit::TextAlign::kStart;
  l.maxLines = 0;
  l.text = std::move(text);
  return l;
}

}  // namespace quorvex::ui
