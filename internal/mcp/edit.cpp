// The editor's two changes as text edits on the layout of the document (jsonc_syntax.h).
//
// Setting a member that exists replaces its value's bytes. A new member goes after the last
// one of its object: on a line of its own, after the rest of the last member's line (so a
// comment there stays with that member), or on the same line when the object is written on
// one line. Removing a member that stands on lines of its own takes those lines, with any
// comment at the end of them and the comma before it when it was the last member; comments on
// the lines before it stay. That makes a removal the exact inverse of the insertion.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/mcp/edit.h"
#include "internal/mcp/edit_internal.h"
#include "internal/mcp/edit_text.h"
#include "internal/mcp/json.h"

namespace quorvex::mcp {

using json = nlohmann::json;

namespace {

constexpr int kMaxRemovals = 1000;  // repeated members taken out by one removal

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isEOL(std::string_view s, size_t pos) {
  return pos < s.size() && (s[pos] == '\n' || s[pos] == '\r');
}

// The line end used by the text: that of its first line.
std::string lineEnd(std::string_view s) {
  size_t lf = s.find('\n');
  return lf != std::string_view::npos && lf > 0 && s[lf - 1] == '\r' ? "\r\n" : "\n";
}

size_t lineStart(std::string_view s, size_t pos) {
  while (pos > 0 && s[pos - 1] != '\n') --pos;
  return pos;
}

// The blanks that start the line holding `pos`.
std::string_view lineIndent(std::string_view s, size_t pos) {
  size_t start = lineStart(s, pos), end = start;
  while (end < s.size() && isBlank(s[end])) ++end;
  return s.substr(start, end - start);
}

// Whether only blanks stand between the start of its line and `pos`, on a line that is not
// the first.
bool startsLine(std::string_view s, size_t pos) {
  while (pos > 0 && isBlank(s[pos - 1])) --pos;
  return pos > 0 && s[pos - 1] == '\n';
}

// One level of indentation as the text has it: the step from an object's line to that of a
// member on a line of its own, the first such member found; two blanks when there is none.
std::string indentUnit(std::string_view s, const Syntax& syntax) {
  int tries = 0;  // a few objects tell; a huge file is not searched line by line
  for (const auto& node : syntax.nodes) {
    if (!node.object || node.members.empty()) continue;
    size_t key = node.members.front().key_start;
    if (!startsLine(s, key)) continue;
    if (++tries > 64) break;
    std::string_view inner = lineIndent(s, key), outer = lineIndent(s, node.start);
    if (inner.size() > outer.size() && inner.starts_with(outer)) {
      return std::string(inner.substr(outer.size()));
    }
  }
  return "  ";
}

// The value for `path[from...]` nested in new objects: {"b": {"c": value}}.
json nest(const KeyPath& path, size_t from, json value) {
  for (size_t i = path.size(); i > from; --i) {
    json outer = json::object();
    outer[path[i - 1]] = std::move(value);
    value = std::move(outer);
  }
  return value;
}

std::string pathName(const KeyPath& path, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += '.';
    out += quotedKey(path[i]);
  }
  return out;
}

// The last member named `key`: the one an app reads.
const Syntax::Member* findLast(const Syntax::Node& node, const std::string& key) {
  for (auto it = node.members.rbegin(); it != node.members.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

struct Planner {
  std::string_view s;
  const Syntax& syntax;
  Layout layout;
  bool minified;  // the whole document is on one line

  Planner(std::string_view text, const Syntax& syn) : s(text), syntax(syn) {
    layout.eol = lineEnd(s);
    layout.unit = indentUnit(s, syntax);
    const auto& root = syntax.nodes.front();
    std::string_view all = s.substr(root.start, root.end - root.start);
    minified = !root.members.empty() && all.find('\n') == std::string_view::npos;
  }

  // Whether a one-line object puts a blank after its colons.
  bool spaced(const Syntax::Node& node) const {
    const auto& first = (node.members.empty() ? syntax.nodes.front() : node).members;
    return !first.empty() && isBlank(s[first.front().value_start - 1]);
  }

  std::string member(const std::string& key, const json& value, std::string_view indent,
                     bool one_line, bool blank) const {
    if (one_line) return quotedKey(key) + (blank ? ": " : ":") + oneLine(value, blank);
    return quotedKey(key) + ": " + layOut(value, layout, indent);
  }

  // Whether the object ends on a later line than its last member (or its brace) does.
  bool multiLine(const Syntax::Node& node) const {
    size_t from = node.start;
    if (!node.members.empty()) {
      const auto& last = node.members.back();
      from = last.comma != kNone ? last.comma : last.value_end;
    }
    return s.substr(from, node.end - from).find('\n') != std::string_view::npos;
  }

  std::vector<TextEdit> insert(const Syntax::Node& node, const std::string& key,
                               const json& value) const {
    size_t close = node.end - 1;
    std::string_view outer = lineIndent(s, node.start);
    if (minified || (!node.members.empty() && !multiLine(node))) {
      bool blank = spaced(node);
      std::string text = member(key, value, {}, true, blank);
      if (node.members.empty()) return {{close, 0, text}};
      const auto& last = node.members.back();
      if (last.comma != kNone) return {{last.comma + 1, 0, (blank ? " " : "") + text + ","}};
      return {{last.value_end, 0, (blank ? ", " : ",") + text}};
    }
    if (node.members.empty()) {
      if (startsLine(s, close)) outer = lineIndent(s, close);
      std::string indent = std::string(outer) + layout.unit;
      std::string text = layout.eol + indent + member(key, value, indent, false, true);
      if (startsLine(s, close)) {
        size_t eol = lineStart(s, close) - 1;
        if (eol > 0 && s[eol - 1] == '\r') --eol;
        return {{eol, 0, text}};
      }
      size_t from = close;
      while (from > node.start + 1 && isBlank(s[from - 1])) --from;
      return {{from, close - from, text + layout.eol + std::string(outer)}};
    }
    const auto& last = node.members.back();
    std::string indent = startsLine(s, last.key_start) ? std::string(lineIndent(s, last.key_start))
                                                       : std::string(outer) + layout.unit;
    bool trailing = last.comma != kNone;
    std::string text = layout.eol + indent + member(key, value, indent, false, true);
    if (trailing) text += ',';
    size_t after = trailing ? last.comma + 1 : last.value_end;
    size_t end = skipTrivia(s, after, true);
    if (!isEOL(s, end)) {
      // Something more on the line (a comment over several lines): the member goes before it.
      return {{after, 0, (trailing ? "" : ",") + text}};
    }
    std::vector<TextEdit> edits;
    if (!trailing) edits.push_back({last.value_end, 0, ","});
    edits.push_back({end, 0, std::move(text)});
    return edits;
  }

  TextEdit replace(const Syntax::Node& node, const Syntax::Member& m, const json& value) const {
    std::string text = minified || !multiLine(node)
                           ? oneLine(value, spaced(node))
                           : layOut(value, layout, lineIndent(s, m.key_start));
    return {m.value_start, m.value_end - m.value_start, std::move(text)};
  }

  std::vector<TextEdit> remove(const Syntax::Node& node, size_t index) const {
    const auto& m = node.members[index];
    const Syntax::Member* prev = index > 0 ? &node.members[index - 1] : nullptr;
    bool last = index + 1 == node.members.size();
    size_t close = node.end - 1;
    size_t end = m.comma != kNone ? m.comma + 1 : m.value_end;
    // The only member, with nothing but blanks around it: the object becomes "{}".
    if (node.members.size() == 1 &&
        s.substr(node.start + 1, m.key_start - node.start - 1).find_first_not_of(" \t\r\n") ==
            std::string_view::npos &&
        s.substr(end, close - end).find_first_not_of(" \t\r\n") == std::string_view::npos) {
      return {{node.start + 1, close - node.start - 1, ""}};
    }
    size_t line_end = skipTrivia(s, m.value_end, true);
    if (m.comma == line_end) line_end = skipTrivia(s, line_end + 1, true);
    if (startsLine(s, m.key_start) && isEOL(s, line_end) &&
        (m.comma == kNone || m.comma < line_end)) {
      size_t from = lineStart(s, m.key_start) - 1;
      if (from > 0 && s[from - 1] == '\r') --from;
      std::vector<TextEdit> edits;
      if (last && m.comma == kNone && prev && prev->comma != kNone) {
        edits.push_back({prev->comma, 1, ""});
      }
      edits.push_back({from, line_end - from, ""});
      return edits;
    }
    // Within a line, or beside comments over several lines: the member goes with the white
    // space between it and the comma before it (all of it when there is nothing else there,
    // else only the blanks, so that no comment is lost or changed) and, when it was last,
    // that comma too.
    size_t from = m.key_start;
    if (prev) {
      size_t gap = prev->comma + 1;
      if (s.substr(gap, from - gap).find_first_not_of(" \t\r\n") == std::string_view::npos) {
        from = gap;
      }
      while (from > gap && isBlank(s[from - 1])) --from;
    }
    if (m.comma != kNone) {
      size_t to = m.comma + 1;
      if (!prev) {
        while (to < close && isBlank(s[to])) ++to;
      }
      return {{from, to - from, ""}};
    }
    if (prev) return {{prev->comma, 1, ""}, {from, m.value_end - from, ""}};
    return {{from, m.value_end - from, ""}};
  }
};

}  // namespace

std::string applyEdits(std::string_view text, const std::vector<TextEdit>& edits) {
  std::string out;
  size_t size = text.size();
  for (const auto& e : edits) size += e.text.size();
  out.reserve(size);
  size_t pos = 0;
  for (const auto& e : edits) {
    out.append(text, pos, e.offset - pos);
    out += e.text;
    pos = e.offset + e.length;
  }
  out.append(text, pos);
  return out;
}

Result<std::vector<TextEdit>> planSet(std::string_view text, const KeyPath& path,
                                      const json& value) {
  Syntax syntax;
  auto [doc, err] = parseDocument(text, &syntax);
  if (err) return {{}, err};
  return planSet(text, doc, syntax, path, value);
}

Result<std::vector<TextEdit>> planSet(std::string_view text, const json& doc, const Syntax& syntax,
                                      const KeyPath& path, const json& value) {
  using Edits = Result<std::vector<TextEdit>>;
  if (path.empty()) return Edits{{}, Error("no key to set")};
  if (syntax.nodes.empty()) {
    // Nothing but white space and comments: the document follows them.
    Layout layout;
    layout.eol = lineEnd(text);
    std::string out = text.empty() || isEOL(text, text.size() - 1) ? "" : layout.eol;
    out += layOut(nest(path, 0, value), layout, {});
    out += layout.eol;
    return Edits{{{text.size(), 0, std::move(out)}}, {}};
  }
  Planner plan(text, syntax);
  const json* current = &doc;
  size_t node = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const Syntax::Member* m = findLast(syntax.nodes[node], path[i]);
    if (!m) {
      return Edits{plan.insert(syntax.nodes[node], path[i], nest(path, i + 1, value)), {}};
    }
    current = &(*current)[path[i]];
    if (i + 1 == path.size()) {
      if (*current == value) return Edits{{}, {}};
      return Edits{{plan.replace(syntax.nodes[node], *m, value)}, {}};
    }
    if (!current->is_object()) {
      return Edits{{},
                   Error(pathName(path, i + 1) + " is " + kindOf(*current) + ", not an object")};
    }
    node = m->node;
  }
  return Edits{{}, {}};
}

Result<std::vector<TextEdit>> planRemove(std::string_view text, const KeyPath& path, bool* more) {
  if (more) *more = false;
  using Edits = Result<std::vector<TextEdit>>;
  Syntax syntax;
  auto [doc, err] = parseDocument(text, &syntax);
  if (err) return Edits{{}, err};
  if (syntax.nodes.empty() || path.empty()) return Edits{{}, {}};
  size_t node = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Syntax::Member* m = findLast(syntax.nodes[node], path[i]);
    if (!m || m->node == kNone || !syntax.nodes[m->node].object) return Edits{{}, {}};
    node = m->node;
  }
  const auto& parent = syntax.nodes[node];
  const Syntax::Member* m = findLast(parent, path.back());
  if (!m) return Edits{{}, {}};
  if (more) {
    for (const auto& other : parent.members) *more = *more || (&other != m && other.key == m->key);
  }
  return Edits{Planner(text, syntax).remove(parent, static_cast<size_t>(m - &parent.members[0])),
               {}};
}

Result<std::string> EditSet(std::string_view text, const KeyPath& path, const json& value) {
  std::string_view body = dropBOM(text);
  std::string_view bom = text.substr(0, text.size() - body.size());
  auto [edits, err] = planSet(body, path, value);
  if (err) return {std::string(text), err};
  if (edits.empty()) return {std::string(text), {}};
  return {std::string(bom) + applyEdits(body, edits), {}};
}

Result<std::string> EditRemove(std::string_view text, const KeyPath& path) {
  std::string_view body = dropBOM(text);
  std::string bom(text.substr(0, text.size() - body.size()));
  std::string out(body);
  // Repeated members are all taken out: an earlier one would be read once the last is gone.
  for (int i = 0; i < kMaxRemovals; ++i) {
    bool more = false;
    auto [edits, err] = planRemove(out, path, &more);
    if (err) return {std::string(text), err};
    out = applyEdits(out, edits);
    if (!more) break;
  }
  return {bom + out, {}};
}

}  // namespace quorvex::mcp
