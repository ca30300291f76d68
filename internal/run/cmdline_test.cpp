// Command lines for Windows, checked against small models of how the child and cmd.exe read
// them, so the rules are proven on every platform (the Windows suite runs them for real).
#include "internal/run/cmdline.h"

#include <gtest/gtest.h>

namespace quorvex::run {
namespace {

using Args = std::vector<std::string>;

// How CommandLineToArgvW and the C runtime split a command line: blanks outside quotes
// separate; 2n backslashes before a quote give n and the quote toggles quoting, 2n+1 give n
// and a literal quote; other backslashes are literal.
Args splitArgs(std::string_view line) {
  Args out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Checked after the blanks are skipped, so trailing blanks add no empty argument. A pair of
    // quotes still does, since it gets past this point and leaves arg empty.
    if (i == line.size()) return out;
    std::string arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        // The index now stands just after the run of backslashes. Three of them before a quote
        // give one backslash and a literal quote; two give one backslash and leave the quote to
        // toggle.
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            // The loop's own increment steps over the quote just taken as text.
            continue;
          }
        } else {
          arg.append(n, '\\');
        }
        // Undoes the loop's increment, so that the character after the run, perhaps a toggling
        // quote, is still read.
        --i;
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      arg += c;
    }
    out.push_back(std::move(arg));
  }
}

// What cmd.exe makes of the text after /s /c: it must keep every metacharacter inside
// quotes, and its one pass of % expansion may meet nothing but a kept % (one that starts
// no variable: "%%") and the empty %cd:~,%. Returns the text the script receives, or the
// reason the line is unsafe.
Result<std::string> cmdReads(std::string_view line) {
  constexpr std::string_view kSwitches = " /d /e:on /v:off /s /c \"";
  const size_t at = line.find(kSwitches);
  // The last character can be read because a found switch text means the line is not empty.
  if (at == std::string_view::npos || line.back() != '"') return {{}, Error("not a cmd line")};
  std::string_view body = line.substr(at + kSwitches.size());
  // With /s, cmd drops the first quote after /c and the last one on the line; the first went with
  // kSwitches.
  body.remove_suffix(1);
  bool quoted = false;
  for (char c : body) {
    if (c == '"') quoted = !quoted;
    // Runs over the whole body before any expansion, so even a % that would be kept fails when it
    // is outside quotes.
    if (!quoted && std::string_view("&|<>^()!%,;=\r\n").find(c) != std::string_view::npos) {
      return {{}, Error(std::string("unquoted ") + c)};
    }
  }
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '%') {
      out += body[i];
      continue;
    }
    const size_t end = body.find('%', i + 1);
    if (end == std::string_view::npos) return {{}, Error("lone %")};
    const std::string_view name = body.substr(i + 1, end - i - 1);
    // Only the first % is used up; the second is read again as the start of the next name. In
    // "100%%cd:~,%" the first pair gives "%", then the second % opens the empty substring, and the
    // result is "100%".
    if (name.empty()) {
      out += '%';
    } else if (name == "cd:~,") {
      i = end;
    } else {
      // Any other name would be replaced by a variable's value, so the text would not arrive as it
      // was given.
      return {{}, Error("expands %" + std::string(name) + "%")};
    }
  }
  return {std::move(out), Error()};
}

// Shared by the tests for ordinary programs and for batch files, so it must hold no double quote,
// line break or NUL: batchCommandLine refuses those and the batch test would fail.
const Args kHostile = {"plain",
                       "",
                       " ",
                       "two words",
                       "tab\there",
                       "C:\\Users\\A & B %PATH% ^!",
                       "100%",
                       "%%",
                       "%PATH",
                       "PATH%",
                       "%cd%",
                       "!PATH!",
                       "a|b<c>d",
                       "(x)",
                       "^^",
                       "x,y;z=w",
                       "trailing\\",
                       "two trailing\\\\",
                       "\\\\server\\share\\",
                       "mid\\dle",
                       "--prefix=C:\\A B",
                       "@quorvex/mcp-server",
                       "process.exit(0)",
                       "\u00fc\u65e5\u672c\U0001F389",
                       "*?~#$+"};

TEST(QuoteArgTest, EveryArgumentSplitsBackWhole) {
  Args args = kHostile;
  // Quotes with backslashes before, after and around them are added only here, since an ordinary
  // command line can carry them and a batch one cannot.
  for (const char* s : {"\"", "a\"b", "\\\"", "\\\\\"", "end\\\"", "\"\"", "q\"\\"}) {
    args.push_back(s);
  }
  Result<std::string> line = commandLine("C:\\Program Files\\nodejs\\node.exe", args);
  ASSERT_TRUE(line.err.ok());
  // The program comes back as the first argument, which also checks that the blank in its path did
  // not split it.
  Args want = {"C:\\Program Files\\nodejs\\node.exe"};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(splitArgs(line.value), want) << line.value;
}

TEST(QuoteArgTest, Table) {
  // In the case with one backslash before a quote, that backslash is doubled and one more escapes
  // the quote, making three. A trailing backslash is doubled only when the argument needs quotes,
  // because only then does a quote follow it.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"C:\\dir\\", "C:\\dir\\"},  // backslashes count only in front of a quote
      {"C:\\a dir\\", "\"C:\\a dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"100%&^!", "100%&^!"},  // nothing but the child's own parser reads this line
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(quoteArg(arg), want) << arg;
}

TEST(CommandLineTest, NulIsRefusedNamingTheArgument) {
  // The length is given because a plain literal would end at the NUL and leave just "a".
  Result<std::string> line = commandLine("C:\\t.exe", {"ok", std::string("a\0b", 3)});
  EXPECT_EQ(line.err.text(),
            "argument \"a\\0b\" holds a NUL character, which no command line can carry");
}

TEST(BatchCommandLineTest, CmdReadsEveryArgumentWholeAndExpandsNothing) {
  // The script path holds a blank, &, %, ^ and ! itself, so it must be protected like the
  // arguments.
  const std::string script = "C:\\Users\\A & B %PATH% ^!\\AppData\\Roaming\\npm\\npm.cmd";
  Result<std::string> line = batchCommandLine("C:\\Windows\\System32\\cmd.exe", script, kHostile);
  ASSERT_TRUE(line.err.ok()) << line.err.text();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(line.value.rfind("\"C:\\Windows\\System32\\cmd.exe\" /d /e:on /v:off /s /c \"", 0), 0u);
  Result<std::string> read = cmdReads(line.value);
  ASSERT_TRUE(read.err.ok()) << read.err.text() << "\n" << line.value;
  Args want = {script};
  want.insert(want.end(), kHostile.begin(), kHostile.end());
  // The text passes through both readers in the order Windows applies them: cmd's expansion first,
  // then the split into arguments.
  EXPECT_EQ(splitArgs(read.value), want) << read.value;
}

TEST(BatchCommandLineTest, PlainArgumentsStayUnquoted) {
  Result<std::string> line = batchCommandLine(
      "cmd.exe", "C:\\npm\\npm.cmd",
      {"install", "-g", "--prefix", "C:\\Users\\Zo\u00eb\\.local", "@anthropic-ai/claude-code"});
  // The doubled quote after /c is cmd's outer quote followed by the script's own; the lone quote
  // at the end closes the outer pair.
  EXPECT_EQ(line.value,
            "\"cmd.exe\" /d /e:on /v:off /s /c \"\"C:\\npm\\npm.cmd\" install -g --prefix "
            "C:\\Users\\Zo\u00eb\\.local @anthropic-ai/claude-code\"");
  // A % is not plain, so "50%" goes in quotes and its % is followed by the empty substring, giving
  // "50%%cd:~,%".
  EXPECT_EQ(batchCommandLine("cmd.exe", "C:\\x\\a%b.cmd", {"50%"}).value,
            "\"cmd.exe\" /d /e:on /v:off /s /c \"\"C:\\x\\a%%cd:~,%b.cmd\" \"50%%cd:~,%\"\"");
}

TEST(BatchCommandLineTest, RefusesWhatCmdCannotPassOnWhole) {
  const std::string tail = ", which cmd.exe cannot pass on to C:\\n\\npm.cmd unchanged";
  // The double quote is shown unescaped inside the message, because only line breaks and NULs are
  // written out there.
  const std::pair<std::string, std::string> cases[] = {
      {"line\nbreak", "argument \"line\\nbreak\" holds a line break" + tail},
      {"cr\rhere", "argument \"cr\\rhere\" holds a line break" + tail},
      {std::string("nul\0", 4), "argument \"nul\\0\" holds a NUL character" + tail},
      {"say \"hi\"", "argument \"say \"hi\"\" holds a double quote" + tail},
  };
  for (const auto& [arg, want] : cases) {
    Result<std::string> line = batchCommandLine("cmd.exe", "C:\\n\\npm.cmd", {"ok", arg});
    EXPECT_EQ(line.err.text(), want);
    // The argument "ok" was already added when the second one failed, and no part of that line may
    // reach the caller.
    EXPECT_EQ(line.value, "");
  }
  // The script is checked as well, and the message calls it a batch file, not an argument.
  EXPECT_EQ(batchCommandLine("cmd.exe", "C:\\n\"\\x.cmd", {}).err.text(),
            "batch file \"C:\\n\"\\x.cmd\" holds a double quote");
}

TEST(IsBatchFileTest, Table) {
  // Only the last four characters count. ".cmd" is the shortest name that passes, "C:\x\cmd" fails
  // for lack of a dot, and a directory ending in .cmd does not matter.
  const std::pair<std::string, bool> cases[] = {
      {"C:\\npm\\npm.cmd", true},
      {"C:\\x\\RUN.BAT", true},
      {"C:\\x\\tool.Cmd", true},
      {"C:\\x\\node.exe", false},
      {"C:\\x\\cmd", false},
      {".cmd", true},
      {"cmd", false},
      {"", false},
      {"C:\\x.cmd\\y.exe", false},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(isBatchFile(path), want) << path;
}

TEST(EnvironmentBlockTest, Table) {
  using namespace std::string_literals;
  // Only the names are compared, so "path" sorts ahead of "Path2" as its prefix, whatever the
  // values hold. The entry "=C:=C:\w" is named "=C:", and '=' sorts before the letters. An empty
  // environment still needs two NULs. The s suffix keeps the NULs inside the literals.
  const std::pair<Args, std::string> cases[] = {
      {{}, "\0\0"s},
      {{"A=1"}, "A=1\0\0"s},
      {{"path=x", "ComSpec=c", "Path2=y", "=C:=C:\\w", "b=2"},
       "=C:=C:\\w\0b=2\0ComSpec=c\0path=x\0Path2=y\0\0"s},
      {{"B=2", "a=1", "A_=3"}, "a=1\0A_=3\0B=2\0\0"s},
      {{"X=ok", "BAD=a\0b"s}, "X=ok\0\0"s},
      {{"Z=\u00e9", "Y="}, "Y=\0Z=\u00e9\0\0"s},
  };
  for (const auto& [env, want] : cases) EXPECT_EQ(environmentBlock(env), want);
}

}  // namespace
}  // namespace quorvex::run
