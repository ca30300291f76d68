/*
 * Defines the runner's functions without ever creating a process. Calls that would start, wait for
 * or open something return a "not implemented" error, yes/no questions answer false, and the kill
 * calls do nothing. Cmd still works as a plain holder of settings: Command fills it in and
 * InNewGroup changes its flags, but it never counts as started and its pid stays 0.
 */
#include <errno.h>

#include "internal/run/run.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {

// Has to be a complete type before the defaulted destructor and moves below, which may destroy one
// through Cmd's owning pointer.
struct Proc {};

Cmd::Cmd() = default;
Cmd::~Cmd() = default;
Cmd::Cmd(Cmd&&) noexcept = default;
Cmd& Cmd::operator=(Cmd&&) noexcept = default;
Error Cmd::Start() {
  return Error("not implemented", ENOSYS);
}
Error Cmd::Wait() {
  return Error("not implemented", ENOSYS);
}
bool Cmd::started() const {
  return false;
}
int Cmd::pid() const {
  return 0;
}

Cmd Command(std::string_view program, std::vector<std::string> args) {
  Cmd c;
  c.program = std::string(program);
  c.args = std::move(args);
  return c;
}
Error Run(std::string_view, std::vector<std::string>) {
  return Error("not implemented");
}
Result<std::string> Output(std::string_view, std::vector<std::string>) {
  return {{}, Error("not implemented")};
}
bool AlreadyPresent(const Error&) {
  return false;
}
// Ors the bit in, so flags the caller set earlier survive.
void InNewGroup(Cmd& cmd) {
  cmd.flags |= kCreateNewProcessGroup;
}
void KillTree(Cmd&) {}
Error StartVisible(std::string_view, std::vector<std::string>) {
  return Error("not implemented");
}
Error OpenPath(std::string_view) {
  return Error("not implemented");
}
Handler ProtocolCommand(std::string_view) {
  return {};
}
std::string clip(std::string_view o) {
  return std::string(o);
}
bool shellOpenTarget(std::string_view) {
  return false;
}
std::string system32(std::string_view n) {
  return std::string(n);
}
Error startDetached(std::string_view, std::vector<std::string>) {
  return Error("not implemented");
}
bool schemeRegistered(std::string_view) {
  return false;
}
Error shellExecute(std::string_view) {
  return Error("not implemented");
}
Error startShellLocation(std::string_view) {
  return Error("not implemented");
}
Error startURL(std::string_view) {
  return Error("not implemented");
}
void killTree(Cmd&) {}
std::string exitStatusText(uint32_t code) {
  return "exit status " + std::to_string(code);
}

}  // namespace quorvex::run
