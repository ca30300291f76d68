// The selection screen, its agent rows and the licence dialog, driven through the window
// loop on a headless window: what is drawn where, and what clicks do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "internal/toolkit/headless.h"
#include "internal/ui/chips.h"
#include "internal/ui/license.h"
#include "internal/ui/rows.h"
#include "internal/ui/screens.h"
#include "internal/ui/theme.h"
#include "internal/ui/ui_testutil.h"
#include "internal/ui/window.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;
using testing::Placed;
using Kind = tk::Ops::Kind;
using testing::theme;

Option app(const char* id, const char* name, bool found) {
  return {id, name, std::string("https://example.test/") + id, found, true};
}

tk::PointF centre(tk::RectF r) {
  return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
}

// The whole window at 760 x 700 dp, drawn by the real frame loop, with hooks that record
// their calls.
class SelectScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks_.OnInstall = [this](const Selection& s, Host&) {
      std::string ids;
      for (const auto& id : s.IDs) ids += (ids.empty() ? "" : ",") + id;
      record("install " + ids);
    };
    hooks_.OnDownload = [this](const std::string& url, Host&) { record("download " + url); };
    hooks_.OnRescan = [this](Host&) { record("rescan"); };
    loop_ = std::make_unique<frameLoop>(win_, h_, hooks_, theme());
  }
  void ready(std::vector<Option> opts) {
    h_.Ready(opts);
    frame();
  }
  void frame() { win_.Frame(std::ref(*loop_)); }
  // A click between frames, then the frame that acts on it.
  void click(tk::PointF p) {
    win_.Click(p);
    frame();
  }

  row& rowOf(const std::string& id) {
    for (auto& r : h_.rows)
      if (r->opt.ID == id) return *r;
    throw std::runtime_error("no row " + id);
  }
  bool ticked(const std::string& id) {
    std::lock_guard lock(h_.mu);
    return rowOf(id).check.value;
  }
  std::string warn() {
    std::lock_guard lock(h_.mu);
    return h_.warn;
  }
  bool licenseOpen() {
    std::lock_guard lock(h_.mu);
    return h_.licenseOpen;
  }

  // The input area of tag in the last frame, in window pixels.
  std::optional<tk::RectF> area(const void* tag) const {
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kArea))
      if (p.op.tag == tag) return p.FrameRect();
    return std::nullopt;
  }
  std::vector<Placed> texts(const std::string& text) const {
    std::vector<Placed> out;
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kText))
      if (testing::TextOf(win_.ops(), p.op) == text) out.push_back(p);
    return out;
  }
  // The box of the first (or last) drawn text equal to text.
  std::optional<tk::RectF> textRect(const std::string& text, bool last = false) const {
    auto found = texts(text);
    if (found.empty()) return std::nullopt;
    const Placed& p = last ? found.back() : found.front();
    const auto& layout = win_.ops().text(p.op.begin);
    tk::RectF r = p.FrameRect();
    r.max = {r.min.x + float(layout->size().x), r.min.y + float(layout->size().y)};
    return r;
  }
  // Fills of colour c spanning the card's width (row backgrounds).
  std::vector<tk::RectF> rowFills(Color c) const {
    std::vector<tk::RectF> out;
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kFillRRect))
      if (p.op.color == c && p.op.radii.tl == 0 && p.FrameRect().Dx() == 696) {
        out.push_back(p.FrameRect());
      }
    return out;
  }
  // The outer edge of the card of agents' outline.
  std::optional<tk::RectF> card() const {
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kStrokeRRect)) {
      if (p.op.color != border) continue;
      const float h = p.op.width / 2;
      const tk::RectF r = p.FrameRect();
      return tk::RectF{{r.min.x - h, r.min.y - h}, {r.max.x + h, r.max.y + h}};
    }
    return std::nullopt;
  }

  // Waits until the hooks were called n times in total; their calls in order.
  std::vector<std::string> calls(size_t n) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_.size() >= n; });
    return calls_;
  }

  tk::HeadlessWindow win_{760, 700, 1};
  Host h_;
  Hooks hooks_;
  std::unique_ptr<frameLoop> loop_;

 private:
  void record(std::string call) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> calls_;
};

const std::vector<Option> kMixed = {app("cursor", "Cursor", true), app("codex", "ChatGPT", false),
                                    app("claude", "Claude", true), app("vscode", "VS Code", false)};

TEST_F(SelectScreen, AClickAnywhereOnAnInstalledRowFlipsItsTickAndClearsTheWarning) {
  ready(kMixed);
  const auto rowArea = area(&rowOf("cursor").check.click);
  ASSERT_TRUE(rowArea);
  EXPECT_EQ(rowArea->Dx(), 696);  // the whole card width
  EXPECT_GE(rowArea->Dy(), 68);
  const auto name = textRect("Cursor");
  const auto chip = textRect("Detected");
  const auto blurb = textRect(levelBlurb("cursor"));
  ASSERT_TRUE(name && chip && blurb);
  const float midY = centre(*rowArea).y;
  const tk::PointF spots[] = {
      {rowArea->min.x + 6, midY},    // left padding
      {rowArea->min.x + 28, midY},   // icon
      centre(*name),                 // name
      centre(*chip),                 // status chip
      centre(*blurb),                // blurb
      {rowArea->max.x - 100, midY},  // empty space
      {rowArea->max.x - 26, midY},   // the box
      {rowArea->min.x + 300, rowArea->max.y - 2},
  };
  bool want = true;
  for (const tk::PointF& p : spots) {
    SCOPED_TRACE(p.x * 1000 + p.y);
    h_.Warn("Select at least one app");
    frame();
    ASSERT_EQ(texts("Select at least one app").size(), 1u);
    click(p);
    want = !want;
    EXPECT_EQ(ticked("cursor"), want);
    EXPECT_EQ(warn(), "");
    // The frame that saw the flip drew the old message line; it asks for the next one.
    EXPECT_TRUE(win_.FrameRequested());
    frame();
    EXPECT_TRUE(texts("Select at least one app").empty());
  }
  EXPECT_TRUE(ticked("claude"));
}

TEST_F(SelectScreen, AMissingRowCannotBeTickedAndOnlyItsButtonTakesClicks) {
  ready(kMixed);
  row& codex = rowOf("codex");
  EXPECT_FALSE(area(&codex.check.click));
  const auto fills = rowFills(cardBg);
  ASSERT_EQ(fills.size(), 2u);  // ChatGPT and VS Code
  const tk::RectF missing = fills[0];
  for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kArea)) {
    const tk::RectF r = p.FrameRect();
    const bool inside = r.min.x >= missing.min.x && r.max.x <= missing.max.x &&
                        r.min.y >= missing.min.y && r.max.y <= missing.max.y;
    if (inside) {
      EXPECT_EQ(p.op.tag, &codex.download);
    }
  }
  h_.Warn("keep me");
  click(centre(*textRect("ChatGPT")));
  click({missing.min.x + 10, missing.min.y + 10});
  EXPECT_FALSE(ticked("codex"));
  EXPECT_EQ(warn(), "keep me");

  // A ticked missing row (the application went away after a rescan) is still no selection.
  {
    std::lock_guard lock(h_.mu);
    codex.check.value = true;
    EXPECT_EQ(h_.selectedIDs(), (std::vector<std::string>{"cursor", "claude"}));
  }
  const auto button = area(&codex.download);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->Dy(), 32);
  EXPECT_EQ(texts("Download ChatGPT").size(), 1u);
  EXPECT_EQ(texts("Download ChatGPT first to install Quorvex MCP").size(), 1u);
  click(centre(*button));
  EXPECT_EQ(calls(1), (std::vector<std::string>{"download https://example.test/codex"}));
}

TEST_F(SelectScreen, InstallIsEnabledOnlyWithAFoundAppTickedAndTheTermsAccepted) {
  struct Case {
    const char* name;
    std::vector<std::string> tick;  // rows ticked (all others unticked)
    bool terms;
    bool enabled;
  };
  const Case cases[] = {
      {"found ticked, terms open", {"cursor"}, false, false},
      {"nothing ticked, terms accepted", {}, true, false},
      {"only a missing app ticked", {"codex"}, true, false},
      {"found ticked, terms accepted", {"claude"}, true, true},
  };
  ready(kMixed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(h_.mu);
      for (auto& r : h_.rows)
        r->check.value = std::find(c.tick.begin(), c.tick.end(), r->opt.ID) != c.tick.end();
    }
    h_.terms.value = c.terms;
    frame();
    EXPECT_EQ(area(&h_.install).has_value(), c.enabled);
    const auto label = texts("Install MCP");
    ASSERT_EQ(label.size(), 2u);  // the stepper's step and the button
    EXPECT_EQ(label[1].op.color, white);
    bool disabledFill = false;
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kFillRRect))
      disabledFill |= p.op.color == accentDisabled;
    EXPECT_EQ(disabledFill, !c.enabled);
  }
  // Enabled: the click starts the installation with the selected IDs.
  click(centre(*area(&h_.install)));
  EXPECT_EQ(calls(1), (std::vector<std::string>{"install claude"}));
}

TEST_F(SelectScreen, TickingTheBoxEnablesInstallInTheNextFrame) {
  ready(kMixed);
  EXPECT_FALSE(area(&h_.install));
  const auto box = area(&h_.terms.click);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Dx(), 20);
  click(centre(*box));
  EXPECT_TRUE(h_.terms.value);
  EXPECT_TRUE(win_.FrameRequested());
  frame();
  EXPECT_TRUE(area(&h_.install));
}

TEST_F(SelectScreen, TheTermsSentenceIsInert) {
  ready(kMixed);
  const auto sentence = textRect("I accept the terms of the ");
  ASSERT_TRUE(sentence);
  click(centre(*sentence));
  frame();
  EXPECT_FALSE(h_.terms.value);
  EXPECT_FALSE(licenseOpen());
}

TEST_F(SelectScreen, CheckAgainOnlyWhileAnAppIsMissing) {
  ready({app("cursor", "Cursor", true), app("claude", "Claude", true)});
  EXPECT_FALSE(area(&h_.rescan));
  EXPECT_TRUE(texts("Check again").empty());

  ready(kMixed);
  const auto button = area(&h_.rescan);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->max.x, 760 - 32);  // at the right of the title
  click(centre(*button));
  // Each step on its own, so a failure says which did not happen.
  EXPECT_EQ(warn(), "") << "the hook's thread could not be started";
  EXPECT_EQ(loop_->started(), std::vector<std::string>{"rescan"}) << "the click was not acted on";
  EXPECT_EQ(calls(1), (std::vector<std::string>{"rescan"})) << "the started hook never ran";
}

// A system that refuses threads for a while (a loaded machine) costs a retry, not the click;
// one that keeps refusing is said on the screen, and the next click tries again.
TEST_F(SelectScreen, AHookWhoseThreadIsRefusedIsRetriedElseSaid) {
  int refusals = 2;
  loop_->setThreadStarter([&](std::function<void()> f) {
    if (refusals-- > 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    DetachedThread(std::move(f));
  });
  ready(kMixed);
  const auto button = area(&h_.rescan);
  ASSERT_TRUE(button);
  click(centre(*button));
  EXPECT_EQ(loop_->started(), std::vector<std::string>{"rescan"});
  EXPECT_EQ(calls(1), (std::vector<std::string>{"rescan"}));
  EXPECT_EQ(warn(), "");

  refusals = 1000;
  click(centre(*button));
  EXPECT_EQ(loop_->started(), std::vector<std::string>{"rescan"}) << "no second start";
  EXPECT_TRUE(warn().starts_with("This could not be started (no thread could be started: "))
      << warn();
  EXPECT_TRUE(warn().ends_with("). Try again.")) << warn();
  frame();
  EXPECT_EQ(texts(warn()).size(), 1u) << "the warning is drawn";

  refusals = 0;
  click(centre(*button));
  EXPECT_EQ(loop_->started(), (std::vector<std::string>{"rescan", "rescan"}));
  EXPECT_EQ(calls(2), (std::vector<std::string>{"rescan", "rescan"}));
}

TEST_F(SelectScreen, MessageLineWarningWinsAndNothingTakesNoSpace) {
  ready(kMixed);
  const auto cardBox = card();
  ASSERT_TRUE(cardBox);
  // Neither text: the action row sits 18 dp under the card, the buttons setting its height.
  EXPECT_EQ(area(&h_.cancel)->min.y, cardBox->max.y + 18);

  h_.SetHint("a hint");
  frame();
  ASSERT_EQ(texts("a hint").size(), 1u);
  EXPECT_EQ(texts("a hint")[0].op.color, inkMuted);
  EXPECT_EQ(textRect("a hint")->min.y, cardBox->max.y + 10);

  h_.Warn("a warning");
  frame();
  EXPECT_TRUE(texts("a hint").empty());
  ASSERT_EQ(texts("a warning").size(), 1u);
  EXPECT_EQ(texts("a warning")[0].op.color, dangerText);

  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "this warning is far too long to fit ";
  h_.Warn(longText);
  frame();
  ASSERT_EQ(texts(longText).size(), 1u);
  const auto& layout = win_.ops().text(texts(longText)[0].op.begin);
  EXPECT_EQ(layout->lines(), 2);
  EXPECT_TRUE(layout->ellipsized());
}

TEST_F(SelectScreen, TheCardIsOnlyAsTallAsItsRows) {
  ready({app("cursor", "Cursor", true), app("vscode", "VS Code", false)});
  const auto cardBox = card();
  const auto first = area(&rowOf("cursor").check.click);
  const auto fills = rowFills(cardBg);
  ASSERT_TRUE(cardBox && first);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(cardBox->min.y, first->min.y);
  EXPECT_EQ(fills[0].min.y, first->max.y + 1);  // a 1 dp divider between them
  EXPECT_EQ(cardBox->max.y, fills[0].max.y);
  // The action row follows the card; the unused height stays empty below it.
  EXPECT_EQ(area(&h_.cancel)->min.y, cardBox->max.y + 18);
  EXPECT_LT(area(&h_.cancel)->max.y, 700 - 24 - 100);
}

TEST_F(SelectScreen, TheRowsAreClippedToTheCardsOwnRoundedBox) {
  // A ticked last row, so its fill would show square corners outside a clip that reached
  // down into the empty space below the card.
  ready({app("cursor", "Cursor", true), app("claude", "Claude", true)});
  const auto cardBox = card();
  ASSERT_TRUE(cardBox);
  std::optional<tk::RectF> clip;
  for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kPushClipRRect))
    if (p.op.radii.tl == 14 && p.FrameRect().Dx() == 696) clip = p.FrameRect();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->min.y, cardBox->min.y);
  EXPECT_EQ(clip->max.y, cardBox->max.y);
}

TEST_F(SelectScreen, HoverTintsAnUntickedRowOnly) {
  ready({app("cursor", "Cursor", true), app("claude", "Claude", true)});
  {
    std::lock_guard lock(h_.mu);
    rowOf("claude").check.value = false;
  }
  frame();
  const auto cursorRow = area(&rowOf("cursor").check.click);
  const auto claudeRow = area(&rowOf("claude").check.click);
  ASSERT_TRUE(cursorRow && claudeRow);
  auto bgAt = [&](tk::RectF row) {
    for (const Placed& p : testing::WalkedOf(win_.ops(), Kind::kFillRRect))
      if (p.FrameRect() == row) return p.op.color;
    return Color{};
  };
  EXPECT_EQ(bgAt(*claudeRow), surface);
  EXPECT_EQ(bgAt(*cursorRow), rowSelected);
  for (const auto& over : {*claudeRow, *cursorRow}) {
    win_.Move(centre(over));
    frame();
    frame();
    EXPECT_EQ(win_.cursor(), tk::Cursor::kHand);
  }
  win_.Move(centre(*claudeRow));
  frame();
  EXPECT_EQ(bgAt(*claudeRow), rowHover);
  EXPECT_EQ(bgAt(*cursorRow), rowSelected);
  win_.Move({5, 5});
  frame();
  EXPECT_EQ(bgAt(*claudeRow), surface);
}

TEST_F(SelectScreen, TicksChangedByARescanOnAnotherThreadAreSafe) {
  ready(kMixed);
  // rowOf reads the rows without the lock: find the spot before the rescans begin.
  const tk::PointF onCursor = centre(*area(&rowOf("cursor").check.click));
  std::atomic<bool> stop{false};
  std::thread rescans([&] {
    bool found = false;
    while (!stop) {
      found = !found;
      h_.UpdateFound({app("cursor", "Cursor", true), app("codex", "ChatGPT", found),
                      app("claude", "Claude", true), app("vscode", "VS Code", !found)});
    }
  });
  for (int i = 0; i < 60; ++i) click(onCursor);
  stop = true;
  rescans.join();
  EXPECT_TRUE(ticked("cursor"));  // an even number of clicks
}

// ---- the licence dialog ----

TEST_F(SelectScreen, TheLinkOpensTheDialogAndClosingKeepsTheBox) {
  ready(kMixed);
  h_.terms.value = true;
  frame();
  const auto link = area(&h_.licenseLink);
  ASSERT_TRUE(link);
  EXPECT_EQ(textRect("License Agreement")->min.x, link->min.x);
  click(centre(*link));
  EXPECT_TRUE(licenseOpen());
  frame();
  EXPECT_EQ(texts(licenseMetaLine()).size(), 1u);
  EXPECT_TRUE(h_.terms.value);

  struct Closer {
    const char* name;
    std::function<tk::PointF()> where;
  };
  const Closer closers[] = {
      {"backdrop",
       [] {
         return tk::PointF{20, 20};
       }},
      {"cross", [&] { return centre(*area(&h_.licenseX)); }},
      {"close button", [&] { return centre(*area(&h_.licenseClose)); }},
  };
  for (const Closer& c : closers) {
    SCOPED_TRACE(c.name);
    if (!licenseOpen()) {
      click(centre(*area(&h_.licenseLink)));
      frame();
    }
    ASSERT_TRUE(licenseOpen());
    // A click on the panel's own title does not reach the backdrop.
    click(centre(*textRect("License Agreement", /*last=*/true)));
    EXPECT_TRUE(licenseOpen());
    click(c.where());
    EXPECT_FALSE(licenseOpen());
    frame();
    EXPECT_TRUE(h_.terms.value);
    EXPECT_TRUE(texts(licenseMetaLine()).empty());
  }
}

TEST_F(SelectScreen, WhileTheDialogIsOpenNoControlOfTheScreenReacts) {
  ready(kMixed);
  h_.terms.value = true;
  frame();
  // Left of the panel, on the Cursor row.
  const tk::PointF onRow{50, centre(*area(&rowOf("cursor").check.click)).y};
  h_.openLicense();
  frame();
  const void* screenControls[] = {&h_.install,
                                  &h_.cancel,
                                  &h_.rescan,
                                  &h_.terms.click,
                                  &h_.licenseLink,
                                  &rowOf("cursor").check.click,
                                  &rowOf("codex").download};
  for (const void* tag : screenControls) EXPECT_FALSE(area(tag));
  // Keyboard focus cannot reach them either.
  for (int i = 0; i < 12; ++i) {
    win_.Key({tk::KeyEvent::Key::kTab, false});
    frame();
    EXPECT_FALSE(h_.install.Focused() || h_.cancel.Focused() || rowOf("cursor").check.Focused());
  }
  // A click where a row lies lands on the backdrop: the dialog closes, the row stays.
  ASSERT_TRUE(licenseOpen());
  click(onRow);
  EXPECT_FALSE(licenseOpen());
  EXPECT_TRUE(ticked("cursor"));
  frame();
  EXPECT_TRUE(area(&h_.install));
}

TEST_F(SelectScreen, TheScrollPositionSurvivesClosingAndReopening) {
  ready(kMixed);
  click(centre(*area(&h_.licenseLink)));
  frame();
  const auto list = area(&h_.licenseList);
  ASSERT_TRUE(list);
  win_.Pointer({tk::PointerEvent::Kind::kScroll, centre(*list), 700});
  frame();
  const auto at = h_.licenseList.position;
  EXPECT_GT(at.first * 10000 + at.offset, 0);
  click(centre(*area(&h_.licenseClose)));
  EXPECT_FALSE(licenseOpen());
  frame();
  click(centre(*area(&h_.licenseLink)));
  frame();
  EXPECT_EQ(h_.licenseList.position.first, at.first);
  EXPECT_EQ(h_.licenseList.position.offset, at.offset);
  EXPECT_TRUE(texts(licenseSections()[0].Title).empty());
}

TEST(LicenseModal, SizeFollowsTheWindowHeight) {
  struct Case {
    float scale;
    int windowDp, wantDp;
  };
  const Case cases[] = {{1, 600, 560},    {1, 672, 632}, {1, 700, 632},    {1, 400, 360},
                        {1, 390, 360},    {1, 401, 361}, {1.5f, 600, 560}, {1.5f, 672, 632},
                        {1.5f, 390, 360}, {2, 1000, 632}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale * 10000 + c.windowDp);
    Canvas probe(c.scale);
    const tk::Point window{probe.ctx.Dp(760), probe.ctx.Dp(float(c.windowDp))};
    Canvas cv(c.scale, tk::Constraints::Exact(window));
    Host h;
    EXPECT_EQ(licenseOverlay(theme(), h, cv.ctx).size, window);
    std::optional<tk::RectF> panel;
    for (const Placed& p : cv.Drawn(Kind::kFillRRect))
      if (p.op.color == surface && p.op.radii.tl == float(cv.ctx.Dp(16))) panel = p.FrameRect();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Dx(), float(cv.ctx.Dp(560)));
    EXPECT_EQ(panel->Dy(), float(cv.ctx.Dp(float(c.wantDp))));
    EXPECT_EQ(centre(*panel).x, float(window.x) / 2);
  }
}

TEST(License, SectionsAndVersionLine) {
  const char* titles[] = {"1. Who you are contracting with",
                          "2. What this installer is",
                          "3. What it writes on this machine",
                          "4. What it does not write",
                          "5. Software it may invoke",
                          "6. After you finish",
                          "7. Keys, seeds, and custody",
                          "8. Agent-initiated actions",
                          "9. Third-party terms",
                          "10. Acceptable use",
                          "11. Warranty",
                          "12. Limitation of liability",
                          "13. Stopping use and leftovers",
                          "14. Changes and contact"};
  const auto sections = licenseSections();
  ASSERT_EQ(sections.size(), std::size(titles));
  for (size_t i = 0; i < sections.size(); ++i) {
    EXPECT_EQ(sections[i].Title, titles[i]);
    EXPECT_GT(sections[i].Body.size(), 200u) << titles[i];
  }
  EXPECT_NE(sections[13].Body.find(std::string(kLicenseInfoPage)), std::string::npos);
  EXPECT_EQ(licenseMetaLine(), "v1.1.0 \u00B7 3 Jan 2027 \u00B7 14 sections");
  EXPECT_EQ(formatMetaLine("2.0.1", "1 Jan 2027", 1), "v2.0.1 \u00B7 1 Jan 2027 \u00B7 1 section");
  EXPECT_EQ(formatMetaLine("2.0.1", "1 Jan 2027", 0), "v2.0.1 \u00B7 1 Jan 2027 \u00B7 0 sections");
}

// ---- rows on their own ----

TEST(FoundRow, NeverShorterThan68DpWithTheContentCentred) {
  for (float s : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(s);
    Canvas cv(s, {{0, 0}, {1000, 100000}});
    Option unknown{"windsurf", "Windsurf", "", true, false};
    const int box = cv.ctx.Dp(20);
    const tk::Dimensions d = foundRow(
        theme(), unknown, surface,
        [box](tk::Context& c) {
          c.ops->FillEllipse({{0, 0}, {float(box), float(box)}}, ink);
          return tk::Dimensions{{box, box}, 0};
        },
        cv.ctx);
    EXPECT_EQ(d.size, (tk::Point{1000, cv.ctx.Dp(68)}));
    std::vector<Placed> marks;
    for (const Placed& p : cv.Drawn(Kind::kFillEllipse))
      if (p.op.color == ink) marks.push_back(p);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(centre(marks[0].FrameRect()).y, d.size.y / 2.0f, 1.0f);
    EXPECT_EQ(marks[0].FrameRect().max.x, 1000 - cv.ctx.Dp(16));
    // An ID outside the rating table: name and status chip only.
    std::vector<std::string> shown;
    for (const Placed& p : cv.Drawn(Kind::kText)) shown.push_back(testing::TextOf(cv.ops, p.op));
    EXPECT_EQ(shown, (std::vector<std::string>{"Windsurf", "Detected"}));
  }
  // A row with a blurb is as tall as its content when that is more.
  Canvas cv(1, {{0, 0}, {700, 100000}});
  Option cursor{"cursor", "Cursor", "", true, false};
  const tk::Dimensions d = foundRow(theme(), cursor, surface, tk::Empty, cv.ctx);
  EXPECT_GE(d.size.y, 68);
}

TEST(NoteLine, ColouredByEaseAndNothingForAnUnknownID) {
  struct Case {
    const char* id;
    Color color;
  };
  for (const Case& c : {Case{"cursor", success}, Case{"codex", success}, Case{"claude", warning},
                        Case{"vscode", warning}}) {
    Canvas cv(1, tk::Constraints::Loose({300, 300}));
    noteLine(theme(), c.id, tk::TextAlign::kMiddle, 2, 11, cv.ctx);
    auto t = cv.Drawn(Kind::kText);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].op.color, c.color);
    EXPECT_EQ(testing::TextOf(cv.ops, t[0].op), levelNote(c.id));
    EXPECT_EQ(testing::WeightOf(cv.ops, t[0].op), 500);
  }
  Canvas cv(1, {{100, 40}, {300, 300}});
  EXPECT_EQ(noteLine(theme(), "other", tk::TextAlign::kMiddle, 2, 11, cv.ctx).size,
            (tk::Point{0, 0}));
  EXPECT_TRUE(cv.ops.ops().empty());
}

TEST(EditorsCard, NoRowsNoHeight) {
  Host h;
  h.Ready({});
  Canvas cv(1, {{0, 0}, {696, 400}});
  EXPECT_EQ(editorsCard(theme(), h, cv.ctx).size.y, 0);
}

}  // namespace
}  // namespace quorvex::ui
