// Error: the one failure value of the project.
//
// An empty Error means "no error". A non-empty one carries a text meant for people and,
// optionally, the Error it wraps (its cause) and the system error number it came from, so
// callers can inspect what kind of failure lies underneath without parsing text.
// Errors are cheap to copy (shared, immutable) and safe to pass between threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvex {

class Error {
 public:
  Error() = default;  // no error
  // A leaf error with the given text. An empty text still counts as an error.
  explicit Error(std::string text, int sys = 0);

  // "context: cause". The cause stays reachable through Cause(); wrapping no error gives no
  // error, so call sites can wrap unconditionally.
  static Error Wrap(std::string_view context, const Error& cause);
  // Like Wrap, with the text laid out by the caller (for formats such as "%s %s: %w\n%s").
  static Error WithCause(std::string text, const Error& cause);

  bool ok() const { return rep_ == nullptr; }
  explicit operator bool() const { return rep_ != nullptr; }  // true when there IS an error

  const std::string& text() const;  // "" for no error
  Error Cause() const;              // the wrapped error, or no error
  int sys() const;                  // errno (or platform code) of this link, 0 if none
  // Searches this error and its causes for a system error number.
  bool Is(int sys_code) const;
  // The innermost error of the chain (this one when it wraps nothing).
  Error Root() const;

 private:
  struct Rep {
    std::string text;
    std::shared_ptr<const Rep> cause;
    int sys = 0;
  };
  explicit Error(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
  std::shared_ptr<const Rep> rep_;
};

// An errno value as an Error: "context: <strerror text>" (or just the strerror text when the
// context is empty). The number stays inspectable through Error::sys()/Is().
Error SysError(int errnum, std::string_view context = {});

// The errno value that shared code tests for a Win32 error code: ERROR_FILE_EXISTS and
// ERROR_ALREADY_EXISTS give EEXIST, ERROR_ACCESS_DENIED (and sharing or lock violations)
// EACCES, ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND ENOENT, and so on; a code with no
// closer match gives EIO. Plain code, so the rule is the same and tested on every platform.
// Windows code builds its errors with Win32Error (internal/base/win32.h), which uses it.
int ErrnoFromWin32(unsigned long code);

// A value together with the error that may have prevented it.
template <typename T>
struct Result {
  T value{};
  Error err;
};

}  // namespace quorvex
