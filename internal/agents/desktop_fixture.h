// A desktop of the test's own for opening links and programs: scheme handlers that the test
// registers, an opener that records what it is asked to open, and desktop programs that
// record their start. Nothing of the real desktop is read or started.
//
// POSIX: xdg-mime and xdg-open fakes on the machine's PATH, handlers as desktop entries in a
// private data folder. Windows: HKEY_CLASSES_ROOT redirected to a key of the test's own, and
// SystemRoot naming a folder whose System32 holds fake explorer and rundll32 programs (and
// a copy of the real cmd.exe, which .cmd tools need).
#pragma once

#include <memory>
#include <string>

#include "internal/base/testutil.h"

namespace quorvex::agents {

class FakeOpener {
 public:
  // The fakes log to machine.log().
  explicit FakeOpener(testutil::FakeMachine& machine);
  ~FakeOpener();
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  // Registers exec as the open command of the scheme (and so the scheme itself).
  void Handler(const std::string& scheme, const std::string& exec);
  // The log line of a link or location handed to the opener.
  std::string Opened(const std::string& target) const;
  // Whether "shell:" locations open: on Windows through explorer; POSIX has none.
  bool ShellLocationsOpen() const;
  // A desktop program at `path` that records each start in `log`; gives the name it logs.
  std::string Program(const std::string& path, const std::string& log) const;

 private:
  struct Rep;
  testutil::FakeMachine& machine_;
  std::unique_ptr<Rep> rep_;
};

}  // namespace quorvex::agents
