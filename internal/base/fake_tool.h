// Fake command-line tools for tests, written from one description on every platform: a
// /bin/sh script on POSIX; on Windows a copy of the compiled fake tool (qx-fake-tool.exe,
// built next to the test binaries) driven by a side file, or a .cmd script that passes its
// arguments on to such a copy, as npm, npx, claude and codex are .cmd scripts there.
//
// Each call of a fake appends one line to its log (when it has one): the tool's name and
// each argument, separated by tabs. Then the first answer whose conditions hold is given:
// its actions run, its output is written, it exits with its code (or hands over to the
// program it runs). No answer holding: it
// exits 0 without output.
//
//   testutil::FakeTool npm;
//   npm.log = machine.log();
//   npm.answers.push_back(testutil::FakeAnswer::When(1, "root").Out("C:\\npm\n"));
//   npm.answers.push_back(testutil::FakeAnswer().Out("npm ERR! EACCES").Code(243));
//   npm.cmd = true;
//   testutil::WriteFakeTool(machine.bin(), "npm", npm);
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::testutil {

// How long a fake waits for the file of FakeAnswer::wait_for before it goes on regardless.
inline constexpr std::chrono::seconds kFakeWait{60};

struct FakeAnswer;

struct FakeTool {
  std::string log;                  // file the calls are appended to; "" = none
  std::vector<FakeAnswer> answers;  // the first that applies is given
  bool cmd = false;                 // on Windows a .cmd script in front of the program
};

// A fake that a call creates (a package manager "installing" a program). The folder may
// start with {N}, which stands for the call's argument N (1-based); it is created as needed.
struct FakeInstall {
  std::string dir;
  std::string name;
  FakeTool tool;
};

struct FakeAnswer {
  // Conditions, all of which must hold: argument N (1-based) equals the word; some argument
  // contains the text.
  std::vector<std::pair<int, std::string>> arg_is;
  std::vector<std::string> any_arg_has;
  // Actions, in this order.
  // Waits until this file exists, at most kFakeWait: a test holds the caller on one of its
  // steps (a screen stays up for its screenshot) and lets it go on by creating the file.
  std::string wait_for;
  std::vector<FakeInstall> installs;
  std::string pid_file;        // the fake's own process id, written whole (rename into place)
  std::string child_pid_file;  // starts a child that waits ~10 minutes, and writes its id here
  std::vector<std::pair<int, std::string>> prints;  // {1 = stdout | 2 = stderr, text}, in order
  // Runs this program with the call's arguments on the fake's own stdin, stdout and stderr,
  // and exits with its exit code (as a script's exec would): a fake that hands over to
  // another program.
  std::string run;
  bool hang = false;  // waits ~10 minutes before exiting
  int code = 0;

  static FakeAnswer When(int n, std::string word) { return FakeAnswer().Arg(n, std::move(word)); }
  FakeAnswer& Arg(int n, std::string word) {
    arg_is.emplace_back(n, std::move(word));
    return *this;
  }
  FakeAnswer& Has(std::string text) {
    any_arg_has.push_back(std::move(text));
    return *this;
  }
  FakeAnswer& Out(std::string text) {
    prints.emplace_back(1, std::move(text));
    return *this;
  }
  FakeAnswer& Err(std::string text) {
    prints.emplace_back(2, std::move(text));
    return *this;
  }
  FakeAnswer& Code(int c) {
    code = c;
    return *this;
  }
  FakeAnswer& WaitFor(std::string file) {
    wait_for = std::move(file);
    return *this;
  }
  FakeAnswer& Run(std::string program) {
    run = std::move(program);
    return *this;
  }
  FakeAnswer& Install(std::string dir, std::string name, FakeTool tool) {
    installs.push_back({std::move(dir), std::move(name), std::move(tool)});
    return *this;
  }
};

// A fake that logs to `log` (if not empty), prints `out` and exits with `code`.
FakeTool Answering(const std::string& log, std::string out = {}, int code = 0);

// Writes the fake as dir/name (name.exe, or name.cmd for a .cmd fake, on Windows), replacing
// one written before. Returns the path a program look-up finds.
std::string WriteFakeTool(const std::string& dir, const std::string& name, const FakeTool& tool);

// The side file's text for a fake, and back; plain functions so that the format is tested
// on every platform. Parse returns false for text it cannot read.
std::string SerializeFake(const std::string& name, const FakeTool& tool);
bool ParseFake(const std::string& text, std::string* name, FakeTool* tool);

}  // namespace quorvex::testutil
