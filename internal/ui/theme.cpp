#include "internal/ui/theme.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "assets/assets.h"

namespace quorvex::ui {
namespace {

// Owns a FreeType library handle for the length of one parse.
class ftLibrary {
 public:
  ftLibrary() {
    if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
  }
  ~ftLibrary() {
    if (lib_ != nullptr) FT_Done_FreeType(lib_);
  }
  ftLibrary(const ftLibrary&) = delete;
  ftLibrary& operator=(const ftLibrary&) = delete;
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

// Opens face index of file; null when it does not parse.
FT_Face openFace(FT_Library lib, std::span<const unsigned char> file, FT_Long index) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), index, &face) != 0)
    return nullptr;
  return face;
}

}  // namespace

std::vector<Face> parseFaces(std::span<const std::span<const unsigned char>> files) {
  std::vector<Face> out;
  ftLibrary lib;
  if (lib.get() == nullptr) return out;
  for (const auto& file : files) {
    if (file.empty()) continue;
    FT_Face first = openFace(lib.get(), file, 0);
    if (first == nullptr) continue;
    FT_Long count = first->num_faces;
    FT_Done_Face(first);
    for (FT_Long i = 0; i < count; ++i) {
      FT_Face f = openFace(lib.get(), file, i);
      if (f == nullptr) continue;
      out.push_back(Face{file, static_cast<int>(i), f->family_name ? f->family_name : ""});
      FT_Done_Face(f);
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
