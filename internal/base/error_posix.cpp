#include <string.h>

#include "internal/base/error.h"

namespace quorvex {

Error SysError(int errnum, std::string_view context) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* msg = strerror_r(errnum, buf, sizeof buf);
  Error cause(msg, errnum);
  if (context.empty()) return cause;
  return Error::Wrap(context, cause);
}

}  // namespace quorvex
