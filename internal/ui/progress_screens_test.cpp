// The Node.js, progress and completion screens laid out headlessly: what they say in each
// state, where their controls sit, and the sizes the layout promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/toolkit/input.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/screens.h"
#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using Kind = tk::Ops::Kind;
using testing::Placed;
using testing::px;
using testing::theme;

// One screen laid out in a body of w x h pixels at scale, with input so areas register.
struct body {
  // The context keeps a pointer to this member (set in the constructor), so a body has to stay
  // where it was built; copying or moving one would leave the new context pointing into the old
  // object.
  tk::Input input;
  testing::Canvas canvas;
  int w, h;
  float scale;
  // The parameters hide the fields of the same name here. That matters for canvas, which is
  // declared before w, h and scale and so is built first: it gets the arguments, not fields that
  // are still unset.
  body(float scale, int w, int h)
      : canvas(scale, tk::Constraints::Exact({w, h})), w(w), h(h), scale(scale) {
    canvas.ctx.input = &input;
  }
  // Records the screen's ops into canvas, which the query methods below read back, so it has to
  // run before them. A test that wants looser constraints than the exact w x h changes
  // canvas.ctx.constraints before this call.
  tk::Dimensions lay(const std::function<tk::Dimensions(tk::Context&)>& screen) {
    return screen(canvas.ctx);
  }
  // Keeps the order of drawing, which lets tests compare the whole list or the positions of two
  // strings in it.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Placed& p : canvas.Drawn(Kind::kText))
      out.push_back(testing::TextOf(canvas.ops, p.op));
    return out;
  }
  // Matches a whole string, not a part of one. With a substring search the label "Installing"
  // would be satisfied by the status "Installing Node.js 20+…", and the lists of hidden texts
  // would give false alarms.
  bool shows(const std::string& s) const {
    auto t = texts();
    return std::find(t.begin(), t.end(), s) != t.end();
  }
  // The drawn text op whose string starts with prefix (fails the test when none).
  Placed text(const std::string& prefix) const {
    // rfind with position 0 can match at the very start and nowhere else, so this is a starts-with
    // test. When several texts share the prefix, the first one drawn is returned.
    for (const Placed& p : canvas.Drawn(Kind::kText))
      if (testing::TextOf(canvas.ops, p.op).rfind(prefix, 0) == 0) return p;
    ADD_FAILURE() << "no text starting with " << prefix;
    return {};
  }
  // op.begin is looked up in this canvas's ops, so p must be a text op that came from the same
  // body.
  const tk::TextLayout& layout(const Placed& p) const { return *canvas.ops.text(p.op.begin); }
  // The tag is the address of a control's state, such as &h.retryNode, and is compared as a
  // pointer. It has to be taken from the very Host the screen was laid out with.
  tk::RectF area(const void* tag) const {
    for (const Placed& p : canvas.Drawn(Kind::kArea))
      if (p.op.tag == tag) return p.FrameRect();
    ADD_FAILURE() << "no area for the tag";
    return {};
  }
  // Finds rounded fills by exact colour, in drawing order. Tests use this to count cards and to
  // find the bar and its track, so another rounded fill in the same colour would change their
  // counts.
  std::vector<tk::RectF> fills(tk::Color c) const {
    std::vector<tk::RectF> out;
    for (const Placed& p : canvas.Drawn(Kind::kFillRRect))
      if (p.op.color == c) out.push_back(p.FrameRect());
    return out;
  }
  int dp(float v) const { return px(scale, v); }
};

std::vector<Option> fourApps() {
  const char* ids[] = {"cursor", "codex", "claude", "vscode"};
  const char* names[] = {"Cursor", "ChatGPT", "Claude", "VS Code"};
  std::vector<Option> out;
  // The order here becomes the row order that later tests index: h.rows[0] is cursor and h.rows[2]
  // is claude.
  for (int i = 0; i < 4; ++i) out.push_back({ids[i], names[i], "https://example.test", true, true});
  return out;
}

// ---- Node.js screens ----

TEST(NodeScreen, ContentFollowsTheNodeState) {
  struct Case {
    const char* name;
    std::function<void(Host&)> setup;
    // The hidden texts belong to other states, so a screen that adds the new state's words without
    // dropping the old ones fails too.
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      {"checking without status",
       [](Host& h) {
         // Passing an empty text does not clear an earlier one, as the next case shows. The status
         // is therefore emptied by hand, under the host's mutex, to reach the wording the screen
         // falls back on.
         h.NodeInstalling(12, "");
         std::lock_guard lock(h.mu);
         h.status.clear();
       },
       {"12%", "Checking Node.js\u2026", "Node.js", "Installing"},
       {"Node.js detected"}},
      {"installing keeps the last text",
       [](Host& h) {
         h.NodeInstalling(35, "Installing Node.js 20+\u2026");
         // Moves the percentage from 35 to 65 while the text from the first call has to survive.
         h.NodeInstalling(65, "");
       },
       {"65%", "Installing Node.js 20+\u2026", "Installing"},
       {"Checking Node.js\u2026"}},
      {"present",
       [](Host& h) { h.NodeReady(true); },
       {"Node.js detected", "Node.js 20+ is already on this machine. Continuing\u2026", "Detected"},
       {"Installed", "100%"}},
      {"installed",
       [](Host& h) { h.NodeReady(false); },
       {"Node.js installed", "Node.js was installed successfully. Continuing\u2026", "Installed"},
       {"Detected"}},
      {"failed replaces everything",
       [](Host& h) {
         // Leaves a percentage and a status behind first, so that the hidden list can show that
         // the failure removes both.
         h.NodeInstalling(35, "Installing Node.js 20+\u2026");
         h.NodeFailed();
       },
       {"Node.js installation failed", "We couldn\u2019t install Node.js automatically", "Failed",
        "INSTALL MANUALLY", "Download the LTS installer", "nodejs.org/en/download",
        "Run it and accept the defaults", "Node.js 20+ LTS", "Return here and press Retry",
        "node -v", "Retry", "Install Node.js"},
       {"35%", "Installing Node.js 20+\u2026", "Installing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    c.setup(h);
    body b(1, 696, 500);
    b.lay([&](tk::Context& ctx) { return screenNode(theme(), h, ctx); });
    for (const auto& s : c.shown) EXPECT_TRUE(b.shows(s)) << s;
    for (const auto& s : c.hidden) EXPECT_FALSE(b.shows(s)) << s;
  }
}

TEST(NodeFailedScreen, ActionRowStaysAtTheBottomRight) {
  for (float scale : {1.0f, 2.0f}) {
    // Two heights tell a row tied to the bottom edge from one that merely follows the content
    // above it.
    for (int hDp : {520, 900}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " height " << hDp);
      Host h;
      h.NodeFailed();
      body b(scale, px(scale, 696), px(scale, float(hDp)));
      const tk::Dimensions d =
          b.lay([&](tk::Context& c) { return screenNodeFailed(theme(), h, c); });
      EXPECT_EQ(d.size, (tk::Point{b.w, b.h}));
      const tk::RectF site = b.area(&h.nodeSite), retry = b.area(&h.retryNode);
      EXPECT_EQ(site.max.x, b.w);
      EXPECT_EQ(site.max.y, b.h);
      // Retry stands to the left of the site button with a gap of 12 dp, which is 24 pixels at
      // scale 2.
      EXPECT_EQ(retry.max.x, site.min.x - b.dp(12));
      // Equal sums of top and bottom mean equal vertical centres, without halving and its
      // rounding. The two buttons may differ in height.
      EXPECT_EQ(retry.min.y + retry.max.y, site.min.y + site.max.y);
    }
  }
}

TEST(NodeFailedScreen, ShowsWhyTheDownloadPageDidNotOpenUntilTheNextCheck) {
  Host h;
  h.NodeFailed();
  std::string err = "open https://nodejs.org/en/download: exit status 4:";
  // Twenty repeats bring the message to more than 900 characters, far beyond two lines at this
  // width, so the cut is certain to be exercised.
  for (int i = 0; i < 20; ++i) err += " no method available for opening the address";
  h.SetHint(err);

  auto draw = [&] {
    // Built on the heap because the body is handed out of the lambda while its context points at
    // its own input; the address stays the same when the pointer is returned.
    auto b = std::make_unique<body>(1, 696, 560);
    b->lay([&](tk::Context& c) { return screenNode(theme(), h, c); });
    return b;
  };
  {
    auto b = draw();
    const Placed p = b->text("open https://nodejs.org");
    EXPECT_EQ(p.op.color, dangerText);
    EXPECT_EQ(b->layout(p).lines(), 2);
    EXPECT_TRUE(b->layout(p).ellipsized());
    // Beside the buttons, never over them.
    EXPECT_LE(p.FrameRect().min.x + b->layout(p).size().x, b->area(&h.retryNode).min.x);
  }
  h.NodeInstalling(50, "Checking Node.js\u2026");  // the retry starts
  // The second failure brings back the same screen, so the old message can be absent only because
  // starting the retry dropped it.
  h.NodeFailed();
  {
    auto b = draw();
    // Searches inside each text, since shows would miss the message when more words follow the
    // prefix.
    for (const auto& t : b->texts()) EXPECT_EQ(t.find("open https://"), std::string::npos) << t;
  }
}

TEST(NodeFailCard, ExplanationKeepsItsEmptyLineAndAtMostFiveLines) {
  for (int w : {696, 330, 200}) {
    SCOPED_TRACE(w);
    body b(1, w, 400);
    // Drops the exact constraints for a minimum of zero. The card is then free to be narrower, so
    // a result of w shows that it takes the offered width by itself.
    b.canvas.ctx.constraints = {{0, 0}, {w, 400}};
    const tk::Dimensions d = b.lay([](tk::Context& c) { return nodeFailCard(theme(), c); });
    EXPECT_EQ(d.size.x, w);  // full width offered
    const Placed p = b.text("Until Node.js is present");
    const auto& l = b.layout(p);
    EXPECT_LE(l.lines(), 5);
    // At narrow widths the five-line limit may cut the explanation, so the paragraph break is
    // checked where the text is whole. The two newlines give the empty line, which counts towards
    // the limit.
    if (!l.ellipsized()) {
      EXPECT_NE(testing::TextOf(b.canvas.ops, p.op).find("environment.\n\nInstall"),
                std::string::npos);
    }
    EXPECT_GE(l.lines(), 4);
  }
}

TEST(ManualRow, LongTitleIsCutAndTheDetailStaysWholeAtTheRightEnd) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    const int w = px(scale, 420);
    body b(scale, w, px(scale, 200));
    // Without a minimum height the row can take its natural one instead of being stretched to the
    // body.
    b.canvas.ctx.constraints = {{0, 0}, {w, px(scale, 200)}};
    const std::string title =
        "Return here after the installer has finished and then press the Retry button";
    b.lay([&](tk::Context& c) {
      return manualRow(theme(), "3", title, "nodejs.org/en/download", c);
    });
    const Placed detail = b.text("nodejs.org/en/download");
    EXPECT_EQ(b.layout(detail).lines(), 1);
    EXPECT_FALSE(b.layout(detail).ellipsized());
    // The right edge is the text's left edge plus its laid-out width. At scale 1 it must be 420 -
    // 16 = 404.
    EXPECT_EQ(int(detail.FrameRect().min.x) + b.layout(detail).size().x, w - b.dp(16));
    const Placed head = b.text("Return here");
    EXPECT_EQ(b.layout(head).lines(), 1);
    EXPECT_TRUE(b.layout(head).ellipsized());
    // Uses the ink width, the part of the line that is really drawn, because that is what has to
    // stay 10 dp clear of the detail.
    EXPECT_LE(head.FrameRect().min.x + b.layout(head).inkWidth(),
              detail.FrameRect().min.x - b.dp(10));
  }
}

// ---- Progress screen ----

TEST(InstallScreen, HeaderOnlyWithoutJobs) {
  Host h;
  h.Ready(fourApps());
  h.StartInstall({});
  body b(1, 696, 500);
  b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
  // Comparing the complete list also catches a stray label that a search for the two expected
  // strings would miss.
  EXPECT_EQ(b.texts(), (std::vector<std::string>{"0%", "Starting\u2026"}));
  EXPECT_TRUE(b.fills(cardBg).empty());
}

TEST(InstallScreen, OneFullWidthCardPerJob45DpHigh10DpApart) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    Host h;
    h.Ready(fourApps());
    // Deliberately not the row order, in which vscode comes last; otherwise the order check below
    // could not tell request order from row order.
    h.StartInstall({"vscode", "cursor", "claude"});
    body b(scale, px(scale, 696), px(scale, 600));
    b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
    const auto cards = b.fills(cardBg);
    ASSERT_EQ(cards.size(), 3u);
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i].min.x, 0);
      EXPECT_EQ(cards[i].max.x, b.w);
      EXPECT_EQ(cards[i].max.y - cards[i].min.y, b.dp(45));
      if (i > 0) {
        EXPECT_EQ(cards[i].min.y, cards[i - 1].max.y + b.dp(10));
      }
    }
    // The job order is the request's.
    const auto t = b.texts();
    // Gives a text's index in drawing order, so a smaller number means it was drawn earlier.
    auto at = [&](const char* s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
    EXPECT_LT(at("VS Code"), at("Cursor"));
    EXPECT_LT(at("Cursor"), at("Claude"));
    // The bar's bottom sits 5 dp above the percentage's bottom; the cards 32 dp below.
    const Placed pct = b.text("0%");
    const int headerBottom = int(pct.FrameRect().min.y) + b.layout(pct).size().y;
    // Both distances are measured from the bottom of the percentage: the bar ends 5 dp above it
    // and the first card starts 32 dp below, which leaves 37 dp between bar and cards.
    EXPECT_EQ(int(cards[0].min.y), headerBottom + b.dp(32));
    const auto bar = b.fills(track);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(int(bar[0].max.y), headerBottom - b.dp(5));
  }
}

// More jobs than the window holds: the cards scroll under the header, and each job that
// starts running is brought into view.
TEST(InstallScreen, ManyJobsScrollAndFollowTheRunningOne) {
  Host h;
  std::vector<Option> opts;
  std::vector<std::string> ids;
  for (int i = 0; i < 15; ++i) {
    ids.push_back("app" + std::to_string(i));
    opts.push_back({ids.back(), "App " + std::to_string(i), "", true, false});
  }
  h.Ready(opts);
  h.StartInstall(ids);
  // One frame in a window of its own size; its texts.
  auto frame = [&] {
    body b(1, 696, 400);
    b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
    return b.texts();
  };
  auto shows = [](const std::vector<std::string>& t, const char* s) {
    return std::find(t.begin(), t.end(), s) != t.end();
  };
  std::vector<std::string> t = frame();
  EXPECT_TRUE(shows(t, "App 0"));
  EXPECT_FALSE(shows(t, "App 14"));
  EXPECT_GT(h.installList.extent.total, h.installList.extent.view);
  h.SetAgentJob("app12", jobRunning);
  frame();
  t = frame();
  EXPECT_TRUE(shows(t, "App 12"));
  EXPECT_FALSE(shows(t, "App 0"));
  // Scrolled back by the user, the cards stay where they are while the same job runs.
  h.installList.position = {};
  frame();
  EXPECT_TRUE(shows(frame(), "App 0"));
}

TEST(InstallScreen, EachStateHasItsLabelColourAndMark) {
  Host h;
  h.Ready(fourApps());
  h.StartInstall({"cursor", "codex", "claude", "vscode"});
  // cursor gets no update and so stays queued, which gives the four jobs four different states.
  h.SetAgentJob("codex", jobRunning);
  h.SetAgentJob("claude", jobDone);
  h.SetAgentJob("vscode", jobFailed);
  body b(2, 1392, 1200);
  b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
  EXPECT_EQ(b.text("Queued").op.color, inkFaint);
  EXPECT_EQ(b.text("Writing config").op.color, accent);
  EXPECT_EQ(b.text("Installed").op.color, success);
  EXPECT_EQ(b.text("Failed").op.color, danger);
  // Two 13 dp images (queued ring, installed tick), one 9 dp cross, one spinner arc.
  const auto images = b.canvas.Drawn(Kind::kImage);
  ASSERT_EQ(images.size(), 2u);
  // 13 dp at scale 2 is 26 pixels.
  for (const auto& p : images) EXPECT_EQ(p.FrameRect().max.x - p.FrameRect().min.x, 26);
  int crosses = 0, arcs = 0;
  // The cross and the spinner are both stroked paths, so their colour tells them apart.
  for (const auto& p : b.canvas.Drawn(Kind::kStrokePath)) {
    if (p.op.color == danger) ++crosses;
    if (p.op.color == accent) ++arcs;
  }
  EXPECT_EQ(crosses, 1);
  EXPECT_EQ(arcs, 1);
  // The failed mark is centred on its card like the others.
  const Placed failed = b.text("Failed");
  const auto cards = b.fills(cardBg);
  ASSERT_EQ(cards.size(), 4u);
  // Cards follow the request, where vscode, the failed job, is the fourth.
  const float mid = (cards[3].min.y + cards[3].max.y) / 2;
  EXPECT_NEAR(failed.FrameRect().min.y + b.layout(failed).size().y / 2.0f, mid, 2);
}

TEST(InstallScreen, AnimatesOnlyWhileAJobRuns) {
  for (JobState s : {jobQueued, jobRunning, jobDone, jobFailed}) {
    SCOPED_TRACE(int(s));
    Host h;
    h.Ready(fourApps());
    h.StartInstall({"cursor"});
    h.SetAgentJob("cursor", s);
    body b(1, 696, 500);
    b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
    // Compares two truths, so it fails both when a running job asks for no further frame and when
    // a queued, finished or failed one keeps asking.
    EXPECT_EQ(!b.canvas.Of(Kind::kInvalidate).empty(), s == jobRunning);
  }
}

TEST(InstallScreen, FullBarAtHundredAndLongTextsOnOneLine) {
  Host h;
  std::vector<Option> opts = fourApps();
  opts[0].Name = std::string(40, 'W') + " Cursor Insiders with an extremely long product name";
  h.Ready(opts);
  h.StartInstall({"cursor"});
  h.SetAgentJob("cursor", jobDone);
  // The runs of x and y have no spaces to break at, so a status that was allowed to wrap or to
  // grow would show up in the checks below.
  h.SetProgress(100, std::string(30, 'x') + " npm warn deprecated " + std::string(200, 'y'));
  body b(1, 696, 500);
  b.lay([&](tk::Context& c) { return screenInstall(theme(), h, c); });
  EXPECT_TRUE(b.shows("100%"));
  const auto bar = b.fills(accent);
  ASSERT_EQ(bar.size(), 1u);
  const auto trackFill = b.fills(track);
  ASSERT_EQ(trackFill.size(), 1u);
  // At 100 the filled part has to end exactly where the track does, with no rounding gap.
  EXPECT_EQ(bar[0].max.x, trackFill[0].max.x);
  const Placed status = b.text(std::string(30, 'x'));
  EXPECT_EQ(b.layout(status).lines(), 1);
  EXPECT_TRUE(b.layout(status).ellipsized());
  const Placed name = b.text("WWWW");
  EXPECT_EQ(b.layout(name).lines(), 1);
  EXPECT_TRUE(b.layout(name).ellipsized());
  // The state keeps its full text at the right.
  const Placed state = b.text("Installed");
  EXPECT_FALSE(b.layout(state).ellipsized());
  // The state label ends 14 pixels from the card's right edge, at 682, however long the name to
  // its left is.
  EXPECT_EQ(int(state.FrameRect().min.x) + b.layout(state).size().x, 696 - 14);
}

TEST(InstallScreen, BarAndStatusStayPutWhileThePercentageChanges) {
  for (float scale : {1.0f, 2.0f}) {
    // -1 marks that no reference has been taken yet. The first percentage sets it, and it is reset
    // per scale because pixel positions differ between scales.
    float barLeft = -1, statusLeft = -1;
    // Covers one, two and three digits; a header that sized its first column to the current number
    // would shift the bar between 8 and 15, or between 95 and 100.
    for (int pct : {0, 3, 8, 15, 47, 88, 95, 100}) {
      body b(scale, px(scale, 696), px(scale, 300));
      b.lay([&](tk::Context& c) { return progressHeader(theme(), pct, "Starting\u2026", c); });
      const auto trackFill = b.fills(track);
      ASSERT_EQ(trackFill.size(), 1u);
      const float status = b.text("Starting").FrameRect().min.x;
      if (barLeft < 0) {
        barLeft = trackFill[0].min.x;
        statusLeft = status;
      }
      EXPECT_EQ(trackFill[0].min.x, barLeft) << pct << "% at " << scale;
      EXPECT_EQ(status, statusLeft) << pct << "% at " << scale;
    }
  }
}

// ---- Completion screen ----

TEST(JoinNames, NoneOneMany) {
  // An empty list still has to fit the sentence on the completion screen, hence a general phrase
  // instead of an empty string.
  EXPECT_EQ(joinNames({}), "your editors");
  EXPECT_EQ(joinNames({"Cursor"}), "Cursor");
  EXPECT_EQ(joinNames({"Cursor", "VS Code"}), "Cursor, VS Code");
  EXPECT_EQ(joinNames({"Cursor", "ChatGPT", "Claude"}), "Cursor, ChatGPT, Claude");
}

// Starts with the full stop because it is appended straight to the joined names, as in "Cursor, VS
// Code. Open a new chat".
const char kTail[] = ". Open a new chat so tools load. Reload the app if it was opened.";

TEST(DoneScreen, NamesAndCardsFollowRowOrderAndReopen) {
  struct Case {
    const char* name;
    std::vector<std::string> reopen;
    // These applications stay in the sentence but get no card, so the number of cards can be lower
    // than the number of names.
    std::vector<std::string> notOpenable;
    std::string message;
    size_t cards;
  };
  const Case cases[] = {
      {"row order whatever the request", {"vscode", "cursor"}, {}, "Cursor, VS Code", 2},
      {"nothing to reopen", {}, {}, "your editors", 0},
      {"named but not openable", {"cursor", "claude"}, {"claude"}, "Cursor, Claude", 1},
      {"all four",
       {"claude", "vscode", "codex", "cursor"},
       {},
       "Cursor, ChatGPT, Claude, VS Code",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    std::vector<Option> opts = fourApps();
    for (auto& o : opts)
      if (std::find(c.notOpenable.begin(), c.notOpenable.end(), o.ID) != c.notOpenable.end())
        o.CanOpen = false;
    // CanOpen is cleared on the options before this call, which passes them to the host.
    h.Ready(opts);
    h.Done(c.reopen);
    body b(1, 696, 500);
    b.lay([&](tk::Context& ctx) { return screenDone(theme(), h, ctx); });
    EXPECT_TRUE(b.shows("MCP was added to " + c.message + kTail));
    EXPECT_EQ(b.shows("OPEN"), c.cards > 0);
    size_t opens = 0;
    // Adds 1 per exact match, so the heading "OPEN" and the chip "Opened" are not counted as
    // buttons.
    for (const auto& t : b.texts()) opens += t == "Open";
    EXPECT_EQ(opens, c.cards);
  }
}

TEST(DoneScreen, CardsShareTheWidthWith24DpGaps) {
  for (size_t n : {1u, 2u, 4u}) {
    SCOPED_TRACE(n);
    Host h;
    h.Ready(fourApps());
    std::vector<std::string> ids = {"cursor", "codex", "claude", "vscode"};
    ids.resize(n);
    h.Done(ids);
    body b(1, 696, 600);
    b.lay([&](tk::Context& ctx) { return screenDone(theme(), h, ctx); });
    std::vector<tk::RectF> cards;
    for (const auto& r : b.fills(cardBg)) cards.push_back(r);
    ASSERT_EQ(cards.size(), n);
    // The gaps come off first and the rest is shared equally: four cards give (696 - 72) / 4 = 156
    // pixels, two give 336, and one takes all 696.
    const float w = (696.0f - 24 * float(n - 1)) / float(n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(cards[i].max.x - cards[i].min.x, w, 1);
      EXPECT_EQ(cards[i].min.y, cards[0].min.y);  // aligned to the top
      if (i > 0) {
        EXPECT_EQ(cards[i].min.x, cards[i - 1].max.x + 24);
      }
    }
    // Widths may be off by a pixel from rounding, but the last card still has to reach the right
    // edge exactly.
    EXPECT_EQ(cards.back().max.x, 696);
  }
}

TEST(DoneScreen, OpenedChipOnlyOnOpenedCardsAtTheTopRight) {
  Host h;
  h.Ready(fourApps());
  h.Done({"cursor", "claude"});
  // claude is the second of the two cards, so its chip is looked for on cards[1].
  h.MarkOpened("claude");
  body b(1, 696, 600);
  b.lay([&](tk::Context& ctx) { return screenDone(theme(), h, ctx); });
  size_t chips = 0;
  for (const auto& t : b.texts()) chips += t == "Opened";
  EXPECT_EQ(chips, 1u);
  const auto cards = b.fills(cardBg);
  ASSERT_EQ(cards.size(), 2u);
  const Placed chip = b.text("Opened");
  EXPECT_GT(chip.FrameRect().min.x, cards[1].min.x);
  EXPECT_LT(chip.FrameRect().min.y, cards[1].min.y + 30);
  // Both cards keep their open buttons, the opened one included.
  EXPECT_GT(b.area(&h.rows[0]->open).max.x, 0);
  // rows is indexed by application and cards by what was drawn: rows[2] is claude, shown as
  // cards[1].
  EXPECT_GT(b.area(&h.rows[2]->open).min.x, cards[1].min.x);
}

TEST(DoneScreen, FinishCentredAtTheBottomAndTheHintCutAfterThreeLines) {
  for (bool withHint : {false, true}) {
    SCOPED_TRACE(withHint);
    Host h;
    h.Ready(fourApps());
    h.Done({});
    std::string hint = "Failed to install: ChatGPT.";
    // Over 1100 characters, enough to overrun three lines at this width.
    for (int i = 0; i < 40; ++i) hint += " codex plugin install failed";
    if (withHint) h.SetHint(hint);
    body b(1, 696, 640);
    b.lay([&](tk::Context& ctx) { return screenDone(theme(), h, ctx); });
    const tk::RectF fin = b.area(&h.finish);
    // Checked with and without the hint, so a long hint must not push the button off the bottom
    // edge.
    EXPECT_EQ(fin.max.y, 640);
    EXPECT_NEAR((fin.min.x + fin.max.x) / 2, 348, 1);
    if (withHint) {
      const Placed p = b.text("Failed to install: ");
      EXPECT_EQ(b.layout(p).lines(), 3);
      EXPECT_TRUE(b.layout(p).ellipsized());
      EXPECT_EQ(p.op.color, inkMuted);
    } else {
      EXPECT_EQ(b.texts().size(), 3u);  // title, message, Finish
    }
  }
}

}  // namespace
}  // namespace quorvex::ui
