// The file-system questions of detection, per platform: what a path is (links followed or
// not) and which names a directory holds.
//
// Nothing here fails loudly: an unreadable path simply has no information and an unreadable
// directory no names, which detection treats as "not there". Safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::agents {

struct FileInfo {
  bool ok = false;   // the information could be read
  bool dir = false;  // a directory
  // The last modification in the platform's own ticks: only ever compared, never shown.
  int64_t mtime = 0;
};

// The information of what the path names, links followed to their end.
FileInfo statFollow(const std::string& path);
// Whether the directory entry itself exists; a final link counts even when it leads nowhere.
bool entryExists(const std::string& path);
// The names in a directory ("." and ".." left out), sorted by their UTF-8 bytes; empty when
// the directory cannot be read.
std::vector<std::string> listDir(const std::string& dir);

}  // namespace quorvex::agents
