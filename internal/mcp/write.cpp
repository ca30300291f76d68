#include "internal/mcp/write.h"

#include <filesystem>
#include <system_error>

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

Result<bool> DeleteConfig(const std::string& path) {
  const FileContent before = readWhole(path);
  if (before.missing) return {false, Error()};
  if (before.err) return {false, before.err};
  if (Error err = runlog::BeforeChange(path, true, before.data)) return {false, err};
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  const Error err = ec ? Error("delete " + path + ": " + ec.message()) : Error();
  runlog::Line("delete: " + path + (err ? ": " + err.text() : ""));
  return {!err, err};
}

}  // namespace quorvex::mcp
