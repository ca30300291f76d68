// The side-file format of the compiled fake tool: one record per line, fields separated by
// single blanks, each field escaped so that it holds no blank, tab or line break.
#include <sstream>

#include "internal/base/fake_tool.h"

namespace quorvex::testutil {
namespace {

// Doubling the backslash keeps the escapes reversible: a blank becomes \s, while a literal \s in
// the input becomes \\s.
std::string esc(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ' ':
        out += "\\s";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out.empty() ? "\\e" : out;  // an empty field still takes its place
}

// The inverse of esc. It returns false for an unknown escape or a lone backslash at the end, and
// *out then holds what was decoded up to that point.
bool unesc(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      *out += s[i];
      continue;
    }
    // Steps onto the letter after the backslash, which the loop's own ++i then passes.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        *out += '\\';
        break;
      case 's':
        *out += ' ';
        break;
      case 't':
        *out += '\t';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case '0':
        *out += '\0';
        break;
      // Adds nothing, so a field that is just \e decodes to the empty string.
      case 'e':
        break;
      default:
        return false;
    }
  }
  return true;
}

// Reading with >> skips runs of blanks and never yields an empty field, which is why esc has to
// write \e for one.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; in >> f;) out.push_back(f);
  return out;
}

}  // namespace

// The single answer has no conditions, so it applies to any call. An empty text adds no print at
// all.
FakeTool Answering(const std::string& log, std::string out, int code) {
  FakeTool tool;
  tool.log = log;
  FakeAnswer a;
  if (!out.empty()) a.Out(std::move(out));
  a.code = code;
  tool.answers.push_back(std::move(a));
  return tool;
}

// The name and log come first; each "answer" line then opens a block that owns the records up to
// the next one. Actions left at their defaults are omitted, but the exit code is written for every
// answer. The tool's own cmd flag is not part of its text.
std::string SerializeFake(const std::string& name, const FakeTool& tool) {
  std::string s = "name " + esc(name) + "\nlog " + esc(tool.log) + "\n";
  for (const FakeAnswer& a : tool.answers) {
    s += "answer\n";
    for (const auto& [n, word] : a.arg_is) s += "arg " + std::to_string(n) + " " + esc(word) + "\n";
    for (const std::string& text : a.any_arg_has) s += "has " + esc(text) + "\n";
    if (!a.wait_for.empty()) s += "wait " + esc(a.wait_for) + "\n";
    // The installed tool's whole description is escaped into one field, so its line breaks do not
    // end the record. Each level of nesting escapes again: "a b" is a\sb in the nested text and
    // a\\sb in this one. The cmd flag travels as a separate 1 or 0, since the nested text lacks
    // it.
    for (const FakeInstall& i : a.installs) {
      s += "install " + esc(i.dir) + " " + esc(i.name) + " " + (i.tool.cmd ? "1" : "0") + " " +
           esc(SerializeFake(i.name, i.tool)) + "\n";
    }
    if (!a.pid_file.empty()) s += "pid " + esc(a.pid_file) + "\n";
    if (!a.child_pid_file.empty()) s += "child " + esc(a.child_pid_file) + "\n";
    for (const auto& [fd, text] : a.prints) s += (fd == 2 ? "err " : "out ") + esc(text) + "\n";
    if (!a.run.empty()) s += "run " + esc(a.run) + "\n";
    if (a.hang) s += "hang\n";
    s += "code " + std::to_string(a.code) + "\n";
  }
  return s;
}

// Resets *tool first, but sets *name only when a name record is read. After a false return, *tool
// may be partly filled.
bool ParseFake(const std::string& text, std::string* name, FakeTool* tool) {
  *tool = FakeTool();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = fields(line);
    if (f.empty()) continue;
    const std::string& key = f[0];
    std::string v, w;
    // The field count is part of each match, so a record with too few or too many fields matches
    // no branch and is refused further down.
    if (key == "name" && f.size() == 2) {
      if (!unesc(f[1], name)) return false;
      continue;
    }
    if (key == "log" && f.size() == 2) {
      if (!unesc(f[1], &tool->log)) return false;
      continue;
    }
    if (key == "answer" && f.size() == 1) {
      tool->answers.emplace_back();
      continue;
    }
    // Every record other than name, log and answer belongs to the latest answer, so one that comes
    // before the first answer is refused.
    if (tool->answers.empty()) return false;
    FakeAnswer& a = tool->answers.back();
    // Decoding is part of the condition: a bad escape makes this branch fail, no other branch
    // matches the key, and the last else returns false.
    if (key == "arg" && f.size() == 3 && unesc(f[2], &v)) {
      a.arg_is.emplace_back(std::stoi(f[1]), v);
    } else if (key == "has" && f.size() == 2 && unesc(f[1], &v)) {
      a.any_arg_has.push_back(v);
    } else if (key == "wait" && f.size() == 2 && unesc(f[1], &v)) {
      a.wait_for = v;
    } else if (key == "install" && f.size() == 5 && unesc(f[1], &v) && unesc(f[2], &w)) {
      // The nested text is unescaped once and parsed by the same function. Its name record is read
      // but dropped, as the install record has its own name field.
      std::string nested, nested_name;
      FakeInstall i{v, w, {}};
      if (!unesc(f[4], &nested) || !ParseFake(nested, &nested_name, &i.tool)) return false;
      // Set after the nested parse, which resets the whole tool and would clear the flag.
      i.tool.cmd = f[3] == "1";
      a.installs.push_back(std::move(i));
    } else if (key == "pid" && f.size() == 2 && unesc(f[1], &v)) {
      a.pid_file = v;
    } else if (key == "child" && f.size() == 2 && unesc(f[1], &v)) {
      a.child_pid_file = v;
    } else if ((key == "out" || key == "err") && f.size() == 2 && unesc(f[1], &v)) {
      a.prints.emplace_back(key == "err" ? 2 : 1, v);
    } else if (key == "run" && f.size() == 2 && unesc(f[1], &v)) {
      a.run = v;
    } else if (key == "hang" && f.size() == 1) {
      a.hang = true;
    } else if (key == "code" && f.size() == 2) {
      a.code = std::stoi(f[1]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace quorvex::testutil
