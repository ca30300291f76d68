// The platform side of the run log: the default folder, the file and the clock.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace quorvex::runlog {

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
