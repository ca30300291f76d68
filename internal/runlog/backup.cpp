#include "internal/runlog/backup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "internal/runlog/runlog.h"
#include "internal/runlog/runlog_internal.h"

namespace quorvex::runlog {
namespace {

namespace fs = std::filesystem;

// A plain pointer, not a std::string: in the Windows build a thread_local object's destructor
// runs after the thread's thread_local storage has been freed (the emulated TLS frees it
// first), and so wrote to freed memory as a thread that had set it ended.
thread_local const ForApp* innermost = nullptr;

struct State {
  std::mutex mu;
  std::string folder;  // the log's folder; "" while no run is on
  std::string stamp;   // the run's start time
  std::string dir;     // this run's backup folder, once made
  std::set<std::string> seen;
  std::vector<Backup> done;
};

State& state() {
  static State* s = new State;  // never destroyed: threads may still write at exit
  return *s;
}

// A run's folder: "YYYYMMDD-HHMMSS", maybe with "-N".
bool runFolder(const fs::directory_entry& e) {
  std::error_code ec;
  if (!e.is_directory(ec)) return false;
  const std::string n = fromU8(e.path().filename());
  if (n.size() < 15 || n[8] != '-') return false;
  for (size_t i = 0; i < n.size(); ++i) {
    if (i == 8 || (i == 15 && n[i] == '-' && n.size() > 16)) continue;
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  }
  return true;
}

void prune(const fs::path& root) {
  std::error_code ec;
  for (const fs::path& p : pastKeep(root, runFolder)) fs::remove_all(p, ec);
}

// A folder only its owner may enter. An existing one is made so too.
Error ownerOnlyDir(const fs::path& p, bool& created) {
  std::error_code ec;
  created = fs::create_directory(p, ec);
  if (ec) return Error("mkdir " + fromU8(p) + ": " + ec.message());
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return Error("chmod " + fromU8(p) + ": " + ec.message());
  return Error();
}

// This run's folder, made at its first copy: "-2", "-3", ... when another run of the same
// second has one.
Error runDir(State& s) {
  if (!s.dir.empty()) return Error();
  const fs::path root = u8(s.folder) / "backups";
  bool created = false;
  if (Error err = ownerOnlyDir(root, created)) return err;
  for (int n = 1; n <= 100; ++n) {
    const fs::path p = root / u8(s.stamp + (n == 1 ? "" : "-" + std::to_string(n)));
    if (Error err = ownerOnlyDir(p, created)) return err;
    if (!created) continue;
    s.dir = fromU8(p);
    prune(root);
    return Error();
  }
  return Error("no free folder name in " + fromU8(root));
}

// "<app>-<file name>", with "-2", "-3", ... before the extension when taken in this run.
std::string copyName(const State& s, const std::string& app, const std::string& path) {
  const fs::path file = u8(path).filename();
  const std::string stem = (app.empty() ? "" : app + "-") + fromU8(file.stem());
  const std::string ext = fromU8(file.extension());
  for (int n = 1;; ++n) {
    const std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ext;
    const std::string p = fromU8(u8(s.dir) / u8(name));
    const bool taken =
        std::any_of(s.done.begin(), s.done.end(), [&](const Backup& b) { return b.copy == p; });
    std::error_code ec;
    if (!taken && !fs::exists(u8(p), ec)) return p;
  }
}

}  // namespace

ForApp::ForApp(std::string app) : app_(std::move(app)), prev_(innermost) {
  innermost = this;
}

ForApp::~ForApp() {
  innermost = prev_;
}

const std::string& ForApp::Current() {
  static const std::string none;
  return innermost ? innermost->app_ : none;
}

void startBackups(const std::string& folder, const std::string& stamp) {
  State& s = state();
  std::lock_guard lock(s.mu);
  s.folder = folder;
  s.stamp = stamp;
  s.dir.clear();
  s.seen.clear();
  s.done.clear();
}

Error BeforeChange(const std::string& path, bool existed, std::string_view content) {
  State& s = state();
  std::string line;
  {
    std::lock_guard lock(s.mu);
    if (s.folder.empty() || s.seen.contains(path)) return Error();
    if (!existed) return Error();  // Created records it once it is there
    if (Error err = runDir(s)) return Error::Wrap("no backup of " + path, err);
    const std::string& app = ForApp::Current();
    const std::string copy = copyName(s, app, path);
    auto [file, err] = LogFile::Open(copy, true);
    if (!err && !file->Write(content)) err = Error("write " + copy + ": the system refused it");
    if (err) {
      file.reset();
      std::error_code ec;
      fs::remove(u8(copy), ec);
      return Error::Wrap("no backup of " + path, err);
    }
    s.seen.insert(path);
    s.done.push_back({path, app, copy});
    line = "backup: " + path + "\n" + (app.empty() ? "" : "for " + app + ", ") +
           std::to_string(content.size()) + " bytes saved as " + copy;
  }
  // Outside the lock: the log's own lock is taken before this one when a run starts.
  Line(line);
  return Error();
}

void Created(const std::string& path) {
  State& s = state();
  {
    std::lock_guard lock(s.mu);
    if (s.folder.empty() || s.seen.contains(path)) return;
    s.seen.insert(path);
    s.done.push_back({path, ForApp::Current(), ""});
  }
  const std::string& app = ForApp::Current();
  Line("created: " + path + (app.empty() ? "" : " for " + app) + ", no backup");
}

std::vector<Backup> Backups() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return s.done;
}

std::vector<std::string> BackupLines() {
  std::vector<std::string> out;
  for (const Backup& b : Backups()) {
    out.push_back(b.copy.empty() ? b.file + ": created (no backup)"
                                 : "Backup of " + b.file + ": " + b.copy);
  }
  return out;
}

}  // namespace quorvex::runlog
