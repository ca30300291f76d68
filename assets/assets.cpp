#include "assets/assets.h"

namespace quorvex::assets {
namespace gen {
#include "decls.inc"
}  // namespace gen

namespace {

struct NamedBlob {
  std::string_view name;
  Blob blob;
};

}  // namespace

// The tables are function-local so their first use, even from another file's static
// initialiser, finds them built; the sizes they copy are constant-initialised.
std::span<const Blob> ManropeFonts() {
  static const Blob kFonts[] = {
#include "fonts.inc"
  };
  return kFonts;
}

Blob Image(std::string_view name) {
  static const NamedBlob kImages[] = {
#include "images.inc"
      {},  // closes the list; its empty name and null blob are the answer for ""
  };
  for (const NamedBlob& image : kImages) {
    if (image.name == name) return image.blob;
  }
  return {};
}

}  // namespace quorvex::assets
