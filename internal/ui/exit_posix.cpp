#include <unistd.h>

#include "internal/base/tempfiles.h"
#include "internal/ui/exit.h"

namespace quorvex::ui {

void osExit(int code) {
  tempfiles::RemoveAll();
  _exit(code);
}

}  // namespace quorvex::ui
