/*
 * Builds the fake desktop from files on the machine: an xdg-open tool that logs what it is given,
 * and handler entries. Opened() gives the log line a test expects for a target.
 */
#include <filesystem>

#include "internal/agents/desktop_fixture.h"
#include "internal/base/fake_tool.h"

namespace quorvex::agents {

// Empty, and rep_ stays null: the state here is files. The type must still be complete where the
// destructor is defined, because unique_ptr deletes it there.
struct FakeOpener::Rep {};

FakeOpener::FakeOpener(testutil::FakeMachine& machine) : machine_(machine) {
  machine_.FakeDesktop();
  // xdg-open records and succeeds, except for shell: locations, which exist only on Windows.
  testutil::FakeTool open = testutil::Answering(machine_.log());
  // Placed ahead of the answers already there, so that a shell: target ends with code 4 and not
  // with the general success.
  open.answers.insert(open.answers.begin(), testutil::FakeAnswer().Has("shell:").Code(4));
  testutil::WriteFakeTool(machine_.bin(), "xdg-open", open);
}

FakeOpener::~FakeOpener() = default;

void FakeOpener::Handler(const std::string& scheme, const std::string& exec) {
  // One handler takes two files: handlers/SCHEME names the desktop file, and the desktop file of
  // that name holds the command.
  testutil::WriteFile(machine_.Join("handlers/" + scheme), scheme + ".desktop\n");
  testutil::WriteFile(machine_.Join("share/applications/" + scheme + ".desktop"),
                      "[Desktop Entry]\nType=Application\nExec=" + exec + "\n");
}

std::string FakeOpener::Opened(const std::string& target) const {
  return "xdg-open\t" + target;
}

bool FakeOpener::ShellLocationsOpen() const {
  return false;
}

std::string FakeOpener::Program(const std::string& path, const std::string& log) const {
  std::filesystem::path p(path);
  std::string name = p.filename().string();
  testutil::WriteFakeTool(p.parent_path().string(), name, testutil::Answering(log));
  return name;
}

}  // namespace quorvex::agents
