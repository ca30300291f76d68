/*
 * Finds files by wildcard and judges candidate program paths, comparing UTF-8 characters rather
 * than bytes. A pattern element is compiled to tokens, which matchTokens walks along a name;
 * matchName does this for one element, while glob splits a whole path, compiles its elements
 * before listing any directory and then extends a list of matches one level at a time. newestMatch
 * reduces glob's list by modification time, and firstGUI combines isCLIShim with file information.
 * No state is kept between calls. Failures come back as false, an empty list or an empty string.
 */
#include "internal/agents/paths.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "internal/agents/fileinfo.h"
#include "internal/base/utf.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

namespace {

// Where '\\' separates path elements it cannot also escape a wildcard character.
bool backslashEscapes() {
  return pathx::kSep != '\\';
}

// '/' separates elements everywhere; the platform may have a separator of its own.
bool isSep(char c) {
  return c == '/' || c == pathx::kSep;
}

// A backslash does not count here, so glob compares an element such as a\b literally, backslash
// included.
bool hasMeta(std::string_view s) {
  return s.find_first_of("*?[") != std::string_view::npos;
}

// One character of a name or pattern: its code point (U+FFFD for a stray byte) and width.
struct Rune {
  uint32_t cp;
  size_t width;
};

// Requires i < s.size(). A stray byte reports width 1, so callers that advance by the width still
// make progress through broken UTF-8.
Rune decode(std::string_view s, size_t i) {
  size_t end = i;
  const char32_t cp = DecodeUtf8(s, end);
  if (cp == kInvalidUtf8) return {0xFFFD, 1};
  return {cp, end - i};
}

struct Token {
  enum Kind { kStar, kAny, kClass, kChar };
  explicit Token(Kind k, uint32_t c = 0) : kind(k), cp(c) {}
  Kind kind;
  uint32_t cp = 0;                                    // kChar
  bool negate = false;                                // kClass
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // kClass
};

// A character of the pattern, taking a backslash escape; nullopt at a malformed end.
std::optional<Rune> patternChar(std::string_view p, size_t& i) {
  if (i >= p.size()) return std::nullopt;
  if (backslashEscapes() && p[i] == '\\') {
    // A backslash at the very end has nothing to escape, which makes the pattern malformed.
    if (++i >= p.size()) return std::nullopt;
  }
  Rune r = decode(p, i);
  i += r.width;
  return r;
}

// Returns nullopt for a malformed pattern. An empty pattern is valid and gives no tokens, so it
// matches only an empty name.
std::optional<std::vector<Token>> compile(std::string_view p) {
  std::vector<Token> out;
  for (size_t i = 0; i < p.size();) {
    if (p[i] == '*') {
      ++i;
      // Adjacent stars fold into one token: "a**b" compiles to the same three tokens as "a*b".
      if (out.empty() || out.back().kind != Token::kStar) out.emplace_back(Token::kStar);
    } else if (p[i] == '?') {
      ++i;
      out.emplace_back(Token::kAny);
    } else if (p[i] == '[') {
      Token t(Token::kClass);
      if (++i < p.size() && p[i] == '^') t.negate = true, ++i;
      for (;;) {
        if (i >= p.size()) return std::nullopt;  // unclosed
        // A ']' closes the class only once it has a member; in "[]" and "[^]" it falls through to
        // the next test and is malformed.
        if (p[i] == ']' && !t.ranges.empty()) {
          ++i;
          break;
        }
        if (p[i] == '-' || p[i] == ']') return std::nullopt;
        auto lo = patternChar(p, i);
        if (!lo) return std::nullopt;
        uint32_t hi = lo->cp;
        // Ranges include both ends: "[a-c]" stores {a, c} and a lone 'c' stores {c, c}. A '-'
        // without an upper end, as in "[a-]", is malformed.
        if (i < p.size() && p[i] == '-') {
          ++i;
          if (i >= p.size() || p[i] == '-' || p[i] == ']') return std::nullopt;
          auto h = patternChar(p, i);
          if (!h) return std::nullopt;
          hi = h->cp;
        }
        t.ranges.push_back({lo->cp, hi});
      }
      out.push_back(std::move(t));
    } else {
      auto r = patternChar(p, i);
      if (!r) return std::nullopt;
      out.emplace_back(Token::kChar, r->cp);
    }
  }
  return out;
}

bool matchOne(const Token& t, uint32_t cp) {
  switch (t.kind) {
    case Token::kAny:
      return true;
    case Token::kChar:
      return t.cp == cp;
    case Token::kClass: {
      bool in = std::any_of(t.ranges.begin(), t.ranges.end(),
                            [&](const auto& r) { return r.first <= cp && cp <= r.second; });
      return in != t.negate;
    }
    case Token::kStar:
      // matchTokens consumes stars itself before it calls this function.
      break;
  }
  return false;
}

// The classic single-backtrack wildcard match: a star retries by swallowing one more
// character of the name each time what follows it fails.
bool matchTokens(const std::vector<Token>& toks, std::string_view name) {
  size_t p = 0, n = 0;
  // star is the latest star's token and star_n the end of the text it has swallowed. For "a*c" on
  // "abcc", star_n starts at 1, moves to 2 when 'b' fails and to 3 when a 'c' is left over; the
  // last 'c' then completes the match. Returning to the latest star is enough, because the parts
  // before it matched as early as possible and left the most text.
  size_t star = SIZE_MAX, star_n = 0;
  while (n < name.size()) {
    if (p < toks.size() && toks[p].kind == Token::kStar) {
      star = p++;
      star_n = n;
      continue;
    }
    Rune r = decode(name, n);
    if (p < toks.size() && matchOne(toks[p], r.cp)) {
      ++p;
      n += r.width;
      continue;
    }
    if (star == SIZE_MAX) return false;
    p = star + 1;
    // Steps over a whole character, so that n does not land in the middle of a multi-byte
    // sequence.
    star_n += decode(name, star_n).width;
    n = star_n;
  }
  while (p < toks.size() && toks[p].kind == Token::kStar) ++p;
  // The name is used up here; a remaining token other than a star still needs a character, so the
  // match fails.
  return p == toks.size();
}

// ASCII only: the texts compared with are ASCII, and the C library's tolower would depend on
// the process locale.
std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isDir(const std::string& path) {
  return statFollow(path).dir;
}

}  // namespace

bool onPath(std::string_view name) {
  return pathx::LookPath(name).err.ok();
}

bool exists(const std::string& path) {
  return statFollow(path).ok;
}

bool matchName(std::string_view pattern, std::string_view name) {
  auto toks = compile(pattern);
  return toks && matchTokens(*toks, name);
}

std::vector<std::string> glob(const std::string& pattern) {
  std::vector<std::string> matches;
  size_t meta = pattern.find_first_of("*?[");
  if (meta == std::string::npos) {
    if (entryExists(pattern)) matches.push_back(pattern);
    return matches;
  }
  // The part before the first pattern element is a plain directory; a root ("/", "C:\\")
  // keeps its separator, or it would name the working directory.
  size_t slash = meta;
  while (slash > 0 && !isSep(pattern[slash - 1])) --slash;
  // A relative pattern starts at the working directory. The "." does not show in the results, as
  // pathx::Join drops it: "Pack*" gives "Packages".
  std::string base = ".";
  if (slash > 0) {
    // For "/tmp/a*", meta is 6 and slash 5, giving the base "/tmp" and the remainder "a*".
    base = pattern.substr(0, slash - 1);
    if (base.empty() || base.ends_with(':')) base = pattern.substr(0, slash);
  }
  std::vector<std::string> elems;
  std::string_view rest = std::string_view(pattern).substr(slash);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !isSep(rest[end])) ++end;
    // Empty elements are dropped, so doubled or trailing separators make no difference to the
    // match.
    if (end > 0) elems.emplace_back(rest.substr(0, end));
    rest = end == rest.size() ? std::string_view() : rest.substr(end + 1);
  }
  std::vector<std::optional<std::vector<Token>>> compiled;
  for (const std::string& e : elems) {
    // Literal elements get an empty placeholder to keep compiled and elems aligned by index.
    compiled.push_back(hasMeta(e) ? compile(e) : std::vector<Token>{});
    if (hasMeta(e) && !compiled.back()) return {};  // malformed: no match at all
  }

  matches.push_back(base);
  for (size_t k = 0; k < elems.size(); ++k) {
    std::vector<std::string> next;
    for (const std::string& dir : matches) {
      // A wildcard level may also have matched plain files, and the base itself is unchecked until
      // now; neither can be descended into unless it is a directory.
      if (!isDir(dir)) continue;
      for (const std::string& name : listDir(dir)) {
        // Literal elements are compared with the listed names too, so letter case counts even on a
        // file system that ignores it.
        bool ok = hasMeta(elems[k]) ? matchTokens(*compiled[k], name) : name == elems[k];
        if (ok) next.push_back(pathx::Join({dir, name}));
      }
    }
    matches = std::move(next);
  }
  return matches;
}

std::string newestMatch(const std::string& pattern) {
  std::string best;
  int64_t bestTime = 0;
  for (const std::string& m : glob(pattern)) {
    FileInfo info = statFollow(m);
    if (!info.ok) continue;
    // The empty test admits the first readable match whatever its time; the strict comparison
    // keeps the earlier one on a tie.
    if (best.empty() || info.mtime > bestTime) {
      best = m;
      bestTime = info.mtime;
    }
  }
  return best;
}

std::string firstGUI(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    // The launcher test works on text alone and comes first, so an existing launcher is passed
    // over as well.
    if (c.empty() || isCLIShim(c)) continue;
    FileInfo info = statFollow(c);
    if (!info.ok) continue;
    if (!info.dir) return c;
    if (lowerASCII(c).ends_with(".app")) return c;
  }
  return "";
}

bool isCLIShim(std::string_view text) {
  std::string t = lowerASCII(text);
  // The text is now lower case with forward slashes, so entries in both lists below must be
  // written that way to match.
  std::replace(t.begin(), t.end(), '\\', '/');
  if (t.empty()) return false;
  for (std::string_view part : {"/winget/links/", "/.local/bin/", "/npm/claude", "/npm/codex",
                                "/npm/grok", "claude-cli://"}) {
    if (t.find(part) != std::string::npos) return true;
  }
  // The leading slash demands a directory in front and a complete file name: "/x/code.cmd" counts,
  // "code.cmd" and "/x/vscode.cmd" do not.
  for (std::string_view end :
       {"/claude.cmd", "/cursor.cmd", "/code.cmd", "/codex.cmd", "/grok.cmd"}) {
    if (t.ends_with(end)) return true;
  }
  return false;
}

}  // namespace quorvex::agents
