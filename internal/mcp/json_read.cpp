#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/utf.h"
#include "internal/mcp/json.h"
#include "internal/mcp/jsonc_syntax.h"

namespace quorvex::mcp {

using json = nlohmann::json;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// One open array or object while its members are read. The containers on the stack are not
// yet linked to each other, so an abandoned parse frees them without recursion.
struct Frame {
  json value;
  std::string key;      // the member being read, objects only
  size_t node = kNone;  // its entry in the layout, when one is kept
  size_t key_start = 0, value_start = 0;
};

class Reader {
 public:
  Reader(std::string_view text, bool jsonc, Syntax* syntax)
      : s_(text), jsonc_(jsonc), syntax_(syntax) {}

  Result<json> Run() {
    Result<json> res;
    if (!parse(res.value)) res = {json(), err_};
    return res;
  }

 private:
  bool parse(json& root) {
    std::vector<Frame> stack;
    skipSpace();
    for (;;) {
      json value;
      if (!stack.empty()) stack.back().value_start = pos_;
      if (!readValue(stack, value)) return false;
      if (value.is_discarded()) continue;  // a container was opened; read its first member
      // A complete value: attach it, then close as many containers as end here.
      for (;;) {
        if (stack.empty()) {
          root = std::move(value);
          skipSpace();
          if (pos_ < s_.size()) return fail("after the top-level value");
          return true;
        }
        Frame& f = stack.back();
        Syntax::Member* member = nullptr;
        if (f.value.is_array()) {
          f.value.get_ref<json::array_t&>().push_back(std::move(value));
        } else {
          if (syntax_) member = &addMember(f);
          // A repeated key keeps its last value.
          f.value.get_ref<json::object_t&>().insert_or_assign(std::move(f.key), std::move(value));
        }
        skipSpace();
        bool is_array = f.value.is_array();
        char close = is_array ? ']' : '}';
        if (peek() == ',') {
          if (member) member->comma = pos_;
          ++pos_;
          skipSpace();
          // JSONC takes a comma after the last member or element.
          if (!jsonc_ || peek() != close) {
            if (!is_array && !readKey(f)) return false;
            break;
          }
        }
        if (peek() == close) {
          ++pos_;
          if (syntax_) syntax_->nodes[f.node].end = pos_;
          last_node_ = f.node;
          value = std::move(f.value);
          stack.pop_back();
          continue;
        }
        return fail(is_array ? "after an array element" : "after an object member");
      }
    }
  }

  // Reads a scalar into `value`, or opens a container: then `value` is left discarded, unless
  // the container is empty, which is a complete value at once.
  bool readValue(std::vector<Frame>& stack, json& value) {
    last_node_ = kNone;
    char c = peek();
    if (c == '{' || c == '[') {
      if (stack.size() >= static_cast<size_t>(kMaxDepth)) {
        return error("nesting deeper than " + std::to_string(kMaxDepth) + " levels" + where());
      }
      size_t node = kNone;
      if (syntax_) {
        node = syntax_->nodes.size();
        syntax_->nodes.push_back({c == '{', pos_, pos_, {}});
      }
      ++pos_;
      skipSpace();
      char close = c == '{' ? '}' : ']';
      if (peek() == close) {
        ++pos_;
        if (syntax_) syntax_->nodes[node].end = pos_;
        last_node_ = node;
        value = c == '{' ? json::object() : json::array();
        return true;
      }
      stack.push_back({c == '{' ? json::object() : json::array(), {}, node});
      value = json(json::value_t::discarded);
      return c == '[' || readKey(stack.back());
    }
    if (c == '"') {
      std::string str;
      if (!readString(str)) return false;
      value = std::move(str);
      return true;
    }
    if (c == '-' || isDigit(c)) return readNumber(value);
    for (auto [word, lit] : {std::pair<std::string_view, json>{"true", true},
                             std::pair<std::string_view, json>{"false", false},
                             std::pair<std::string_view, json>{"null", nullptr}}) {
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        value = lit;
        return true;
      }
    }
    return fail("looking for the beginning of a value");
  }

  // The member whose value has just been read, in the layout of its object.
  Syntax::Member& addMember(const Frame& f) {
    auto& members = syntax_->nodes[f.node].members;
    members.push_back({f.key, f.key_start, f.value_start, pos_, last_node_, kNone});
    return members.back();
  }

  // At a member's key: reads it, the colon and the white space before the value.
  bool readKey(Frame& f) {
    if (peek() != '"') return fail("looking for the beginning of an object key");
    std::string& key = f.key;
    f.key_start = pos_;
    key.clear();
    if (!readString(key)) return false;
    skipSpace();
    if (peek() != ':') return fail("after an object key");
    ++pos_;
    skipSpace();
    return true;
  }

  bool readString(std::string& out) {
    ++pos_;  // the opening quote
    for (;;) {
      size_t run = pos_;
      while (run < s_.size()) {
        unsigned char b = static_cast<unsigned char>(s_[run]);
        if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
        ++run;
      }
      out.append(s_.substr(pos_, run - pos_));
      pos_ = run;
      if (pos_ >= s_.size()) return fail("inside a string");
      unsigned char b = static_cast<unsigned char>(s_[pos_]);
      if (b == '"') {
        ++pos_;
        return true;
      }
      if (b == '\\') {
        if (!readEscape(out)) return false;
      } else if (b < 0x20) {
        return fail("inside a string (control characters must be escaped)");
      } else if (size_t n = Utf8SeqLen(s_, pos_); n == 0) {
        out += kReplacement;
        ++pos_;
      } else {
        out.append(s_.substr(pos_, n));
        pos_ += n;
      }
    }
  }

  bool readEscape(std::string& out) {
    ++pos_;  // the backslash
    char c = peek();
    ++pos_;
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        --pos_;
        return fail("in a string escape");
    }
    uint32_t cp;
    if (!hex4(pos_, cp)) return fail("in a \\u escape");
    pos_ += 4;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      uint32_t low;
      if (peek() == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == 'u' && hex4(pos_ + 2, low) &&
          low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        pos_ += 6;
      } else {
        cp = 0xFFFD;  // an unpaired half; what follows is read on its own
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
    return true;
  }

  bool hex4(size_t at, uint32_t& cp) const {
    if (at + 4 > s_.size()) return false;
    auto [end, ec] = std::from_chars(s_.data() + at, s_.data() + at + 4, cp, 16);
    // from_chars would take a sign; JSON takes four hex digits and nothing else.
    return ec == std::errc() && end == s_.data() + at + 4 && s_[at] != '-' && s_[at] != '+';
  }

  bool readNumber(json& value) {
    size_t start = pos_;
    bool neg = peek() == '-';
    if (neg) ++pos_;
    if (!isDigit(peek())) return fail("in a number");
    if (peek() == '0') {
      ++pos_;
    } else {
      while (isDigit(peek())) ++pos_;
    }
    bool integral = true;
    if (peek() == '.') {
      ++pos_;
      if (!isDigit(peek())) return fail("after the decimal point of a number");
      while (isDigit(peek())) ++pos_;
      integral = false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!isDigit(peek())) return fail("in the exponent of a number");
      while (isDigit(peek())) ++pos_;
      integral = false;
    }
    std::string_view tok = s_.substr(start, pos_ - start);
    const char* end = tok.data() + tok.size();
    if (integral) {
      if (neg) {
        int64_t i;
        auto r = std::from_chars(tok.data(), end, i);
        if (r.ec == std::errc() && r.ptr == end && tok != "-0") {
          value = i;
          return true;
        }
      } else {
        uint64_t u;
        auto r = std::from_chars(tok.data(), end, u);
        if (r.ec == std::errc() && r.ptr == end) {
          value = u;
          return true;
        }
      }
      // Too many digits for 64 bits (or "-0"): kept as written, so nothing is lost.
      value =
          json::binary(json::binary_t::container_type(tok.begin(), tok.end()), kRawNumberSubtype);
      return true;
    }
    double d = 0;
    auto r = std::from_chars(tok.data(), end, d);
    if (r.ec == std::errc()) {
      value = d;
      return true;
    }
    if (overflows(tok)) {
      pos_ = start;
      return error("number " + std::string(tok) + " is too large for a double" + where());
    }
    value = neg ? -0.0 : 0.0;  // below the smallest double: it reads as zero
    return true;
  }

  // Whether an out-of-range number lies above the double range rather than below it: the
  // power of ten of its first significant digit is positive.
  static bool overflows(std::string_view tok) {
    size_t i = tok[0] == '-' ? 1 : 0;
    bool found = false;
    long long lead = 0;  // power of ten of the first significant digit, before the exponent
    size_t first = i;
    while (i < tok.size() && isDigit(tok[i])) ++i;
    for (size_t k = first; k < i && !found; ++k) {
      if (tok[k] != '0') found = true, lead = static_cast<long long>(i - k) - 1;
    }
    if (i < tok.size() && tok[i] == '.') {
      first = ++i;
      while (i < tok.size() && isDigit(tok[i])) ++i;
      for (size_t k = first; k < i && !found; ++k) {
        if (tok[k] != '0') found = true, lead = -static_cast<long long>(k - first + 1);
      }
    }
    long long exp = 0;
    if (i < tok.size() && (tok[i] == 'e' || tok[i] == 'E')) {
      ++i;
      bool exp_neg = tok[i] == '-';
      if (tok[i] == '-' || tok[i] == '+') ++i;
      for (; i < tok.size(); ++i) {
        if (exp < 1'000'000'000) exp = exp * 10 + (tok[i] - '0');
      }
      if (exp_neg) exp = -exp;
    }
    return found && lead + exp > 0;
  }

  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  void skipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
    if (jsonc_ && peek() == '/') pos_ = skipTrivia(s_, pos_);
  }

  std::string where() const {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return " at line " + std::to_string(line) + ", column " + std::to_string(col);
  }

  // A syntax error at the current position; `context` says what was being read.
  bool fail(std::string_view context) {
    if (pos_ >= s_.size()) return error("syntax error: unexpected end of input" + where());
    if (jsonc_ && s_.substr(pos_, 2) == "/*") {
      return error("syntax error: a comment without its end" + where());
    }
    unsigned char b = static_cast<unsigned char>(s_[pos_]);
    std::string what;
    if (b >= 0x20 && b < 0x7F) {
      what = std::string("invalid character '") + static_cast<char>(b) + "'";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      what = std::string("invalid byte 0x") + kHex[b >> 4] + kHex[b & 0xF];
    }
    return error("syntax error: " + what + " " + std::string(context) + where());
  }

  bool error(std::string text) {
    err_ = Error(std::move(text));
    return false;
  }

  std::string_view s_;
  bool jsonc_;
  Syntax* syntax_;
  size_t pos_ = 0;
  size_t last_node_ = kNone;  // the layout entry of the value just read, when a container
  Error err_;
};

}  // namespace

size_t skipTrivia(std::string_view s, size_t pos, bool one_line) {
  while (pos < s.size()) {
    char c = s[pos];
    if (c == ' ' || c == '\t' || (!one_line && (c == '\n' || c == '\r'))) {
      ++pos;
    } else if (s.substr(pos, 2) == "//") {
      size_t eol = s.find_first_of("\r\n", pos);
      if (eol == std::string_view::npos) return s.size();
      pos = eol;
    } else if (s.substr(pos, 2) == "/*") {
      size_t end = s.find("*/", pos + 2);
      if (end == std::string_view::npos) return pos;
      if (one_line && s.substr(pos, end - pos).find_first_of("\r\n") != std::string_view::npos) {
        return pos;
      }
      pos = end + 2;
    } else {
      break;
    }
  }
  return pos;
}

Result<json> readDocument(std::string_view text, bool jsonc, Syntax* syntax) {
  return Reader(text, jsonc, syntax).Run();
}

Result<json> parseJSON(std::string_view text) {
  return Reader(text, false, nullptr).Run();
}

}  // namespace quorvex::mcp
