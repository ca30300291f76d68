// Where the agent applications live, and the file tests detection is made of.
//
// Detection only looks: nothing here starts a program (apart from search-path look-ups),
// reads a configuration file or changes anything, and nothing fails: an unreadable path, an
// unset variable or a failed look-up simply gives "no". Environment variables are read
// afresh at every call (LOCALAPPDATA, APPDATA, ProgramFiles, the home directory and, through
// the look-up, PATH); an unset one joins as an empty element, giving a relative path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/agents/agents.h"

namespace quorvex::agents {

// Whether the program search (pathx::LookPath) finds the name.
bool onPath(std::string_view name);
// Whether the path is non-empty and its file information can be read, links followed.
bool exists(const std::string& path);

// Wildcard matching. Only path elements containing '*', '?' or '[' are patterns ('*' any
// run of characters, '?' one character, "[a-z]" / "[^a-z]" classes, and '\' escaping the
// next character where it is not the path separator, i.e. not on Windows; '/' separates
// elements everywhere); each is matched against the names in its directory, letter case
// significant, names taken in byte order, and the matches of all directories are
// concatenated in order.
// A path without wildcards matches itself when it exists (a final link is not followed).
// A malformed pattern, an unreadable directory or any other I/O error gives no match.
std::vector<std::string> glob(const std::string& pattern);
// One pattern element against one name; false for a malformed pattern.
bool matchName(std::string_view pattern, std::string_view name);
// The match with the newest modification time (the earlier match on a tie); matches whose
// file information cannot be read are skipped. "" when there is none.
std::string newestMatch(const std::string& pattern);

// The first candidate that is a desktop program: not empty, not a command-line launcher
// (isCLIShim), readable, and either not a directory or a directory whose path ends in
// ".app" in any letter case. "" when none qualifies.
std::string firstGUI(const std::vector<std::string>& candidates);
// Whether a path or a whole command line names a command-line launcher (winget links,
// ~/.local/bin, npm shims, *.cmd wrappers, the claude-cli: scheme) rather than a desktop
// program. Backslashes count as slashes; letter case does not count.
bool isCLIShim(std::string_view text);

// Candidate paths of each application's desktop program, in order of preference.
std::vector<std::string> cursorGUI();
std::vector<std::string> vscodeGUI();
std::vector<std::string> claudeGUI();

// Whether the Claude / Codex desktop app package is installed (false without LOCALAPPDATA).
bool claudeAppx();
bool codexAppInstalled();
// A Codex command-line tool outside the search path: the newest one the ChatGPT app brought
// along, the one in its Programs folder, or npm's codex.cmd in the roaming directory; "".
std::string codexFallback();

// Whether each application is installed: the first of its tests that passes says yes.
bool detectCursor();
bool detectCodex();
bool detectClaude();
bool detectVSCode();

}  // namespace quorvex::agents
