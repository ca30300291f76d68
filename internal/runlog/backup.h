// Backups of the files a run changes, kept beside the run's log.
//
// Before the first change of a file in a run, its bytes are copied to
// "<the log's folder>/backups/<the run's start time>/<app>-<file name>" and the log gets a
// line naming the file, the app and the copy. Backups exist only while the run has a log
// (Open starts a run, Close ends it): tests and tools that keep no log change files without
// copies. A file that did not exist has no copy; the run only remembers that it created it.
// The newest kKeep runs' folders stay, as the logs do; nothing else there is touched.
//
// The copies hold the files' bytes, tokens included: they stay in the user's own folder, the
// backups folder and each run's folder readable by the owner alone (0700) and every copy 0600
// on POSIX; on Windows the log's folder is the per-user TEMP folder. Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::runlog {

// Names the app ("cursor", "claude", ...) whose files the calling thread changes while the
// scope lives; the copies' names start with it. Scopes nest; the innermost counts.
class ForApp {
 public:
  explicit ForApp(std::string app);
  ~ForApp();
  ForApp(const ForApp&) = delete;
  ForApp& operator=(const ForApp&) = delete;

  // The innermost scope's app on this thread; "" outside any.
  static const std::string& Current();

 private:
  std::string app_;
  const ForApp* prev_;
};

// To be called before `path` changes, with its content as read just before (`existed` false
// when there is no file). The first call for a path in a run copies the bytes; later calls,
// and calls without a log, do nothing. On an error the copy could not be made (nothing of it
// is left) and the caller must leave the file as it is.
Error BeforeChange(const std::string& path, bool existed, std::string_view content);
// Records that the run created the file at `path` (which had no copy to make).
void Created(const std::string& path);

struct Backup {
  std::string file;  // the file as the caller named it
  std::string app;   // the ForApp of the change; "" outside any
  std::string copy;  // the copy's path; "" for a file the run created
};
// What the run has backed up or created so far, in order.
std::vector<Backup> Backups();
// One line per Backups() entry: "Backup of FILE: COPY" or "FILE: created (no backup)".
std::vector<std::string> BackupLines();

}  // namespace quorvex::runlog
