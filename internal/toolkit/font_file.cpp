#include "internal/toolkit/font_file.h"

#include <cstdint>
#include <optional>
#include <string>

#include "internal/base/utf.h"

namespace quorvex::toolkit {

namespace {

// Big-endian reads that fail instead of reading past the end.
class Bytes {
 public:
  explicit Bytes(std::span<const unsigned char> b) : b_(b) {}
  bool Has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::optional<uint32_t> U16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return uint32_t(b_[at]) << 8 | b_[at + 1];
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (!Has(at, 4)) return std::nullopt;
    return uint32_t(b_[at]) << 24 | uint32_t(b_[at + 1]) << 16 | uint32_t(b_[at + 2]) << 8 |
           b_[at + 3];
  }
  std::span<const unsigned char> Sub(size_t at, size_t n) const { return b_.subspan(at, n); }

 private:
  std::span<const unsigned char> b_;
};

constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

std::string FromUtf16Be(std::span<const unsigned char> s) {
  std::wstring units;
  for (size_t i = 0; i + 1 < s.size(); i += 2) units += wchar_t(s[i] << 8 | s[i + 1]);
  return Narrow(units);
}

// Mac Roman names: ASCII is all a family name here needs; the rest becomes U+FFFD.
std::string FromMacRoman(std::span<const unsigned char> s) {
  std::string out;
  for (unsigned char c : s) AppendUtf8(out, c < 0x80 ? c : U'\uFFFD');
  return out;
}

// The family name in the naming table at [at, at + len), or nullopt when the table does not
// parse. Windows Unicode names (US English first) win over Mac Roman ones.
std::optional<std::string> Family(const Bytes& b, size_t at, size_t len) {
  auto count = b.U16(at + 2), storage = b.U16(at + 4);
  if (!count || !storage || !b.Has(at, len) || !b.Has(at, 6 + size_t(*count) * 12)) {
    return std::nullopt;
  }
  std::string best;
  int best_rank = 0;
  for (uint32_t i = 0; i < *count; ++i) {
    const size_t rec = at + 6 + size_t(i) * 12;
    uint32_t platform = *b.U16(rec), encoding = *b.U16(rec + 2), language = *b.U16(rec + 4),
             id = *b.U16(rec + 6), n = *b.U16(rec + 8), off = *b.U16(rec + 10);
    if (id != 1 && id != 16) continue;
    const size_t str = at + *storage + off;
    if (size_t(*storage) + off + n > len || !b.Has(str, n)) continue;
    int rank = 0;
    if (platform == 3 && (encoding == 1 || encoding == 10)) {
      rank = language == 0x409 ? 3 : 2;
    } else if (platform == 0) {
      rank = 2;
    } else if (platform == 1 && encoding == 0) {
      rank = 1;
    }
    if (rank == 0) continue;
    rank += id == 16 ? 10 : 0;  // the typographic family groups all weights
    if (rank <= best_rank) continue;
    best_rank = rank;
    best = platform == 1 ? FromMacRoman(b.Sub(str, n)) : FromUtf16Be(b.Sub(str, n));
  }
  return best;
}

// The face whose table directory starts at offset.
std::optional<FontFace> Face(const Bytes& b, size_t offset, int index) {
  auto version = b.U32(offset);
  if (!version || (*version != 0x00010000 && *version != Tag("OTTO") && *version != Tag("true"))) {
    return std::nullopt;
  }
  auto tables = b.U16(offset + 4);
  if (!tables || *tables == 0 || !b.Has(offset + 12, size_t(*tables) * 16)) return std::nullopt;
  std::optional<std::string> family;
  for (uint32_t i = 0; i < *tables; ++i) {
    const size_t rec = offset + 12 + size_t(i) * 16;
    uint32_t tag = *b.U32(rec), at = *b.U32(rec + 8), len = *b.U32(rec + 12);
    if (!b.Has(at, len)) return std::nullopt;  // a cut or damaged file
    if (tag == Tag("name")) family = Family(b, at, len);
  }
  if (!family) return std::nullopt;
  return FontFace{index, *family};
}

}  // namespace

std::vector<FontFace> ParseFontFile(std::span<const unsigned char> file) {
  std::vector<FontFace> out;
  Bytes b(file);
  auto tag = b.U32(0);
  if (!tag) return out;
  if (*tag != Tag("ttcf")) {
    if (auto f = Face(b, 0, 0)) out.push_back(*f);
    return out;
  }
  auto n = b.U32(8);
  if (!n || !b.Has(12, size_t(*n) * 4)) return out;
  for (uint32_t i = 0; i < *n; ++i) {
    if (auto f = Face(b, *b.U32(12 + size_t(i) * 4), static_cast<int>(i))) out.push_back(*f);
  }
  return out;
}

}  // namespace quorvex::toolkit
