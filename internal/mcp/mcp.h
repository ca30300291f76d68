// The MCP configuration files of Cursor, VS Code and Claude Desktop.
//
// Each upsert reads one JSON file, puts the wizard's server entry under the key "quorvex" in
// the file's servers object and writes the file back; every other member is kept as data
// (re-sorted and re-indented). VS Code reads its file as JSONC: one with comments or trailing
// commas is not rewritten but edited in place (edit.h), every byte outside the entry kept.
// Cursor and Claude Desktop files must be strict JSON. The entry starts the server package through
// npx, so the application runs the server on demand. Running an upsert twice gives the same bytes
// as running it once.
//
// Errors, for people: the read error unchanged ("open PATH: ..."), "PATH: <parser message>"
// for content that is not a JSON object (the file is then left untouched), or the error of
// creating the directories or writing the file. A failed write leaves the old content.
// Safe from any thread; nothing guards against another program writing the same file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

// The npm package every entry starts.
inline constexpr std::string_view kPackage = "@quorvex/mcp-server";

// The arguments after npx in every entry: "-y", kPackage.
std::vector<std::string> ServerArgs();

// Home with ".cursor" and "mcp.json".
std::string CursorPath();
// The roaming directory (config::RoamingDir) with "Code", "User" and "mcp.json".
std::string VSCodePath();

// Entry {"command": "npx", "args": ["-y", kPackage]} under "mcpServers".
Error UpsertCursor(const std::string& path);
// Under "servers" with "type": "stdio", except in a file that has "mcpServers" and no
// "servers": then under "mcpServers", without "type".
Error UpsertVSCode(const std::string& path);
// Entry {"command": command, "args": args} under "mcpServers".
//
// `seed`, when given, is the file that `path` stands in for: an app package reads the user's
// roaming file through until its own copy at `path` exists, and that copy then hides it. So
// a `path` that does not exist yet starts from seed's content (which is not changed), rather
// than from nothing; a seed that cannot be read or parsed fails the write as `path` would.
Error UpsertClaudeDesktop(const std::string& path, const std::string& command,
                          const std::vector<std::string>& args, const std::string& seed = {});
// The Windows form of the Claude Desktop entry: "cmd" with "/c", npx, "-y", kPackage.
Error UpsertClaudeDesktop(const std::string& path, const std::string& npx);

}  // namespace quorvex::mcp
