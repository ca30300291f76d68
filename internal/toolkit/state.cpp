#include "internal/toolkit/state.h"

namespace quorvex::toolkit {

bool Clickable::Clicked() {
  if (pending_ == 0) return false;
  --pending_;
  return true;
}

bool Toggle::Update() {
  bool changed = changed_;
  changed_ = false;
  return changed;
}

}  // namespace quorvex::toolkit
