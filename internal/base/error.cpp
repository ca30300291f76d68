#include "internal/base/error.h"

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
  return Error(std::make_shared<const Rep>(Rep{std::move(text), cause.rep_, 0}));
}

const std::string& Error::text() const {
  static const std::string empty;
  return rep_ ? rep_->text : empty;
}

Error Error::Cause() const {
  return rep_ ? Error(rep_->cause) : Error();
}

int Error::sys() const {
  return rep_ ? rep_->sys : 0;
}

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

}  // namespace quorvex
