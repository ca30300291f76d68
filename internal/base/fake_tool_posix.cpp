// Fakes as /bin/sh scripts. Only absolute paths of system programs are used, so a test may
// leave nothing but the fakes' folder on PATH.
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"

namespace quorvex::testutil {
namespace {

// Declared ahead because the two builders call each other: script makes a branch from answerBody
// for each answer, and answerBody embeds the whole script of each tool it installs, so fakes can
// nest.
std::string script(const std::string& name, const FakeTool& tool);

// The folder of an install: "{N}rest" is argument N followed by rest.
std::string dirWord(const std::string& dir) {
  // The argument is expanded when the fake runs, while the rest stays literal: "{4}/bin" becomes
  // "${4}"'/bin'. Text without a closing brace is quoted whole as an ordinary path.
  if (dir.size() > 2 && dir[0] == '{') {
    const size_t close = dir.find('}');
    if (close != std::string::npos) {
      return "\"${" + dir.substr(1, close - 1) + "}\"" + ShellQuote(dir.substr(close + 1));
    }
  }
  return ShellQuote(dir);
}

std::string answerBody(const FakeAnswer& a) {
  std::string s;
  if (!a.wait_for.empty()) {
    // The wait is bounded: one round per 50 ms of kFakeWait, so 10 s would give 200 rounds. When
    // they run out, the answer goes on as if the file had appeared.
    const auto ticks = std::chrono::milliseconds(kFakeWait).count() / 50;
    s += "i=0; while [ ! -e " + ShellQuote(a.wait_for) + " ] && [ $i -lt " + std::to_string(ticks) +
         " ]; do /bin/sleep 0.05; i=$((i+1)); done\n";
  }
  for (const FakeInstall& i : a.installs) {
    const std::string dir = dirWord(i.dir);
    const std::string file = dir + "/" + ShellQuote(i.name);
    s += "/bin/mkdir -p " + dir + "\nprintf '%s' " + ShellQuote(script(i.name, i.tool)) + " > " +
         file + "\n/bin/chmod +x " + file + "\n";
  }
  // Written under a .tmp name and then moved, so a test polling for the file never reads it half
  // written. The pid stays right after a later exec, which keeps the process.
  if (!a.pid_file.empty()) {
    const std::string f = ShellQuote(a.pid_file);
    s += "echo $$ > " + f + ".tmp; /bin/mv " + f + ".tmp " + f + "\n";
  }
  if (!a.child_pid_file.empty()) {
    const std::string f = ShellQuote(a.child_pid_file);
    s += "/bin/sleep 600 &\necho $! > " + f + ".tmp; /bin/mv " + f + ".tmp " + f + "\n";
  }
  for (const auto& [fd, text] : a.prints) {
    s += "printf '%s' " + ShellQuote(text) + (fd == 2 ? " >&2\n" : "\n");
  }
  // A successful exec replaces the shell, so hang and code matter only when run is empty.
  if (!a.run.empty()) s += "exec " + ShellQuote(a.run) + " \"$@\"\n";
  if (a.hang) s += "/bin/sleep 600\n";
  return s + "exit " + std::to_string(a.code) + "\n";
}

std::string script(const std::string& name, const FakeTool& tool) {
  std::string s = "#!/bin/sh\n";
  if (!tool.log.empty()) s += RecordCall(name, tool.log);
  s += "qx_has() { t=$1; shift; for a in \"$@\"; do case $a in *\"$t\"*) return 0;; esac; done; "
       "return 1; }\n";
  for (const FakeAnswer& a : tool.answers) {
    std::string cond = "true";
    // The count test tells a missing argument from an empty one: for {3, ""} and two arguments,
    // "${3}" alone would also expand to nothing and match.
    for (const auto& [n, word] : a.arg_is) {
      cond += " && [ $# -ge " + std::to_string(n) + " ] && [ \"${" + std::to_string(n) +
              "}\" = " + ShellQuote(word) + " ]";
    }
    for (const std::string& text : a.any_arg_has)
      cond += " && qx_has " + ShellQuote(text) + " \"$@\"";
    // Each body ends in exit, so the first matching answer wins and their order matters.
    s += "if " + cond + "; then\n" + answerBody(a) + "fi\n";
  }
  return s + "exit 0\n";
}

}  // namespace

std::string WriteFakeTool(const std::string& dir, const std::string& name, const FakeTool& tool) {
  const std::string path = dir + "/" + name;
  WriteFile(path, script(name, tool), 0755);
  return path;
}

}  // namespace quorvex::testutil
