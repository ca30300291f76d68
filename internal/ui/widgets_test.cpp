// Buttons, chips, check box and progress bar: sizes in dp as drawn, looks, and whether a
// button takes clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "internal/toolkit/headless.h"
#include "internal/toolkit/text.h"
#include "internal/ui/buttons.h"
#include "internal/ui/chips.h"
#include "internal/ui/theme.h"
#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;
using Kind = tk::Ops::Kind;
using testing::px;
using testing::theme;

// Width in pixels of a one-line label as buttons and chips set it.
int labelWidth(float scale, float sp, int weight, const std::string& text) {
  // The limits are far wider than a label in these tests needs, so the result is its natural
  // width, neither wrapped nor cut. The separate canvas keeps the measuring text out of the op
  // list under test.
  Canvas cv(scale, tk::Constraints::Loose({100000, 100000}));
  tk::Label l = lbl(theme(), sp, weight, ink, text);
  l.maxLines = 1;
  return l.Layout(cv.ctx).size.x;
}

// Lays out one enabled button without a click state and gives only its size. The default limits
// leave room for the content and have no minimum, so the result is the button's own choice.
tk::Point hug(float scale, btnKind kind, const std::string& label,
              tk::Constraints c = tk::Constraints::Loose({4000, 4000})) {
  Canvas cv(scale, c);
  return hugBtn(theme(), nullptr, kind, true, label, cv.ctx).size;
}

TEST(HugBtn, WidthIsContentPlusInsetsAtLeastTheKindsMinimum) {
  for (float s : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(s);
    const Canvas dp(s);
    // Hides the px helper of ui_testutil.h so that dp values use this loop's scale. It goes
    // through the same Dp call, so the expected sums round piece by piece.
    auto px = [&](float v) { return dp.ctx.Dp(v); };
    // "Finish" plus 2 x 32 dp is narrower than the primary minimum.
    ASSERT_LT(labelWidth(s, 13.5f, 700, "Finish") + 2 * px(32), px(136));
    // The minimum applies to the whole button, insets included: 136 x 42 at scale 1, 204 x 63 at
    // scale 1.5.
    EXPECT_EQ(hug(s, btnPrimary, "Finish"), (tk::Point{px(136), px(42)}));
    // A label under 40 dp gives the outline minimum.
    ASSERT_LT(labelWidth(s, 13.5f, 600, "OK"), px(40));
    EXPECT_EQ(hug(s, btnOutline, "OK"), (tk::Point{px(104), px(42)}));
    // The download button has no minimum: icon, gap, label, insets.
    const int cursor = px(16) + px(8) + labelWidth(s, 13.5f, 600, "Download Cursor") + 2 * px(16);
    // This kind differs from the others here in both insets and height: 16 dp at each side instead
    // of 32, and 32 dp high instead of 42.
    EXPECT_EQ(hug(s, btnDownload, "Download Cursor"), (tk::Point{cursor, px(32)}));
    // A wide label: its width plus the insets.
    const std::string wide = "Install the Quorvex MCP server into every selected app";
    EXPECT_EQ(hug(s, btnPrimary, wide).x, labelWidth(s, 13.5f, 700, wide) + 2 * px(32));
    // The reload button has the same 16 dp icon and 8 dp gap as the download button, but the 32 dp
    // insets of the text buttons.
    EXPECT_EQ(hug(s, btnReload, "Check again").x,
              px(16) + px(8) + labelWidth(s, 13.5f, 600, "Check again") + 2 * px(32));
  }
}

TEST(HugBtn, ContentIsLimitedTo520DpOnOneLineEndingInEllipsis) {
  std::string longLabel;
  // Twelve copies of 27 characters make a 324-character label, far beyond 520 dp at this text
  // size.
  for (int i = 0; i < 12; ++i) longLabel += "a rather long button label ";
  for (float s : {1.0f, 1.5f}) {
    Canvas cv(s, tk::Constraints::Loose({4000, 4000}));
    const tk::Point size = hugBtn(theme(), nullptr, btnOutline, true, longLabel, cv.ctx).size;
    // The limit covers the content only, and the insets are added to it: 520 + 2 x 32 = 584 px at
    // scale 1, and 780 + 2 x 48 = 876 px at scale 1.5.
    EXPECT_EQ(size, (tk::Point{cv.ctx.Dp(520) + 2 * cv.ctx.Dp(32), cv.ctx.Dp(42)}));
    auto texts = cv.Drawn(Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    // The text op's begin is the index of its laid-out text in the op list, which is where the
    // line count and the ellipsis can be read.
    const auto& layout = cv.ops.text(texts[0].op.begin);
    EXPECT_EQ(layout->lines(), 1);
    EXPECT_TRUE(layout->ellipsized());
  }
}

TEST(HugBtn, IncomingConstraintsDoNotChangeItsSize) {
  const tk::Point natural = hug(1, btnOutline, "Cancel");
  EXPECT_GE(natural.x, 104);
  // A 50 dp column, and a cell that demands 300 x 80.
  EXPECT_EQ(hug(1, btnOutline, "Cancel", {{0, 0}, {50, 400}}), natural);
  // Exact makes the minimum equal to the maximum, so this covers being stretched, while the 50 px
  // column covers being squeezed.
  EXPECT_EQ(hug(1, btnOutline, "Cancel", tk::Constraints::Exact({300, 80})), natural);
}

TEST(HugBtn, LooksPerKindAndDisabledPrimary) {
  struct Case {
    btnKind kind;
    bool enabled;
    Color fill, border, label;
  };
  // Disabling changes the primary look only; outline and reload keep their usual colours. The
  // value 42 matches no kind and has to fall back to primary.
  const Case cases[] = {
      {btnPrimary, true, accent, accent, white},
      {btnPrimary, false, accentDisabled, accentDisabled, white},
      {btnKind(42), false, accentDisabled, accentDisabled, white},  // unknown: primary
      {btnOutline, true, surface, btnBorder, inkBody},
      {btnOutline, false, surface, btnBorder, inkBody},
      {btnDownload, true, surface, btnBorder, accent},
      {btnReload, false, surface, btnBorder, inkBody},
  };
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure message: the unknown kind 42, disabled,
    // shows as 420.
    SCOPED_TRACE(int(c.kind) * 10 + int(c.enabled));
    Canvas cv(1, tk::Constraints::Loose({800, 800}));
    hugBtn(theme(), nullptr, c.kind, c.enabled, "Go", cv.ctx);
    auto fills = cv.Drawn(Kind::kFillRRect);
    // Only the first fill, the background, is examined, so the count is left open. The check for
    // emptiness must stop the test before fills[0] is read.
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].op.color, c.fill);
    EXPECT_EQ(fills[0].op.radii.tl, 10);
    auto strokes = cv.Drawn(Kind::kStrokeRRect);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].op.color, c.border);
    EXPECT_EQ(strokes[0].op.width, 1);
    auto texts = cv.Drawn(Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].op.color, c.label);
  }
}

TEST(HugBtn, TakesClicksAndShowsTheHandOnlyWhenEnabledWithAState) {
  struct Case {
    bool enabled;
    bool wantClick;
  };
  // Both cases pass a click state, so enabled alone decides the outcome.
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.enabled);
    tk::HeadlessWindow win(300, 100, 1);
    tk::Clickable state;
    auto frame = [&](tk::Context& ctx) {
      hugBtn(theme(), &state, btnPrimary, c.enabled, "Install MCP", ctx);
    };
    // The button must have been laid out once before a click can hit it. No frame follows the
    // click, so nothing consumes it before HasClicks looks.
    win.Frame(frame);
    // The button sits at the origin and is at least 136 x 42 px, so this point is inside it. The
    // cursor is then read without a further move.
    win.Click({20, 20});
    EXPECT_EQ(win.cursor(), c.enabled ? tk::Cursor::kHand : tk::Cursor::kDefault);
    EXPECT_EQ(state.HasClicks(), c.wantClick);
    // Outside the button nothing is clickable.
    win.Move({250, 80});
    // At y = 80 the pointer is below the 42 px high button, whatever width its label gives it.
    EXPECT_EQ(win.cursor(), tk::Cursor::kDefault);
  }
}

TEST(StretchBtn, TakesTheMinimumWidthRaisedTo136Dp) {
  struct Case {
    float scale;
    int minDp;
    int wantDp;
  };
  // A minimum of 0 or 100 dp is raised to 136, while 300 dp is kept. At scale 1.5 these come to
  // 204 and 450 px.
  for (const Case& c : {Case{1, 0, 136}, Case{1, 300, 300}, Case{1.5f, 0, 136},
                        Case{1.5f, 300, 300}, Case{1, 100, 136}}) {
    // The 400 dp maximum is wider than every expected result, so a button that filled the
    // available width instead would fail.
    Canvas cv(c.scale, {{px(c.scale, float(c.minDp)), 0}, {px(c.scale, 400), 500}});
    tk::Clickable open;
    const tk::Dimensions d = stretchBtn(theme(), open, "Open", cv.ctx);
    EXPECT_EQ(d.size, (tk::Point{cv.ctx.Dp(float(c.wantDp)), cv.ctx.Dp(40)}));
    auto texts = cv.Drawn(Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].op.color, white);
    const tk::RectF r = texts[0].FrameRect();
    const int lw = labelWidth(c.scale, 13.5f, 700, "Open");
    // The label is centred. Both sides drop the fraction, so an odd remainder does not fail the
    // comparison.
    EXPECT_EQ(int(r.min.x), (d.size.x - lw) / 2);
  }
}

TEST(ActionsRow, PairPlus12DpOrAtTheRightEndOfAFullWidthMinimum) {
  auto box = [](int w, int h) {
    return [w, h](tk::Context& c) {
      c.ops->FillRRect({{0, 0}, {float(w), float(h)}}, {}, ink);
      return tk::Dimensions{{w, h}, 0};
    };
  };
  Canvas loose(1, tk::Constraints::Loose({600, 100}));
  // 100 + 12 + 136 = 248 px wide, and as high as the taller child.
  EXPECT_EQ(actionsRow(box(100, 42), box(136, 42), loose.ctx).size, (tk::Point{248, 42}));

  Canvas full(1.5f, {{900, 0}, {900, 100}});
  EXPECT_EQ(actionsRow(box(100, 30), box(136, 42), full.ctx).size.x, 900);
  auto fills = full.Drawn(Kind::kFillRRect);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].FrameRect().max.x, 900);
  // The children are sized in pixels and do not scale, but the gap does: 12 dp is 18 px here, so
  // the first child ends at 900 - 136 - 18 = 746.
  EXPECT_EQ(fills[0].FrameRect().max.x, 900 - 136 - 18);
  EXPECT_EQ(fills[0].FrameRect().min.y, 6);  // centred on the taller one
}

TEST(ReloadGlyph, SixteenDpArcAndArrowhead) {
  Canvas cv(1);
  EXPECT_EQ(reloadGlyph(inkBody, cv.ctx).size, (tk::Point{16, 16}));
  // Of gives the ops as recorded, without transforms, so the path coordinates below are relative
  // to the glyph's own box.
  auto strokes = cv.Of(Kind::kStrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].width, 2);  // 1.6 dp rounds to 2
  // A path op holds no points itself; begin is the index of its first command in the list shared
  // by all paths.
  const auto& arc = cv.ops.path_cmds()[strokes[0].begin];
  ASSERT_EQ(arc.verb, tk::Path::Verb::kArc);
  // 0.33 x 16 = 5.28, checked with a tolerance because the points are floats.
  EXPECT_NEAR(arc.p[1].x, 5.28f, 1e-4);                // radius 0.33 s
  EXPECT_NEAR(arc.p[2].y, 3 * 3.14159265f / 2, 1e-4);  // 270 degrees clockwise
  auto fills = cv.Of(Kind::kFillPath);
  ASSERT_EQ(fills.size(), 1u);
  const auto& first = cv.ops.path_cmds()[fills[0].begin];
  EXPECT_NEAR(first.p[0].y, 8 - 5.28f - 3.2f, 1e-4);  // 0.48 px above the box
  EXPECT_NEAR(first.p[0].x, 7, 1e-4);                 // one pixel left of the centre

  Canvas big(1.5f);
  EXPECT_EQ(reloadGlyph(inkBody, big.ctx).size, (tk::Point{24, 24}));
}

TEST(Chips, HugTheirContentInsideAStretchingParent) {
  for (float s : {1.0f, 1.5f}) {
    Canvas loose(s, tk::Constraints::Loose({1000, 200}));
    const tk::Point natural = statusChip(theme(), true, loose.ctx).size;
    // Minimum and maximum are both 1000 x 200 here, so a chip that obeyed its minimum would fill
    // the parent instead of keeping its natural size.
    Canvas stretched(s, {{1000, 200}, {1000, 200}});
    EXPECT_EQ(statusChip(theme(), true, stretched.ctx).size, natural);
    // Dot, gap, label and the 7 / 10 dp side insets.
    const int want = loose.ctx.Dp(6) + loose.ctx.Dp(6) + labelWidth(s, 11, 700, "Detected") +
                     loose.ctx.Dp(7) + loose.ctx.Dp(10);
    // The parts are rounded one by one, as the layout does: at scale 1.5 the 7 dp inset is 10.5 px
    // and has to become whole pixels before it is added.
    EXPECT_EQ(natural.x, want);
    // The pill is fully round: radius half its height.
    auto pills = loose.Drawn(Kind::kFillRRect);
    ASSERT_EQ(pills.size(), 1u);
    // The halving is done in whole pixels, so an odd height such as 25 expects a radius of 12, not
    // 12.5.
    EXPECT_EQ(pills[0].op.radii.tl, float(natural.y / 2));
    EXPECT_EQ(pills[0].FrameRect().max.x, float(natural.x));
  }
}

TEST(Chips, TextsAndColours) {
  struct Case {
    std::function<tk::Dimensions(tk::Context&)> chip;
    std::string text;
    Color fg, bg;
    bool dot;
  };
  const Case cases[] = {
      {[](tk::Context& c) { return statusChip(theme(), true, c); }, "Detected", success, successBg,
       true},
      {[](tk::Context& c) { return statusChip(theme(), false, c); }, "Undetected", neutral,
       neutralBg, true},
      // What the app holds of Quorvex, once read, in the place of "Detected".
      {[](tk::Context& c) { return statusChip(theme(), true, c, linkConnected); }, "Connected",
       success, successBg, true},
      {[](tk::Context& c) { return statusChip(theme(), true, c, linkRepair); }, "Needs repair",
       warning, warningBg, true},
      {[](tk::Context& c) { return statusChip(theme(), true, c, linkNone); }, "Detected", success,
       successBg, true},
      {[](tk::Context& c) { return statusChip(theme(), false, c, linkConnected); }, "Undetected",
       neutral, neutralBg, true},
      {[](tk::Context& c) { return noteChip(theme(), "cursor", c); },
       "Most recommended \u2014 very easy setup", success, successBg, true},
      {[](tk::Context& c) { return noteChip(theme(), "vscode", c); }, "Highest expert level",
       warning, warningBg, true},
      {[](tk::Context& c) { return openedChip(theme(), c); }, "Opened", neutral, neutralBg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Canvas cv(1, tk::Constraints::Loose({1000, 200}));
    c.chip(cv.ctx);
    auto texts = cv.Drawn(Kind::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(testing::TextOf(cv.ops, texts[0].op), c.text);
    EXPECT_EQ(texts[0].op.color, c.fg);
    EXPECT_EQ(cv.Drawn(Kind::kFillRRect)[0].op.color, c.bg);
    auto dots = cv.Drawn(Kind::kFillEllipse);
    EXPECT_EQ(dots.size(), c.dot ? 1u : 0u);
    if (c.dot) {
      EXPECT_EQ(dots[0].op.color, c.fg);
    }
  }
}

TEST(NoteChip, UnknownIDTakesNoSpaceAndDrawsNothing) {
  // The 50 x 50 minimum shows that the empty size wins over the constraints. The ID differs from a
  // known one only in its capital letter.
  Canvas cv(1, {{50, 50}, {500, 500}});
  EXPECT_EQ(noteChip(theme(), "Cursor", cv.ctx).size, (tk::Point{0, 0}));
  // Looks at the recorded list rather than the drawn ops, so even a clip or an offset left behind
  // would fail.
  EXPECT_TRUE(cv.ops.ops().empty());
}

TEST(Ratings, PerApplicationTextsComparedExactly) {
  EXPECT_EQ(levelNote("codex"), "Easy setup \u2014 requires Codex");
  EXPECT_TRUE(noteEasy("codex"));
  EXPECT_EQ(levelBlurb("claude"), "Works well with Code mode, Chat mode is very limited");
  EXPECT_FALSE(noteEasy("claude"));
  EXPECT_EQ(levelBlurb("vscode"), "Requires additional plugins with paid versions of AI models");
  EXPECT_EQ(levelBlurb("cursor"),
            "Works well with the free version, easy install, best experience");
  // Near misses: empty, wrong case, a trailing space and an app without a rating. None may be
  // trimmed or folded into a known ID.
  for (const char* id : {"", "Cursor", "cursor ", "windsurf"}) {
    EXPECT_EQ(levelNote(id), "");
    EXPECT_EQ(levelBlurb(id), "");
    EXPECT_FALSE(noteEasy(id));
  }
}

TEST(Checkbox, TwentyDpWhateverTheRoomAndItsTwoPictures) {
  for (float s : {1.0f, 1.5f}) {
    // The first demands 100 px, the second allows only 5; the box must be neither stretched nor
    // squeezed.
    for (tk::Constraints c : {tk::Constraints::Exact({100, 100}), tk::Constraints::Loose({5, 5})}) {
      Canvas ticked(s, c);
      EXPECT_EQ(checkbox(true, ticked.ctx).size, (tk::Point{ticked.ctx.Dp(20), ticked.ctx.Dp(20)}));
      // The ticked box is drawn as a picture, the empty one from a rounded fill and a border, so
      // the presence of an image op tells them apart.
      EXPECT_EQ(ticked.Drawn(Kind::kImage).size(), 1u);
      Canvas empty(s, c);
      EXPECT_EQ(checkbox(false, empty.ctx).size, (tk::Point{empty.ctx.Dp(20), empty.ctx.Dp(20)}));
      EXPECT_TRUE(empty.Drawn(Kind::kImage).empty());
      auto fill = empty.Drawn(Kind::kFillRRect);
      ASSERT_EQ(fill.size(), 1u);
      EXPECT_EQ(fill[0].op.color, boxFill);
      EXPECT_EQ(fill[0].op.radii.tl, float(empty.ctx.Dp(6)));
      auto line = empty.Drawn(Kind::kStrokeRRect);
      ASSERT_EQ(line.size(), 1u);
      EXPECT_EQ(line[0].op.color, inkMuted);
      EXPECT_EQ(line[0].op.width, float(empty.ctx.Dp(2)));
    }
  }
}

TEST(Checkbox, ATickedBoxOnATintedRowShowsTheTintAtItsCorners) {
  for (float scale : {1.0f, 2.0f}) {
    // The window's background is the row tint and the frame draws only the box, so a corner keeps
    // the tint only if the picture leaves it uncovered.
    tk::HeadlessWindow win(40, 40, scale, rowSelected);
    win.Frame([](tk::Context& ctx) { checkbox(true, ctx); });
    const int s = px(scale, 20);
    // The last pixel of the box is s - 1: 19 at scale 1, 39 at scale 2.
    for (tk::Point corner : {tk::Point{0, 0}, {s - 1, 0}, {0, s - 1}, {s - 1, s - 1}}) {
      EXPECT_EQ(win.surface().Pixel(corner.x, corner.y), rowSelected)
          << scale << ": " << corner.x << "," << corner.y;
    }
    // A point in the middle of the top edge, slightly inside the box: (10, 2) at scale 1 and (20,
    // 5) at scale 2. It proves that the picture was drawn at all.
    EXPECT_EQ(win.surface().Pixel(s / 2, s / 8), accent) << scale;
  }
}

TEST(ProgressBar, FillIsTheClampedPercentageOfTheWidthTruncated) {
  struct Case {
    int pct, width, wantFill;  // wantFill 0: no fill op
  };
  // -5 and 150 are clamped to 0 and 100. 99 % of 101 px is 99.99, which is cut to 99, so the bar
  // looks full only at 100 %.
  const Case cases[] = {{-5, 500, 0},  {0, 500, 0},   {150, 500, 500}, {1, 500, 5},
                        {33, 100, 33}, {99, 101, 99}, {100, 101, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pct);
    // Loose constraints: the bar still takes the whole maximum width.
    Canvas cv(1, tk::Constraints::Loose({c.width, 300}));
    EXPECT_EQ(progressBar(c.pct, cv.ctx).size, (tk::Point{c.width, 8}));
    auto fills = cv.Drawn(Kind::kFillRRect);
    // The track is always drawn, and first. At zero there must be no second op at all, not one of
    // zero width.
    ASSERT_EQ(fills.size(), c.wantFill > 0 ? 2u : 1u);
    EXPECT_EQ(fills[0].op.color, track);
    EXPECT_EQ(fills[0].FrameRect().max.x, float(c.width));
    if (c.wantFill > 0) {
      EXPECT_EQ(fills[1].op.color, accent);
      EXPECT_EQ(fills[1].FrameRect().max.x, float(c.wantFill));
    }
    auto clips = cv.Drawn(Kind::kPushClipRRect);
    ASSERT_EQ(clips.size(), 1u);
    // Half of the 8 px height, which makes the ends of the clip fully round.
    EXPECT_EQ(clips[0].op.radii.tl, 4);
  }
}

}  // namespace
}  // namespace quorvex::ui
