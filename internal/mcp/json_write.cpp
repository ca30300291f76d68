/*
 * Turns a JSON value into text in one fixed layout, with two spaces per level, by appending to a
 * single string. Containers are walked with an explicit stack of iterators instead of recursion,
 * so deep nesting uses heap memory and not the call stack. Scalars and empty containers are
 * written on the spot and never enter that stack. Strings and doubles have their own writers,
 * which fix the escapes and the number notation.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/utf.h"
#include "internal/mcp/json.h"

namespace quorvex::mcp {

using json = nlohmann::json;

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Whether an ASCII byte is written as itself.
constexpr bool plainASCII(unsigned char b) {
  // 0x7F counts as plain and is written raw. JSON would also allow <, > and & as they are; here
  // they are excluded so that writeString escapes them.
  return b >= 0x20 && b < 0x80 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&';
}

void writeString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    size_t run = i;
    while (run < s.size() && plainASCII(static_cast<unsigned char>(s[run]))) ++run;
    out.append(s, i, run - i);
    i = run;
    // The string ended with a plain run; without this check s[i] would read past the view.
    if (i >= s.size()) break;
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) {
      size_t n = Utf8SeqLen(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // a stray byte can only be written as U+FFFD
        ++i;
        continue;
      }
      std::string_view seq = s.substr(i, n);
      if (seq == "\xE2\x80\xA8") {
        out += "\\u2028";
      } else if (seq == "\xE2\x80\xA9") {
        out += "\\u2029";
      } else {
        out += seq;
      }
      i += n;
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    ++i;
  }
  out += '"';
}

// Shortest digits that read back to the same double, laid out in plain decimal notation
// from 1e-6 up to 1e21 and in exponent notation ("1e+21", "1.5e-7") outside that range.
void writeDouble(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";  // the reader never produces these
    return;
  }
  if (d == 0) {
    // Negative zero also equals 0, so the sign is read separately. Zero has to leave here, as it
    // would otherwise fall below 1e-6 and get an exponent.
    out += std::signbit(d) ? "-0" : "0";
    return;
  }
  char buf[64];
  // The longest shortest form takes 24 characters (sign, 17 digits, point and an exponent like
  // e-300), so the buffer cannot run out and r.ec is not checked.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));  // "-1.25e+07"
  if (sci[0] == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits(1, sci[0]);
  // Drops the decimal point: 1.25e+07 gives the digits 125. A mantissa of one digit has no point,
  // so `e` is 1 and there is nothing to append.
  if (e > 1) digits.append(sci.substr(2, e - 2));
  int exp = 0;
  std::string_view exp_text = sci.substr(e + 1);
  bool exp_neg = exp_text[0] == '-';
  // from_chars does not accept a leading '+', so the sign character is skipped and applied
  // afterwards.
  std::from_chars(exp_text.data() + 1, exp_text.data() + exp_text.size(), exp);
  if (exp_neg) exp = -exp;

  double mag = std::fabs(d);
  if (mag < 1e-6 || mag >= 1e21) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exp_neg ? "e-" : "e+";
    out += std::to_string(exp_neg ? -exp : exp);
    return;
  }
  int n = static_cast<int>(digits.size());
  if (exp < 0) {
    out += "0.";
    // For 0.000001 the digits are "1" and exp is -6, so five zeros go between the point and the
    // digit.
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else if (exp >= n - 1) {
    out += digits;
    // All digits lie before the point, and zeros fill up the rest: 1e20 has one digit and exp 20,
    // so 20 zeros follow.
    out.append(static_cast<size_t>(exp - (n - 1)), '0');
  } else {
    // The point falls inside the digits: 123456 with exp 3 is split after four digits into
    // 1234.56.
    out.append(digits, 0, static_cast<size_t>(exp + 1));
    out += '.';
    out.append(digits, static_cast<size_t>(exp + 1));
  }
}

void writeScalar(std::string& out, const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      out += "null";
      break;
    case json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case json::value_t::string:
      writeString(out, v.get_ref<const std::string&>());
      break;
    case json::value_t::number_integer:
      out += std::to_string(v.get<int64_t>());
      break;
    case json::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      break;
    case json::value_t::number_float:
      writeDouble(out, v.get<double>());
      break;
    case json::value_t::binary: {
      const auto& raw = v.get_binary();
      // Binary values are copied out without quotes or escapes, so their bytes must already be
      // valid JSON text.
      out.append(raw.begin(), raw.end());
      break;
    }
    case json::value_t::object:
      out += "{}";
      break;
    case json::value_t::array:
      out += "[]";
      break;
    case json::value_t::discarded:
      out += "null";
      break;
  }
}

void indent(std::string& out, size_t level) {
  out += '\n';
  out.append(2 * level, ' ');
}

}  // namespace

std::string writeJSON(const json& root) {
  // One open container per level; its iterator is the next member to write.
  struct Frame {
    // Points into the caller's document, which must stay unchanged while it is being written. Only
    // the iterator that matches the type of *v is used.
    const json* v;
    json::object_t::const_iterator member;
    json::array_t::const_iterator element;
    bool first = true;
  };
  std::string out;
  std::vector<Frame> stack;
  auto open = [&](const json& v) {
    if (v.is_object() && !v.empty()) {
      out += '{';
      stack.push_back({&v, v.get_ref<const json::object_t&>().begin(), {}});
    } else if (v.is_array() && !v.empty()) {
      out += '[';
      stack.push_back({&v, {}, v.get_ref<const json::array_t&>().begin()});
    } else {
      writeScalar(out, v);
    }
  };
  open(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    bool is_object = f.v->is_object();
    bool done = is_object ? f.member == f.v->get_ref<const json::object_t&>().end()
                          : f.element == f.v->get_ref<const json::array_t&>().end();
    if (done) {
      // The container being closed is still on the stack, so its own level is one less than the
      // stack size; the root's bracket gets no indentation.
      indent(out, stack.size() - 1);
      out += is_object ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!f.first) out += ',';
    f.first = false;
    indent(out, stack.size());
    const json* child;
    if (is_object) {
      writeString(out, f.member->first);
      out += ": ";
      child = &f.member->second;
      // The iterator moves on before open() is called, because a push there can reallocate the
      // stack and leave `f` dangling.
      ++f.member;
    } else {
      child = &*f.element;
      ++f.element;
    }
    open(*child);  // may grow the stack: `f` is not used after this
  }
  return out;
}

}  // namespace quorvex::mcp
