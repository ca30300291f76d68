#include <unistd.h>

#include "internal/ui/exit.h"

namespace quorvex::ui {

void endNow(int code) {
  _exit(code);
}

}  // namespace quorvex::ui
