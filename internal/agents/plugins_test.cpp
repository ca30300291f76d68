// The Claude Code and Codex plug-in's state and removal, against what the real tools print
// (plugin_outputs.h).
#include "internal/agents/plugins.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/agents/detect_fixture.h"
#include "internal/agents/plugin_outputs.h"
#include "internal/agents/state.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"

namespace quorvex::agents {
namespace {

namespace cap = captured;
using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadLines;
using Lines = std::vector<std::string>;

TEST(PluginState, FromTheListCommandsOfBothTools) {
  struct Case {
    std::string what;
    PluginTool tool;
    std::string_view marketplaces, plugins;
    Link want;
    bool enabled;
  } cases[] = {
      {"claude: nothing", PluginTool::kClaude, cap::kClaudeMarketplacesNone,
       cap::kClaudePluginsNone, Link::kNotConnected, false},
      {"claude: the marketplace alone", PluginTool::kClaude, cap::kClaudeMarketplacesOurs,
       cap::kClaudePluginsNone, Link::kRepair, false},
      {"claude: installed", PluginTool::kClaude, cap::kClaudeMarketplacesOurs,
       cap::kClaudePluginsConnected, Link::kConnected, true},
      {"claude: disabled", PluginTool::kClaude, cap::kClaudeMarketplacesOurs,
       cap::kClaudePluginsDisabled, Link::kRepair, false},
      {"claude: a plug-in without its marketplace", PluginTool::kClaude,
       cap::kClaudeMarketplacesNone, cap::kClaudePluginsConnected, Link::kRepair, true},
      {"codex: nothing", PluginTool::kCodex, cap::kCodexMarketplacesNone, cap::kCodexPluginsNone,
       Link::kNotConnected, false},
      {"codex: the marketplace alone", PluginTool::kCodex, cap::kCodexMarketplacesOurs,
       cap::kCodexPluginsNone, Link::kRepair, false},
      {"codex: installed", PluginTool::kCodex, cap::kCodexMarketplacesOurs,
       cap::kCodexPluginsConnected, Link::kConnected, true},
      {"codex: disabled", PluginTool::kCodex, cap::kCodexMarketplacesOurs,
       cap::kCodexPluginsDisabled, Link::kRepair, false},
      // Each tool's output read as the other's finds nothing of ours.
      {"claude's output as codex's", PluginTool::kCodex, cap::kClaudeMarketplacesOurs,
       cap::kClaudePluginsConnected, Link::kNotConnected, false},
  };
  for (const Case& c : cases) {
    Result<PluginState> r = parsePluginState(c.tool, c.marketplaces, c.plugins);
    ASSERT_TRUE(r.err.ok()) << c.what << ": " << r.err.text();
    EXPECT_EQ(r.value.link(), c.want) << c.what;
    EXPECT_EQ(r.value.enabled, c.enabled) << c.what;
  }
  const Result<PluginState> bad =
      parsePluginState(PluginTool::kClaude, "Error: not logged in", cap::kClaudePluginsNone);
  EXPECT_EQ(bad.err.text(), "claude plugin marketplace list --json printed no JSON list");
}

// A tool on a search path of its own whose list commands answer with the captured outputs
// and whose other commands answer as the real ones did.
class PluginTools : public ::testing::Test, public Machine {
 protected:
  std::string log() const { return root("calls.log"); }
  void Tool(const std::string& name, std::string_view marketplaces, std::string_view plugins,
            std::vector<FakeAnswer> more = {}) {
    FakeTool t = testutil::Answering(log());
    t.answers = {FakeAnswer::When(2, "marketplace").Arg(3, "list").Out(std::string(marketplaces)),
                 FakeAnswer::When(2, "list").Out(std::string(plugins))};
    t.answers.insert(t.answers.end(), more.begin(), more.end());
    t.answers.push_back(FakeAnswer());
    t.cmd = true;
    testutil::WriteFakeTool(root("bin"), name, t);
  }
  // The calls that changed something (the list commands left out).
  Lines Changes() const {
    Lines out;
    for (const std::string& l : ReadLines(log())) {
      if (l.find("\tlist\t--json") == std::string::npos) out.push_back(l);
    }
    return out;
  }
  Progress Collect() {
    return [this](const std::string& line) { progress_.push_back(line); };
  }
  Lines progress_;
};

TEST_F(PluginTools, ClaudeCodeRemovesThePluginThenTheMarketplace) {
  Tool("claude", cap::kClaudeMarketplacesOurs, cap::kClaudePluginsConnected,
       {FakeAnswer::When(2, "uninstall").Out(std::string(cap::kClaudeUninstallOK)),
        FakeAnswer::When(3, "remove").Out(std::string(cap::kClaudeMarketplaceRemoveOK))});
  AppState st = claudeStatus();
  EXPECT_EQ(st.link, Link::kConnected) << st.err.text();
  ASSERT_EQ(st.read.size(), 1u);
  EXPECT_TRUE(st.read[0].ends_with(" plugin list --json")) << st.read[0];
  ASSERT_TRUE(removeClaude(Collect()).ok());
  EXPECT_EQ(Changes(), (Lines{"claude\tplugin\tuninstall\tquorvex-mcp@quorvex\t--scope\tuser",
                              "claude\tplugin\tmarketplace\tremove\tquorvex"}));
  EXPECT_EQ(progress_,
            (Lines{"Removing the Quorvex plugin…", "Removing the Quorvex marketplace…"}));

  // Afterwards the tool lists nothing of ours: a second removal runs no remove command. The
  // real tool would fail them (kClaudeUninstallAbsent, exit status 1).
  std::filesystem::remove(FsPath(log()));
  Tool("claude", cap::kClaudeMarketplacesNone, cap::kClaudePluginsNone,
       {FakeAnswer::When(2, "uninstall").Out(std::string(cap::kClaudeUninstallAbsent)).Code(1),
        FakeAnswer::When(3, "remove")
            .Out(std::string(cap::kClaudeMarketplaceRemoveAbsent))
            .Code(1)});
  EXPECT_EQ(claudeStatus().link, Link::kNotConnected);
  EXPECT_TRUE(removeClaude(Collect()).ok());
  EXPECT_EQ(Changes(), Lines{});
}

TEST_F(PluginTools, CodexRemovesThePluginThenTheMarketplace) {
  Tool("codex", cap::kCodexMarketplacesOurs, cap::kCodexPluginsDisabled,
       {FakeAnswer::When(2, "remove").Out(std::string(cap::kCodexRemoveOK)),
        FakeAnswer::When(3, "remove").Out(std::string(cap::kCodexMarketplaceRemoveOK))});
  EXPECT_EQ(codexStatus().link, Link::kRepair);
  ASSERT_TRUE(removeCodex(Collect()).ok());
  EXPECT_EQ(Changes(), (Lines{"codex\tplugin\tremove\tquorvex-mcp@quorvex",
                              "codex\tplugin\tmarketplace\tremove\tquorvex"}));

  // A marketplace alone: only the marketplace goes. A failing command is the error.
  std::filesystem::remove(FsPath(log()));
  Tool("codex", cap::kCodexMarketplacesOurs, cap::kCodexPluginsNone,
       {FakeAnswer::When(3, "remove")
            .Err(std::string(cap::kCodexMarketplaceRemoveAbsentErr))
            .Code(1)});
  const Error err = removeCodex(Collect());
  EXPECT_EQ(Changes(), (Lines{"codex\tplugin\tmarketplace\tremove\tquorvex"}));
  EXPECT_NE(err.text().find("plugin marketplace remove quorvex: exit status 1\nError: "
                            "marketplace `quorvex` is not configured"),
            std::string::npos)
      << err.text();
}

TEST_F(PluginTools, NoToolIsNothingConnectedAndNothingToRemove) {
  EXPECT_EQ(codexStatus().link, Link::kNotConnected);
  EXPECT_TRUE(codexStatus().read.empty());
  EXPECT_TRUE(removeCodex(Collect()).ok());
  EXPECT_EQ(claudeStatus().link, Link::kNotConnected);
  EXPECT_TRUE(removeClaude(Collect()).ok());
  Tool("codex", "Error: config.toml: invalid", cap::kCodexPluginsNone);
  const AppState st = codexStatus();
  EXPECT_EQ(st.link, Link::kNotConnected);
  EXPECT_FALSE(st.err.ok());
}

}  // namespace
}  // namespace quorvex::agents
