// Reading the faces of an OpenType or TrueType font file (or collection) without a font
// library: enough to list the faces and name their families.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quorvex::toolkit {

struct FontFace {
  int index = 0;       // face index within the file (0 for a single font)
  std::string family;  // typographic family name (name ID 16), else the family (ID 1)
};

// The faces of file, in file order. A file whose table directory or naming table does not
// lie within its bytes gives no faces; so does anything that is not a font.
std::vector<FontFace> ParseFontFile(std::span<const unsigned char> file);

}  // namespace quorvex::toolkit
