// Claude Code's and Codex's own tools, from npm, set up and take out the plug-in as the
// installer drives them, offline: their git clones of the agent kit are served from a local
// repository through git's url.<base>.insteadOf. The tools are installed once into the build
// folder; without npm, git or the registry the test skips, saying why.
#include <gtest/gtest.h>

#include <filesystem>

#include "internal/agents/actions.h"
#include "internal/agents/plugins.h"
#include "internal/agents/state.h"
#include "internal/base/testutil.h"
#include "internal/claude/claude.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::agents {
namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

// The versions whose output plugin_outputs.h holds.
constexpr const char* kClaudePackage = "@anthropic-ai/claude-code@2.1.358";
constexpr const char* kCodexPackage = "@openai/codex@0.177.4";

void Repo(const std::string& dir) {
  WriteFile(dir + "/.claude-plugin/marketplace.json",
            R"({"name": "quorvex", "owner": {"name": "Quorvex"}, "plugins": [{"name": )"
            R"("quorvex-mcp", "source": "./plugins/quorvex-mcp", "description": "Quorvex"}]})");
  const std::string manifest = R"({"name": "quorvex-mcp", "version": "1.0.0"})";
  WriteFile(dir + "/plugins/quorvex-mcp/.claude-plugin/plugin.json", manifest);
  WriteFile(dir + "/plugins/quorvex-mcp/.codex-plugin/plugin.json", manifest);
  WriteFile(
      dir + "/plugins/quorvex-mcp/.mcp.json",
      R"({"mcpServers": {"quorvex": {"command": "npx", "args": ["-y", "@quorvex/mcp-server"]}}})");
}

TEST(RealPluginTools, InstallThenRemove) {
  const Result<std::string> npm = pathx::LookPath("npm");
  const Result<std::string> git = pathx::LookPath("git");
  if (npm.err || git.err) GTEST_SKIP() << "needs npm and git on PATH";
  const std::string prefix = QX_REAL_TOOLS_DIR "/prefix";
  if (!fs::exists(prefix + "/bin/claude") || !fs::exists(prefix + "/bin/codex")) {
    const Error err = run::Run(npm.value, {"install", "-g", "--prefix", prefix, "--no-audit",
                                           "--no-fund", kClaudePackage, kCodexPackage});
    if (err) GTEST_SKIP() << "the tools could not be installed from npm: " << err.text();
  }
  // Codex refuses a home inside the system temp folder: the build folder holds it.
  const std::string root = QX_REAL_TOOLS_DIR "/run";
  fs::remove_all(root);
  const std::string home = root + "/home", repo = root + "/repo";
  Repo(repo);
  for (const std::vector<std::string>& a :
       {std::vector<std::string>{"-C", repo, "init", "-q", "-b", "main"},
        {"-C", repo, "add", "-A"},
        {"-C", repo, "-c", "user.email=t@t", "-c", "user.name=t", "commit", "-qm", "kit"}}) {
    ASSERT_TRUE(run::Run(git.value, a).ok());
  }
  WriteFile(home + "/.gitconfig", "[url \"" + repo +
                                      "\"]\n\tinsteadOf = "
                                      "https://github.com/quorvex/quorvex-agent-kit.git\n");
  testutil::ScopedEnv env;
  env.Set("HOME", home);
  env.Set("CODEX_HOME", home + "/.codex");
  env.Set("LOCALAPPDATA", root + "/local");
  env.Set("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
  env.Set("PATH", prefix + "/bin:" + fs::path(npm.value).parent_path().string() + ":" +
                      fs::path(git.value).parent_path().string() + ":/usr/bin:/bin");
  fs::create_directories(home + "/.codex");
  const Progress ignore = [](const std::string&) {};

  ASSERT_EQ(claudeStatus().link, Link::kNotConnected) << claudeStatus().err.text();
  ASSERT_EQ(codexStatus().link, Link::kNotConnected) << codexStatus().err.text();
  ASSERT_TRUE(claude::Install(ignore).ok());
  ASSERT_TRUE(installCodex(ignore).ok());
  AppState st = claudeStatus();
  EXPECT_EQ(st.link, Link::kConnected) << st.err.text();
  st = codexStatus();
  EXPECT_EQ(st.link, Link::kConnected) << st.err.text();
  EXPECT_NE(ReadFile(home + "/.claude/settings.json").find("quorvex-mcp@quorvex"),
            std::string::npos);
  EXPECT_NE(ReadFile(home + "/.codex/config.toml").find("[plugins.\"quorvex-mcp@quorvex\"]"),
            std::string::npos);

  ASSERT_TRUE(removeClaude(ignore).ok());
  ASSERT_TRUE(removeCodex(ignore).ok());
  EXPECT_EQ(claudeStatus().link, Link::kNotConnected);
  EXPECT_EQ(codexStatus().link, Link::kNotConnected);
  // What the tools keep says so too.
  EXPECT_EQ(ReadFile(home + "/.claude/settings.json").find("quorvex"), std::string::npos)
      << ReadFile(home + "/.claude/settings.json");
  EXPECT_EQ(ReadFile(home + "/.codex/config.toml").find("quorvex"), std::string::npos)
      << ReadFile(home + "/.codex/config.toml");
  // A second removal has nothing to do.
  EXPECT_TRUE(removeClaude(ignore).ok());
  EXPECT_TRUE(removeCodex(ignore).ok());
  fs::remove_all(root);
}

}  // namespace
}  // namespace quorvex::agents
