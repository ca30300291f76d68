/*
 * Builds and walks chains of immutable, reference-counted Rep nodes, where a null rep_ means
 * success. Wrapping makes a new node that points at the cause's node, so copies and wrappers share
 * the tail of the chain. Lookups follow the cause pointers inward from the outermost node, and a
 * table turns Win32 codes into the errno values those lookups compare.
 */
#include "internal/base/error.h"

#include <errno.h>

namespace quorvex {

Error::Error(std::string text, int sys)
    : rep_(std::make_shared<const Rep>(Rep{std::move(text), nullptr, sys})) {}

Error Error::Wrap(std::string_view context, const Error& cause) {
  if (cause.ok()) return Error();
  std::string text(context);
  text += ": ";
  text += cause.text();
  return WithCause(std::move(text), cause);
}

Error Error::WithCause(std::string text, const Error& cause) {
  // The new link has number 0, so sys() on a wrapped error gives 0 and the number below is reached
  // through Is() or Root(). Unlike Wrap, this gives an error even when the cause holds none.
  return Error(std::make_shared<const Rep>(Rep{std::move(text), cause.rep_, 0}));
}

const std::string& Error::text() const {
  // Callers get a reference, so the empty text has to outlive the call.
  static const std::string empty;
  return rep_ ? rep_->text : empty;
}

Error Error::Cause() const {
  return rep_ ? Error(rep_->cause) : Error();
}

int Error::sys() const {
  return rep_ ? rep_->sys : 0;
}

// Is(0) matches any link without a number, such as one made by Wrap, so it does not test for
// success.
bool Error::Is(int sys_code) const {
  for (const Rep* r = rep_.get(); r != nullptr; r = r->cause.get()) {
    if (r->sys == sys_code) return true;
  }
  return false;
}

Error Error::Root() const {
  if (!rep_) return Error();
  std::shared_ptr<const Rep> r = rep_;
  while (r->cause) r = r->cause;
  return Error(r);
}

int ErrnoFromWin32(unsigned long code) {
  // The numbers are those of winerror.h, written out so that the rule builds everywhere.
  struct Row {
    unsigned long win32;
    int err;
  };
  static constexpr Row kRows[] = {
      {2, ENOENT},          // ERROR_FILE_NOT_FOUND
      {3, ENOENT},          // ERROR_PATH_NOT_FOUND
      {4, EMFILE},          // ERROR_TOO_MANY_OPEN_FILES
      {5, EACCES},          // ERROR_ACCESS_DENIED
      {6, EBADF},           // ERROR_INVALID_HANDLE
      {8, ENOMEM},          // ERROR_NOT_ENOUGH_MEMORY
      {14, ENOMEM},         // ERROR_OUTOFMEMORY
      {15, ENOENT},         // ERROR_INVALID_DRIVE
      {17, EXDEV},          // ERROR_NOT_SAME_DEVICE
      {19, EROFS},          // ERROR_WRITE_PROTECT
      {32, EACCES},         // ERROR_SHARING_VIOLATION
      {33, EACCES},         // ERROR_LOCK_VIOLATION
      {39, ENOSPC},         // ERROR_HANDLE_DISK_FULL
      {53, ENOENT},         // ERROR_BAD_NETPATH
      {67, ENOENT},         // ERROR_BAD_NET_NAME
      {80, EEXIST},         // ERROR_FILE_EXISTS
      {87, EINVAL},         // ERROR_INVALID_PARAMETER
      {109, EPIPE},         // ERROR_BROKEN_PIPE
      {112, ENOSPC},        // ERROR_DISK_FULL
      {123, ENOENT},        // ERROR_INVALID_NAME
      {145, ENOTEMPTY},     // ERROR_DIR_NOT_EMPTY
      {183, EEXIST},        // ERROR_ALREADY_EXISTS
      {193, ENOEXEC},       // ERROR_BAD_EXE_FORMAT
      {206, ENAMETOOLONG},  // ERROR_FILENAME_EXCED_RANGE
      {232, EPIPE},         // ERROR_NO_DATA
      {267, ENOTDIR},       // ERROR_DIRECTORY
      {1314, EPERM},        // ERROR_PRIVILEGE_NOT_HELD
  };
  // The first matching row wins: 32 gives EACCES, while 1 is not listed and falls through to EIO.
  for (const Row& r : kRows) {
    if (r.win32 == code) return r.err;
  }
  return EIO;
}

}  // namespace quorvex
