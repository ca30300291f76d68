// What the log and the backups share: UTF-8 paths and the platform side (the default folder,
// the file and the clock).
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::runlog {

// A UTF-8 path as the file system's path, and back.
inline std::filesystem::path u8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

inline std::string fromU8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The entries of dir that `ours` picks, beyond the newest kKeep (runlog.h): the oldest, as
// their names sort by time.
std::vector<std::filesystem::path> pastKeep(const std::filesystem::path& dir,
                                            bool (*ours)(const std::filesystem::directory_entry&));

// Starts a run's backups (backup.h) in the log's folder, named by the start time; a folder
// "" ends them. Called with the log's lock held: it takes only its own.
void startBackups(const std::string& folder, const std::string& stamp);

// DefaultDir's platform part.
std::string defaultDir();

// The operating system, its version and the machine, in one line.
std::string platformName();

// t as local time.
std::tm localTime(std::time_t t);

// A file that every write appends to at once, never inherited by child processes, open for
// reading and deleting by others meanwhile.
class LogFile {
 public:
  // exclusive: create a new file, failing with EEXIST when one is there; otherwise append to
  // the file, creating it when missing.
  static Result<std::unique_ptr<LogFile>> Open(const std::string& path, bool exclusive);
  virtual ~LogFile() = default;
  // False when the system refused the write.
  virtual bool Write(std::string_view data) = 0;
};

}  // namespace quorvex::runlog
