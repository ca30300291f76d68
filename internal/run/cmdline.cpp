#include "internal/run/cmdline.h"

#include <algorithm>

namespace quorvex::run {
namespace {

// The argument as an error shows it: in quotes, with line breaks and NULs written out so
// the message stays on one line.
std::string shown(std::string_view arg) {
  std::string out = "\"";
  for (char c : arg) {
    switch (c) {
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
  return out + "\"";
}

Error refused(std::string_view arg, std::string_view why) {
  return Error("argument " + shown(arg) + " " + std::string(why));
}

// Characters cmd.exe treats as nothing but text, unquoted, both on its own line and when a
// script passes %* on. Everything else (blanks, quotes, % ! ^ & | < > ( ) , ; = and the
// controls) makes the argument go in quotes. Bytes of multi-byte UTF-8 are plain text.
bool plainForCmd(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_./:\\@+#$*?~").find(c) != std::string_view::npos;
}

// Why cmd.exe cannot pass the text on whole, or "" when it can.
std::string_view batchProblem(std::string_view s) {
  if (s.find('\0') != std::string_view::npos) return "holds a NUL character";
  if (s.find_first_of("\r\n") != std::string_view::npos) return "holds a line break";
  if (s.find('"') != std::string_view::npos) return "holds a double quote";
  return {};
}

// Appends text that is inside quotes on cmd's line. Each % is followed by %cd:~,%, an empty
// substring of the current directory: cmd's single expansion pass then finds no %NAME% to
// expand (it keeps a % that starts no variable), and the empty part leaves the text as it
// was. Nothing else is special to cmd inside quotes once /v:off keeps ! literal.
void appendQuotedForCmd(std::string& line, std::string_view s) {
  for (char c : s) {
    line += c;
    if (c == '%') line += "%cd:~,%";
  }
}

}  // namespace

std::string quoteArg(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(arg);
  }
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only in front of a quote: there each stands for half of what the
    // parser reads, and one more escapes the quote itself.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

Result<std::string> commandLine(std::string_view program, const std::vector<std::string>& args) {
  // The program is read up to the next quote, without backslash escapes, and a path cannot
  // hold a quote: plain quotes are enough.
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) {
      return {{}, refused(arg, "holds a NUL character, which no command line can carry")};
    }
    line += ' ';
    line += quoteArg(arg);
  }
  return {std::move(line), Error()};
}

bool isBatchFile(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".cmd" || ext == ".bat";
}

Result<std::string> batchCommandLine(std::string_view cmd_exe, std::string_view script,
                                     const std::vector<std::string>& args) {
  if (std::string_view why = batchProblem(script); !why.empty()) {
    return {{}, Error("batch file " + shown(script) + " " + std::string(why))};
  }
  std::string line = "\"" + std::string(cmd_exe) + "\" /d /e:on /v:off /s /c \"\"";
  appendQuotedForCmd(line, script);
  line += '"';
  for (const std::string& arg : args) {
    if (std::string_view why = batchProblem(arg); !why.empty()) {
      return {{},
              refused(arg, std::string(why) + ", which cmd.exe cannot pass on to " +
                               std::string(script) + " unchanged")};
    }
    line += ' ';
    // A trailing backslash is quoted too, so that a script quoting "%~1" itself cannot end
    // up with an escaped closing quote.
    const bool plain =
        !arg.empty() && arg.back() != '\\' && std::all_of(arg.begin(), arg.end(), plainForCmd);
    if (plain) {
      line += arg;
      continue;
    }
    line += '"';
    appendQuotedForCmd(line, arg);
    // No quote inside the argument: only the backslashes before the closing one matter.
    const size_t last = arg.find_last_not_of('\\');
    line.append(arg.size() - (last == std::string::npos ? 0 : last + 1), '\\');
    line += '"';
  }
  line += '"';
  return {std::move(line), Error()};
}

std::string environmentBlock(const std::vector<std::string>& env) {
  std::vector<std::string_view> entries;
  for (const std::string& e : env) {
    if (e.find('\0') == std::string::npos) entries.push_back(e);
  }
  // Names compare by their upper-case form; a name ends at the first '=' after its first
  // character (entries such as "=C:=C:\dir" keep a leading '=').
  const auto name = [](std::string_view e) { return e.substr(0, e.find('=', 1)); };
  const auto upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](std::string_view a, std::string_view b) {
    const std::string_view na = name(a), nb = name(b);
    return std::lexicographical_compare(
        na.begin(), na.end(), nb.begin(), nb.end(), [&](char x, char y) {
          return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
        });
  });
  std::string block;
  for (std::string_view e : entries) {
    block += e;
    block += '\0';
  }
  if (entries.empty()) block += '\0';
  block += '\0';
  return block;
}

}  // namespace quorvex::run
