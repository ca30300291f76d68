/*
 * Exercises the Windows side of the package on real files: program look-up, file status, path
 * comparison and the refresh of PATH. A fixture makes a temporary tree, each test writes files
 * into it and sets PATH and PATHEXT, and the result is compared as a full path. Environment
 * variables and the working directory belong to the whole process, so the tests must not run
 * concurrently in one process. Tests that depend on symbolic links skip themselves where none can
 * be made.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/pathx/pathx.h"

namespace quorvex::pathx {
namespace {

using testutil::MakeDirs;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteFile;

// Runs the test body with the working directory in dir, then puts it back.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    old_.assign(buf, n);
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failure is only
    // recorded here.
    EXPECT_TRUE(SetCurrentDirectoryW(Widen(dir).c_str()));
  }
  ~ScopedCwd() { SetCurrentDirectoryW(old_.c_str()); }

 private:
  std::wstring old_;
};

class LookPathTest : public ::testing::Test {
 protected:
  // Must stay ahead of a_ and b_, whose initialisers call its Join; members are initialised in the
  // order they are declared.
  TempDir dir_;
  ScopedEnv env_;
  // A folder name outside ASCII, as in a profile such as C:\Users\Zoë Ωmega.
  std::string a_ = dir_.Join("Zo\xC3\xAB \xCE\xA9mega"), b_ = dir_.Join("b");
  void SetUp() override {
    MakeDirs(a_);
    MakeDirs(b_);
    // With no PATHEXT the default order applies: .com, .exe, .bat, .cmd. Tests that need another
    // order set their own.
    env_.Unset("PATHEXT");
  }
};

TEST_F(LookPathTest, FirstRegularFileInPathOrderWithPathExt) {
  WriteFile(a_ + "\\npm", "#!/bin/sh\n");  // npm's shell script is no Windows program
  MakeDirs(a_ + "\\tool.exe");             // nor is a directory
  WriteFile(a_ + "\\tool.bat", "@echo off\n");
  // .com comes before .bat, yet a_'s tool.bat must win: the look-up tries all extensions in one
  // directory before it moves to the next.
  WriteFile(b_ + "\\tool.com", "x");
  WriteFile(b_ + "\\npm.cmd", "@echo off\n");
  // Both files share a directory, so only the extension order decides between them: .exe by
  // default, .cmd once PATHEXT lists it first.
  WriteFile(b_ + "\\both.cmd", "@echo off\n");
  WriteFile(b_ + "\\both.exe", "MZ");
  env_.Set("PATH", a_ + ";" + b_ + ";" + a_);

  EXPECT_EQ(LookPath("npm").value, b_ + "\\npm.cmd");
  EXPECT_EQ(LookPath("tool").value, a_ + "\\tool.bat");
  EXPECT_EQ(LookPath("both").value, b_ + "\\both.exe");
  EXPECT_EQ(LookPath("both.cmd").value, b_ + "\\both.cmd");
  EXPECT_TRUE(LookPath("npm").err.ok());

  env_.Set("PATHEXT", ".CMD;.EXE");
  EXPECT_EQ(LookPath("both").value, b_ + "\\both.cmd");
  // npm.cmd is no longer a candidate, and the bare npm file in a_ never was.
  env_.Set("PATHEXT", ".EXE");
  EXPECT_EQ(LookPath("npm").err.text(), "exec: \"npm\": executable file not found in $PATH");
}

TEST_F(LookPathTest, FoundFileKeepsItsOwnSpelling) {
  // Windows' own PATHEXT is upper case; what the look-up gives is written into
  // configurations, so it names the file as the file system does.
  WriteFile(b_ + "\\npx.cmd", "@echo off\n");
  WriteFile(b_ + "\\Claude.exe", "MZ");
  env_.Set("PATH", b_);
  env_.Set("PATHEXT", ".COM;.EXE;.BAT;.CMD");
  // The candidate is "npx.CMD", which opens npx.cmd because the file system ignores case; the name
  // returned is then read from the directory entry.
  EXPECT_EQ(LookPath("npx").value, b_ + "\\npx.cmd");
  EXPECT_EQ(LookPath("NPX.CMD").value, b_ + "\\npx.cmd");
  EXPECT_EQ(LookPath("claude").value, b_ + "\\Claude.exe");
  // Only the last element is respelled; the directory part comes back as the caller wrote it.
  EXPECT_EQ(LookPath(b_ + "\\NPX").value, b_ + "\\npx.cmd");
}

TEST_F(LookPathTest, SkippedProgramsArePassedOver) {
  WriteFile(a_ + "\\Claude.exe", "MZ");
  WriteFile(a_ + "\\claude.cmd", "@echo off\n");
  WriteFile(b_ + "\\claude.cmd", "@echo off\n");
  env_.Set("PATH", a_ + ";" + b_);
  // The filter sees the name as the file system spells it, so a lower-case suffix is enough for
  // these files.
  const auto exe = [](const std::string& p) { return p.ends_with(".exe"); };
  const auto inA = [this](const std::string& p) { return p.starts_with(a_ + "\\"); };
  EXPECT_EQ(LookPath("claude", nullptr).value, a_ + "\\Claude.exe");
  // Skipping one file does not skip its directory: a_'s claude.cmd is still tried before anything
  // in b_.
  EXPECT_EQ(LookPath("claude", exe).value, a_ + "\\claude.cmd");
  EXPECT_EQ(LookPath("claude", inA).value, b_ + "\\claude.cmd");
  EXPECT_EQ(LookPath("claude", [](const std::string&) { return true; }).err.text(),
            "exec: \"claude\": executable file not found in $PATH");
}

// A symbolic link, or false where the system makes none (no privilege, or Wine).
bool makeLink(const std::string& link, const std::string& target) {
  CreateSymbolicLinkW(Widen(link).c_str(), Widen(target).c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // This reads the link's own attributes, not its target's, so a link that leads nowhere still
  // counts as made.
  const DWORD a = GetFileAttributesW(Widen(link).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(LookPathTest, SymbolicLinksAreFollowed) {
  WriteFile(a_ + "\\real.exe", "MZ");
  MakeDirs(a_ + "\\folder");
  if (!makeLink(b_ + "\\tool.exe", a_ + "\\real.exe") ||
      !makeLink(b_ + "\\gone.exe", a_ + "\\missing.exe") ||
      !makeLink(b_ + "\\dir.exe", a_ + "\\folder")) {
    GTEST_SKIP() << "this system makes no symbolic links for us";
  }
  env_.Set("PATH", b_);
  // The path returned is the link's, not that of the file it leads to.
  EXPECT_EQ(LookPath("tool").value, b_ + "\\tool.exe");
  EXPECT_TRUE(LookPath("gone").err);
  EXPECT_TRUE(LookPath("dir").err);
  // The link itself exists, so ENOENT shows that the target was asked.
  EXPECT_EQ(StatFollow(b_ + "\\gone.exe").err, ENOENT);
}

TEST(StatFollowWindows, FilesFoldersAndNothing) {
  TempDir dir;
  WriteFile(dir.Join("f.txt"), "x");
  EXPECT_EQ(StatFollow(dir.Join("f.txt")).err, 0);
  EXPECT_FALSE(StatFollow(dir.Join("f.txt")).dir);
  // The value is a raw FILETIME count, so only its presence is checked.
  EXPECT_NE(StatFollow(dir.Join("f.txt")).mtime, 0);
  EXPECT_TRUE(StatFollow(dir.path()).dir);
  EXPECT_EQ(StatFollow(dir.Join("none")).err, ENOENT);
  EXPECT_EQ(StatFollow("").err, ENOENT);
  EXPECT_FALSE(ReadAppAlias(dir.Join("f.txt")).alias);
}

TEST(SamePathWindows, LetterCaseAndSeparatorsDoNotCount) {
  // Cleaning evens out the separators and the trailing slash, and the comparison ignores case
  // beyond ASCII: C3 AB and C3 8B are the small and capital forms of one letter.
  EXPECT_TRUE(SamePath("C:\\Users\\Zo\xC3\xAB\\AppData\\Local\\Programs\\Claude",
                       "c:/users/ZO\xC3\x8B/appdata/local/programs/claude/"));
  EXPECT_TRUE(SamePath("C:\\a\\..\\b", "C:\\B"));
  EXPECT_FALSE(SamePath("C:\\a", "C:\\a b"));
  EXPECT_FALSE(SamePath("", "C:\\a"));
}

TEST_F(LookPathTest, WorkingDirectoryNeverSuppliesAProgram) {
  WriteFile(dir_.Join("here.exe"), "MZ");
  // Destroyed before the fixture's dir_, which matters because Windows will not remove a directory
  // that is still the working directory.
  ScopedCwd cwd(dir_.path());
  // Each value holds an entry that is not absolute: empty, ".", "b\..", which leads back to
  // here.exe, a bare separator, or the drive alone, such as "C:", which means that drive's current
  // directory.
  for (const std::string& path :
       {std::string(), std::string(";"), std::string("."), std::string(".\\"), b_ + ";;" + b_,
        std::string("b\\.."), std::string("\\"), dir_.path().substr(0, 2)}) {
    env_.Set("PATH", path);
    Result<std::string> r = LookPath("here");
    EXPECT_EQ(r.value, "") << "PATH=" << path;
    EXPECT_EQ(r.err.text(), "exec: \"here\": executable file not found in $PATH");
  }
}

TEST_F(LookPathTest, NameWithDirectoryIsCheckedAsGiven) {
  WriteFile(a_ + "\\tool.exe", "MZ");
  WriteFile(a_ + "\\data.txt", "x");
  // The files are in a_, so a match cannot have come from PATH.
  env_.Set("PATH", b_);

  EXPECT_EQ(LookPath(a_ + "\\tool").value, a_ + "\\tool.exe");
  EXPECT_EQ(LookPath(a_ + "\\tool.exe").value, a_ + "\\tool.exe");
  EXPECT_EQ(LookPath(a_ + "/tool").value, a_ + "/tool.exe");
  EXPECT_EQ(LookPath(a_ + "\\nope").err.text(),
            "exec: \"" + a_ + "\\nope\": No such file or directory");
  // The file exists but has no program extension, so the look-up turns its successful check into
  // EACCES. A directory, as in the last case, gets the same error from the check itself.
  EXPECT_EQ(LookPath(a_ + "\\data.txt").err.text(),
            "exec: \"" + a_ + "\\data.txt\": Permission denied");
  EXPECT_EQ(LookPath(a_).err.text(), "exec: \"" + a_ + "\": Permission denied");
}

class RefreshTest : public ::testing::Test {
 protected:
  TempDir root_;
  ScopedEnv env_;
  std::string pf_ = root_.Join("Program Files"), pf86_ = root_.Join("Program Files (x86)"),
              roaming_ = root_.Join("roaming"), local_ = root_.Join("local"),
              home_ = root_.Join("Zo\xC3\xAB \xCE\xA9mega");
  void SetUp() override {
    // Every location points into the temporary tree, where nothing exists yet, so programs
    // installed on the machine cannot affect the results.
    env_.Set("ProgramFiles", pf_);
    env_.Set("ProgramFiles(x86)", pf86_);
    env_.Set("APPDATA", roaming_);
    env_.Set("LOCALAPPDATA", local_);
    env_.Set("USERPROFILE", home_);
    env_.Set("PATH", "C:\\windows\\system32;C:\\windows");
  }
};

TEST_F(RefreshTest, HomeIsTheUserProfile) {
  env_.Set("HOME", root_.Join("not-home"));
  EXPECT_EQ(homeDir(), home_);
  // These indexes fix positions in the list; inserting a directory ahead of them means changing
  // them here.
  EXPECT_EQ(extraDirs(homeDir())[6], home_ + "\\.local\\bin");
  EXPECT_EQ(extraDirs(homeDir())[9], local_ + "\\Programs\\Microsoft VS Code\\bin");
}

TEST_F(RefreshTest, ExistingDirectoriesGoFirstJoinedWithSemicolons) {
  MakeDirs(local_ + "\\Programs\\cursor");
  MakeDirs(home_ + "\\.local\\bin");
  MakeDirs(pf_ + "\\nodejs");
  WriteFile(pf_ + "\\Git\\cmd", "a file, not a directory");
  // Both variables now name the same folder, yet nodejs must appear in PATH only once.
  env_.Set("ProgramFiles(x86)", pf_);

  Refresh();
  // The order does not follow creation: cursor was made first but comes last of the three, all
  // ahead of the old PATH.
  EXPECT_EQ(env::Get("PATH"), pf_ + "\\nodejs;" + home_ + "\\.local\\bin;" + local_ +
                                  "\\Programs\\cursor;C:\\windows\\system32;C:\\windows");
}

TEST_F(RefreshTest, NewDirectoryMakesToolFindable) {
  // Must fail before the refresh, or the success below would prove nothing.
  EXPECT_FALSE(LookPath("quorvex-probe-tool").err.ok());
  WriteFile(pf_ + "\\nodejs\\quorvex-probe-tool.cmd", "@echo off\n");
  Refresh();
  EXPECT_EQ(LookPath("quorvex-probe-tool").value, pf_ + "\\nodejs\\quorvex-probe-tool.cmd");
}

}  // namespace
}  // namespace quorvex::pathx
