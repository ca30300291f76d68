#include "internal/mcp/write.h"

#include "internal/runlog/backup.h"
#include "internal/runlog/runlog.h"

namespace quorvex::mcp {

Result<bool> WriteConfig(const std::string& path, const FileContent& before,
                         std::string_view data) {
  if (before.err) return {false, before.err};
  if (!before.missing && before.data == data) {
    runlog::Line("unchanged: " + path);
    return {false, Error()};
  }
  if (Error err = runlog::BeforeChange(path, !before.missing, before.data)) {
    runlog::FileWritten(path, !before.missing, before.data.size(), data.size(), err);
    return {false, err};
  }
  Error written = replaceFile(path, data);
  runlog::FileWritten(path, !before.missing, before.data.size(), data.size(), written);
  if (written) return {false, written};
  if (before.missing) runlog::Created(path);
  return {true, Error()};
}

}  // namespace quorvex::mcp
