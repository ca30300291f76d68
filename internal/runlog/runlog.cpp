#include "internal/runlog/runlog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "internal/base/utf.h"
#include "internal/runlog/runlog_internal.h"

namespace quorvex::runlog {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "quorvex-setup-";
constexpr std::string_view kSuffix = ".log";
constexpr std::string_view kIndent = "             ";  // under the time of day
constexpr size_t kLineCut = 300;

struct State {
  // Timed, so that the process's end can give up on a writer stuck in the file system.
  std::mutex mu;
  std::unique_ptr<LogFile> file;  // null: no log
  std::string path;
};

State& state() {
  static State* s = new State;  // never destroyed: threads may still log at exit
  return *s;
}

std::string twoDigits(int v) {
  char buf[16];  // room for any int: the compiler checks the bound
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string stamp(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + twoDigits(t.tm_mon + 1) + twoDigits(t.tm_mday) + "-" +
         twoDigits(t.tm_hour) + twoDigits(t.tm_min) + twoDigits(t.tm_sec);
}

std::string timeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::tm t = localTime(std::chrono::system_clock::to_time_t(now));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<int>(ms));
  return buf;
}

// Lines of text, each behind the time (the first) or the indent (the rest).
std::string format(std::string_view text) {
  std::string out = timeOfDay() + " ";
  for (char c : text) {
    if (c == '\r') continue;
    out += c;
    if (c == '\n') out += kIndent;
  }
  out += '\n';
  return out;
}

void write(State& s, const std::string& data) {
  // A log that fails once is dropped: the run goes on without it.
  if (s.file && !s.file->Write(data)) s.file.reset();
}

// One of our logs: a file named "quorvex-setup-…" ending in ".log".
bool ourLog(const fs::directory_entry& e) {
  std::error_code ec;
  const std::string name = fromU8(e.path().filename());
  return e.is_regular_file(ec) && name.size() > kPrefix.size() + kSuffix.size() &&
         name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// Removes the oldest of our files in dir beyond the newest kKeep.
void prune(const fs::path& dir) {
  std::error_code ec;
  for (const fs::path& p : pastKeep(dir, ourLog)) fs::remove(p, ec);
}

// A new file in dir named by the time; "-2", "-3", ... when the name is taken.
Result<std::unique_ptr<LogFile>> createIn(const std::string& dir, std::string& path) {
  std::error_code ec;
  fs::create_directories(u8(dir), ec);
  if (ec) return {nullptr, Error("mkdir " + dir + ": " + ec.message())};
  const std::string base = fromU8(
      u8(dir) / u8(std::string(kPrefix) + stamp(localTime(std::chrono::system_clock::to_time_t(
                                              std::chrono::system_clock::now())))));
  Result<std::unique_ptr<LogFile>> r;
  for (int n = 1; n <= 100; ++n) {
    path = base + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(kSuffix);
    r = LogFile::Open(path, true);
    if (!r.err.Is(EEXIST)) break;
  }
  return r;
}

std::string shown(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(arg);
  }
  return "\"" + std::string(arg) + "\"";
}

}  // namespace

std::vector<fs::path> pastKeep(const fs::path& dir, bool (*ours)(const fs::directory_entry&)) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (ours(*it)) found.push_back(it->path());
  }
  if (found.size() <= kKeep) return {};
  std::sort(found.begin(), found.end());
  found.resize(found.size() - kKeep);
  return found;
}

std::string DefaultDir() {
  return defaultDir();
}

Error Open(const std::string& file) {
  startBackups("", "");
  State& s = state();
  std::lock_guard lock(s.mu);
  s.file.reset();
  s.path.clear();
  Result<std::unique_ptr<LogFile>> r;
  std::string path = file;
  if (file.empty()) {
    const std::string dir = defaultDir();
    if (dir.empty()) return Error("no folder for the log");
    r = createIn(dir, path);
    if (!r.err) prune(u8(dir));
  } else {
    std::error_code ec;
    if (const fs::path parent = u8(file).parent_path(); !parent.empty()) {
      fs::create_directories(parent, ec);
    }
    r = LogFile::Open(file, false);
  }
  if (r.err) return r.err;
  s.file = std::move(r.value);
  s.path = path;
  const std::tm t =
      localTime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
  const fs::path folder = u8(path).parent_path();
  startBackups(folder.empty() ? "." : fromU8(folder), stamp(t));
  char date[96];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  write(s, format("Quorvex Setup " QX_VERSION " on " + platformName() + ", started " + date));
  return Error();
}

void Close() {
  startBackups("", "");
  State& s = state();
  std::lock_guard lock(s.mu);
  s.file.reset();
  s.path.clear();
}

std::string Path() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return s.file ? s.path : std::string();
}

std::string Folder() {
  const std::string path = Path();
  return path.empty() ? path : fromU8(u8(path).parent_path());
}

void Line(std::string_view text) {
  State& s = state();
  std::lock_guard lock(s.mu);
  if (s.file) write(s, format(text));
}

bool LineWithin(std::string_view text, std::chrono::milliseconds wait) {
  State& s = state();
  // A plain mutex tried in short steps rather than a timed one: the thread sanitizer does not
  // follow the clock-based lock that std::timed_mutex uses, and an exit's wait needs no finer
  // grain than a millisecond.
  const auto until = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(s.mu, std::try_to_lock);
  while (!lock.owns_lock()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.try_lock();
  }
  if (s.file) write(s, format(text));
  return true;
}

void Command(std::string_view program, const std::vector<std::string>& args, const Error& result,
             std::chrono::steady_clock::duration took, std::string_view output) {
  std::string text = "run: " + shown(program);
  for (const std::string& a : args) text += " " + shown(a);
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f s", std::chrono::duration<double>(took).count());
  // The cause alone: Run's error repeats the command line and the output.
  const Error root = result.Root();
  text += "\n" + (result ? root.text() : std::string("exit status 0")) + " after " + secs;
  for (const std::string& l : Tail(output)) text += "\n| " + l;
  Line(text);
}

void FileWritten(const std::string& path, bool existed, size_t before, size_t after,
                 const Error& result) {
  std::string text = "write: " + path + "\n";
  text += existed ? std::to_string(before) + " bytes before, " : std::string("created, ");
  if (result) {
    text += "not written: " + result.text();
  } else {
    text += std::to_string(after) + " bytes after";
  }
  Line(text);
}

std::vector<std::string> Tail(std::string_view output, size_t lines) {
  std::vector<std::string> out;
  size_t end = output.size();
  while (out.size() < lines) {
    const size_t nl = end == 0 ? std::string_view::npos : output.rfind('\n', end - 1);
    const size_t start = nl == std::string_view::npos ? 0 : nl + 1;
    std::string_view l = output.substr(start, end - start);
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) {
      l.remove_suffix(1);
    }
    if (!l.empty()) out.emplace_back(l.size() > kLineCut ? Utf8Prefix(l, kLineCut) : l);
    if (nl == std::string_view::npos) break;
    end = nl;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace quorvex::runlog
