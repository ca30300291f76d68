// The one way a configuration file changes: every change of a run goes through WriteConfig,
// so each file gets its backup before its first change and its line in the log.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/mcp/file.h"

namespace quorvex::mcp {

// Gives the file at `path`, whose content was read just before as `before` (readWhole),
// the content `data`. The same bytes as before: nothing is written, copied or changed, and
// the result is false. Otherwise the old bytes are backed up (runlog/backup.h; a backup that
// cannot be made leaves the file as it is and is the error), the file is replaced
// (replaceFile) and the log names the file with its sizes; true when it was written.
Result<bool> WriteConfig(const std::string& path, const FileContent& before, std::string_view data);

// Deletes a file of our own after its backup (a missing file is nothing to do); the log
// names it. True when it was deleted.
Result<bool> DeleteConfig(const std::string& path);

}  // namespace quorvex::mcp
