// Quorvex Setup: takes no arguments, prints nothing, and ends when its window is closed.
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/ui/window.h"

int main() {
  quorvex::ui::Run(quorvex::workflow::MakeHooks(quorvex::workflow::RealOps()));
}
