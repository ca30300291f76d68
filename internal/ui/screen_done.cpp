// Placeholder until the screen is drawn: takes the space it is offered and draws nothing.
#include "internal/ui/screens.h"

namespace quorvex::ui {

toolkit::Dimensions screenDone(const Theme&, Host&, toolkit::Context& ctx) {
  return {ctx.constraints.min, 0};
}

}  // namespace quorvex::ui
