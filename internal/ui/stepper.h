// The step indicator under the header: three numbered steps joined by connectors. A pure
// drawing of the current step k (1 to 4; 4 = all three done); it keeps no state and takes no
// input. Step n is done when n < k, active when n == k, pending otherwise.
#pragma once

#include <string>

#include "internal/toolkit/layout.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

toolkit::Dimensions stepper(const Theme& th, int current, toolkit::Context& ctx);
// Marker, a 9 dp gap and the one-line label, centred vertically.
toolkit::Dimensions stepItem(const Theme& th, int n, const std::string& label, int current,
                             toolkit::Context& ctx);
// A 22 dp disc: stepDone with a white check when done (done wins over active), else accent
// with a white number when active, else stepPending with the number in inkFaint.
toolkit::Dimensions stepMarker(const Theme& th, int n, bool done, bool active,
                               toolkit::Context& ctx);
// A 1.5 dp bar in `connector` across the whole maximum width (at least 1 px).
toolkit::Dimensions stepConnector(toolkit::Context& ctx);

}  // namespace quorvex::ui
