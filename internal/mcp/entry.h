// What a configuration file holds of the wizard's server entry, and taking it out again.
//
// The state compares the file with what the matching upsert (mcp.h) would make of it, so
// "current" means exactly that installing again would not change the file: the entry is
// the one we would write now. Reading never writes and never logs.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

enum class EntryState {
  kAbsent,   // no file, or no "quorvex" member in its servers object
  kCurrent,  // the entry we would write
  kStale,    // a "quorvex" member that is not what we would write (an old npx path, ...)
};

// JSONC is read as well. A file that cannot be read or parsed is an error ("PATH: ...").
Result<EntryState> CursorState(const std::string& path);
Result<EntryState> VSCodeState(const std::string& path);
Result<EntryState> ClaudeDesktopState(const std::string& path, const std::string& command,
                                      const std::vector<std::string>& args);

// Takes the "quorvex" member out of the file's servers objects ("mcpServers" and "servers")
// with the format-preserving editor (edit.h): every other byte stays, and the write goes
// through WriteConfig (backup first). A missing file or one without the member is left
// alone. JSON and JSONC are read alike. True when the file was written.
Result<bool> RemoveEntry(const std::string& path);

}  // namespace quorvex::mcp
