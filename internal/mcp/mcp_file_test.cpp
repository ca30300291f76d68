// The guarantees of the configuration-file writes that hold on every platform: a read-only
// file is refused, a failure loses nothing and leaves no temporary file, and paths with any
// characters work.
#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/mcp/file.h"
#include "internal/mcp/mcp.h"

namespace quorvex::mcp {
namespace {

namespace fs = std::filesystem;
using testutil::MakeDirs;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

const std::string kOld = "{\"keep\": true}\n";

fs::path P(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The names in a directory, sorted.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(P(dir), ec)) {
    std::u8string n = e.path().filename().u8string();
    out.emplace_back(n.begin(), n.end());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool writable(const std::string& path) {
  return (fs::status(P(path)).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Changes into a directory for the life of the object.
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(P(dir));
  }
  ~WorkingDir() { fs::current_path(old_); }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  fs::path old_;
};

TEST(ConfigFileTest, ReadOnlyFileIsRefusedAndKept) {
  // Refused whoever runs us (an administrator or root too): the file says nobody writes it.
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  WriteFile(path, kOld, 0444);
  Error err = UpsertCursor(path);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(EACCES)) << err.text();
  EXPECT_TRUE(err.text().starts_with("open " + path + ": ")) << err.text();
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_FALSE(writable(path));
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
}

TEST(ConfigFileTest, DirectoryInTheWayIsTheReadError) {
  TempDir dir;
  std::string path = dir.Join("mcp.json");
  MakeDirs(dir.Join("mcp.json/inner"));
  Error err = UpsertVSCode(path);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(EISDIR)) << err.text();
  EXPECT_EQ(err.text(), "read " + path + ": Is a directory");
  EXPECT_EQ(names(path), std::vector<std::string>{"inner"});
}

TEST(ConfigFileTest, FileInPlaceOfAParentDirectory) {
  TempDir dir;
  WriteFile(dir.Join("a"), "x");
  Error err = UpsertCursor(dir.Join("a/b/mcp.json"));
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(ENOTDIR)) << err.text();
  // Creating the directories reports the element in the way.
  err = replaceFile(dir.Join("a/b/mcp.json"), "{}\n");
  ASSERT_TRUE(err);
  EXPECT_TRUE(err.Is(ENOTDIR)) << err.text();
  EXPECT_TRUE(err.text().starts_with("mkdir " + dir.Join("a") + ": ")) << err.text();
  EXPECT_EQ(ReadFile(dir.Join("a")), "x");
}

TEST(ConfigFileTest, MissingDirectoriesAreCreated) {
  TempDir dir;
  std::string path = dir.Join("x/y/z/mcp.json");
  ASSERT_FALSE(UpsertCursor(path));
  EXPECT_TRUE(writable(path));
  EXPECT_EQ(names(dir.Join("x/y/z")), std::vector<std::string>{"mcp.json"});
  EXPECT_NE(ReadFile(path).find("@quorvex/mcp-server"), std::string::npos);
}

TEST(ConfigFileTest, ProfilePathsWithAnyCharacters) {
  for (const char* user :
       {"Zo\xc3\xab \xce\xa9mega", "A & B %PATH% ^!", "\xe6\x97\xa5\xe6\x9c\xac"}) {
    TempDir dir;
    std::string path = dir.Join(std::string(user) + "/.cursor/mcp.json");
    WriteFile(path, kOld);
    ASSERT_FALSE(UpsertCursor(path)) << user;
    EXPECT_NE(ReadFile(path).find("\"keep\": true"), std::string::npos) << user;
    EXPECT_NE(ReadFile(path).find("@quorvex/mcp-server"), std::string::npos) << user;
    EXPECT_EQ(names(dir.Join(std::string(user) + "/.cursor")),
              std::vector<std::string>{"mcp.json"});
  }
}

TEST(ConfigFileTest, BareFileNameInTheWorkingDirectory) {
  // What a relative home gives: the file is named without any folder. The second write
  // replaces an existing file, the first creates one.
  TempDir dir;
  WorkingDir in(dir.path());
  ASSERT_FALSE(UpsertCursor("mcp.json"));
  ASSERT_FALSE(UpsertVSCode("mcp.json"));
  std::string text = ReadFile(dir.Join("mcp.json"));
  EXPECT_NE(text.find("\"mcpServers\""), std::string::npos);
  EXPECT_EQ(text.find("\"servers\""), std::string::npos);  // the file had mcpServers only
  EXPECT_EQ(names(dir.path()), std::vector<std::string>{"mcp.json"});
}

TEST(ConfigFileTest, ReadWhole) {
  TempDir dir;
  FileContent missing = readWhole(dir.Join("nope"));
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.err);
  FileContent below = readWhole(dir.Join("nope/deeper"));
  EXPECT_TRUE(below.missing);
  EXPECT_FALSE(below.err);
  std::string big(300000, 'x');
  WriteFile(dir.Join("big"), big);
  FileContent got = readWhole(dir.Join("big"));
  EXPECT_FALSE(got.missing);
  EXPECT_EQ(got.data, big);
}

}  // namespace
}  // namespace quorvex::mcp
