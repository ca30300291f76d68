/*
 * Checks the Windows side of the base library against the system's own API: error text and codes,
 * process start retries, the environment, and files with non-ASCII names. Several tests write
 * through the wrapper and read back through a wide-character call, or the reverse, so a mistake in
 * the UTF-8 to UTF-16 conversion cannot cancel itself out.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex {
namespace {

TEST(Win32ErrorTest, KeepsCodeAndSystemTextAndMapsErrno) {
  const Error e = Win32Error(ERROR_ALREADY_EXISTS, "create C:\\x");
  EXPECT_TRUE(e.Is(EEXIST));
  EXPECT_EQ(e.text().rfind("create C:\\x: ", 0), 0u) << e.text();
  EXPECT_NE(e.text().find(" (Win32 error 183)"), std::string::npos) << e.text();
  // The comparison string lacks only the system's message, so being longer proves that the message
  // is not empty.
  EXPECT_GT(e.text().size(), std::string("create C:\\x:  (Win32 error 183)").size()) << e.text();

  SetLastError(ERROR_ACCESS_DENIED);
  const Error denied = LastError();
  EXPECT_TRUE(denied.Is(EACCES));
  EXPECT_NE(denied.text().find("(Win32 error 5)"), std::string::npos) << denied.text();
}

// Only a start that died while being set up is tried again, and not for ever.
TEST(CreateProcessRetryingTest, RetriesOnlyTheInternalErrorThreeTimesInAll) {
  struct Case {
    DWORD error;
    int failures;
    BOOL started;
    int calls;
  };
  // Two failures succeed on the third call, while five give up after three. Another error is not
  // retried, and an immediate success needs one call.
  for (const Case& c :
       {Case{ERROR_INTERNAL_ERROR, 2, TRUE, 3}, Case{ERROR_INTERNAL_ERROR, 5, FALSE, 3},
        Case{ERROR_FILE_NOT_FOUND, 1, FALSE, 1}, Case{0, 0, TRUE, 1}}) {
    int calls = 0;
    const BOOL started = CreateProcessRetrying([&] {
      ++calls;
      // The first c.failures calls fail and later ones succeed.
      if (calls > c.failures) return TRUE;
      SetLastError(c.error);
      return FALSE;
    });
    EXPECT_EQ(started, c.started) << c.error << " " << c.failures;
    EXPECT_EQ(calls, c.calls) << c.error << " " << c.failures;
    if (!started) {
      // The caller still needs the reason, so the last-error value must survive the retries.
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

// The values live in the process environment the system keeps, which children inherit, and
// never only in the C runtime's copy.
TEST(EnvWindowsTest, ValuesAreTheSystemsAndNamesIgnoreCase) {
  testutil::ScopedEnv scoped;
  // Mixes two-byte characters with a four-byte one, which becomes a surrogate pair in UTF-16.
  const std::string value = "C:\\Users\\Zo\xC3\xAB \xCE\xA9mega;\xF0\x9F\x98\x80";
  ASSERT_TRUE(env::Set("QX_WIDE_TEST", value).ok());
  wchar_t buf[64];
  const DWORD n = GetEnvironmentVariableW(L"QX_WIDE_TEST", buf, 64);
  EXPECT_EQ(std::wstring(buf, n), Widen(value));
  EXPECT_EQ(env::Get("qx_wide_test"), value);

  // Set behind the wrapper's back and far longer than a short fixed buffer, so Get must read the
  // live value and size its storage to fit.
  SetEnvironmentVariableW(L"QX_WIDE_TEST", std::wstring(3000, L'x').c_str());
  EXPECT_EQ(env::Get("QX_WIDE_TEST"), std::string(3000, 'x'));

  scoped.Set("QX_EMPTY_TEST", "");
  // An empty variable and an unset one both read as "", so only Has can tell them apart.
  EXPECT_TRUE(env::Has("QX_EMPTY_TEST"));
  EXPECT_EQ(env::Get("QX_EMPTY_TEST"), "");
  scoped.Unset("QX_EMPTY_TEST");
  EXPECT_FALSE(env::Has("QX_EMPTY_TEST"));
  env::Unset("QX_WIDE_TEST");
}

TEST(EnvWindowsTest, BadNameIsAnError) {
  // '=' separates name from value in the environment block, so the system refuses it inside this
  // name.
  const Error e = env::Set("A=B", "x");
  EXPECT_FALSE(e.ok());
  EXPECT_NE(e.text().find("Win32 error"), std::string::npos) << e.text();
}

// npm, winget and git print in the console's code page on many machines.
TEST(DecodeToolOutputTest, BytesOutsideUtf8AreReadInTheOemCodePage) {
  const UINT cp = GetOEMCP();
  if (cp != 437 && cp != 850) GTEST_SKIP() << "OEM code page " << cp;
  // 0x82 is é and 0x81 ü in both code pages.
  EXPECT_EQ(DecodeToolOutput("caf\x82 M\x81ller\r\n"), "caf\xC3\xA9 M\xC3\xBCller\r\n");
}

TEST(TestutilWindowsTest, FilesUnderANonAsciiFolder) {
  testutil::TempDir dir;
  const std::string path = dir.Join("Zo\xC3\xAB \xCE\xA9mega/f.txt");
  // Join also turns the forward slash inside its argument into a backslash.
  EXPECT_EQ(path, dir.path() + "\\Zo\xC3\xAB \xCE\xA9mega\\f.txt");
  testutil::WriteFile(path, "x\r\ny", 0444);
  EXPECT_TRUE(testutil::Exists(path));
  // The line ending comes back unchanged, so neither writing nor reading may translate "\r\n".
  EXPECT_EQ(testutil::ReadFile(path), "x\r\ny");
  const DWORD attrs = GetFileAttributesW(Widen(path).c_str());
  ASSERT_NE(attrs, INVALID_FILE_ATTRIBUTES);
  // Windows has no POSIX mode bits; mode 0444 shows up as the read-only attribute.
  EXPECT_TRUE(attrs & FILE_ATTRIBUTE_READONLY);
}

}  // namespace
}  // namespace quorvex
