#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/tempfiles.h"
#include "internal/base/unique_fd.h"
#include "internal/mcp/file.h"

namespace quorvex::mcp {

namespace {

// A temporary file beside the target, entered in the process's registry so that the end of
// the process removes it too; removed unless Keep() was called.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    fd.reset();
    if (!path.empty() && !kept_) ::unlink(path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates a new file named prefix + six random characters, mode 0600. The name is entered
  // before the file exists, so no moment leaves it unlisted.
  Error Create(const std::string& prefix) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix;
      for (int i = 0; i < 6; ++i) name += kChars[pick(rng)];
      if (Error err = entry_.Begin(name); err) return err;
      fd.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      int openErr = errno;
      entry_.Created();
      if (fd.valid()) {
        path = std::move(name);
        return Error();
      }
      if (openErr != EEXIST) return SysError(openErr);
    }
    return SysError(EEXIST);
  }
  void Keep() {
    kept_ = true;
    entry_.Release();
  }

  UniqueFd fd;
  std::string path;

 private:
  tempfiles::Entry entry_;  // released after the file is renamed or removed
  bool kept_ = false;
};

std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (the path itself when it is no link). A link
// to a missing file gives that missing file, which is then created.
Result<std::string> resolveLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {target, {}};
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) return {{}, SysError(errno, "readlink " + target)};
    if (static_cast<size_t>(n) >= buf.size())
      return {{}, SysError(ENAMETOOLONG, "readlink " + target)};
    std::string link(buf.data(), static_cast<size_t>(n));
    target = link.starts_with('/') ? link : dirOf(target) + "/" + link;
  }
  return {{}, SysError(ELOOP, "open " + path)};
}

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Error writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SysError(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Error();
}

}  // namespace

FileContent readWhole(const std::string& path) {
  FileContent out;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      out.missing = true;
    } else {
      out.err = SysError(errno, "open " + path);
    }
    return out;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.data.reserve(static_cast<size_t>(st.st_size));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      out.data.clear();
      out.err = SysError(errno, "read " + path);
      break;
    }
    out.data.append(buf, static_cast<size_t>(n));
  }
  return out;
}

Error makeDirs(const std::string& dir) {
  if (dir.empty() || isDir(dir)) return Error();
  for (size_t end = 1; end <= dir.size(); ++end) {
    if (end < dir.size() && dir[end] != '/') continue;
    std::string prefix = dir.substr(0, end);
    if (prefix.ends_with('/') || isDir(prefix)) continue;
    if (::mkdir(prefix.c_str(), 0755) != 0 && !(errno == EEXIST && isDir(prefix))) {
      return SysError(errno == EEXIST ? ENOTDIR : errno, "mkdir " + prefix);
    }
  }
  return Error();
}

Error replaceFile(const std::string& path, std::string_view data) {
  auto [target, err] = resolveLinks(path);
  if (err) return err;
  if (err = makeDirs(dirOf(target)); err) return err;

  mode_t mode = 0644;
  struct stat st;
  bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) return SysError(EISDIR, "open " + target);
    // Ask the system first (it knows about read-only mounts and access lists), then the
    // permission bits, which the system ignores for a privileged user: renaming over a file
    // nobody may write would quietly defeat its read-only state.
    UniqueFd probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (probe.get() < 0) return SysError(errno, "open " + target);
    if ((st.st_mode & 0222) == 0) return SysError(EACCES, "open " + target);
    mode = st.st_mode & 07777;
  }

  std::string context = "write " + target;
  TempFile tmp;
  if (err = tmp.Create(dirOf(target) + "/." + baseOf(target) + ".tmp-"); err)
    return Error::Wrap(context, err);
  if (err = writeAll(tmp.fd.get(), data); err) return Error::Wrap(context, err);
  if (existed && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    // Only a privileged user may hand the file back to its owner; others keep theirs.
    (void)!::fchown(tmp.fd.get(), st.st_uid, st.st_gid);
  }
  if (::fchmod(tmp.fd.get(), mode) != 0) return SysError(errno, context);
  if (::fsync(tmp.fd.get()) != 0) return SysError(errno, context);
  if (tmp.fd.Close() != 0) return SysError(errno, context);
  if (::rename(tmp.path.c_str(), target.c_str()) != 0) return SysError(errno, context);
  // The directory is not synced: after a crash the rename may be undone, which leaves the
  // old content, complete; the new content was on disk before the rename.
  tmp.Keep();
  return Error();
}

}  // namespace quorvex::mcp
