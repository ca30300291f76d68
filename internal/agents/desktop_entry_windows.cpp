#include <windows.h>

#include "internal/agents/desktop_entry.h"
#include "internal/base/utf.h"
#include "internal/mcp/mcp.h"

namespace quorvex::agents {
namespace {

// cmd /c keeps the quotes around "PATH" only when none of these stands between them; it
// then strips the first and the last quote of the line and the path breaks at its first
// blank. Unquoted (a path without blanks), they end or redirect the command.
bool cmdKeepsWhole(std::string_view path) {
  return path.find_first_of("&<>()@^|") == std::string_view::npos;
}

// The 8.3 form of the path's folder with the file's own name after it (npx.cmd is already a
// short name and keeps its spelling); "" when the system gives none.
std::string shortForm(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return "";
  const std::wstring dir = Widen(path.substr(0, sep + 1));
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetShortPathNameW(dir.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n);
  }
  std::string out = Narrow(buf);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  return out + path.substr(sep + 1);
}

}  // namespace

ServerCommand claudeDesktopEntry(const std::string& npx) {
  std::string path = npx;
  std::string warning;
  if (!cmdKeepsWhole(npx)) {
    if (std::string s = shortForm(npx); !s.empty() && cmdKeepsWhole(s)) {
      path = s;
    } else {
      warning =
          "the path of npx holds a character cmd misreads (&<>()@^|) and has no short form "
          "without one: Claude Desktop may not start the server";
    }
  }
  return {"cmd", {"/c", path, "-y", std::string(mcp::kPackage)}, warning};
}

}  // namespace quorvex::agents
