#include <gtest/gtest.h>

#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

using testing::Box;

// Two 100x50 clickables stacked at (0,0) and (0,50), each optionally laid out, plus an
// optional third area C covering both, on top.
struct Scene {
  Clickable a, b, c;
  bool show_a = true, show_b = true, show_c = false, disable_b = false;

  void Frame(Context& ctx) {
    Stack{}.Layout(ctx, {
                            Stacked([&](Context& cx) {
                              return Column().Layout(
                                  cx, {
                                          Rigid([&](Context& x) { return Area(x, a, show_a); }),
                                          Rigid([&](Context& x) {
                                            if (disable_b) {
                                              Context d = x.Disabled();
                                              return Area(d, b, show_b);
                                            }
                                            return Area(x, b, show_b);
                                          }),
                                      });
                            }),
                            Stacked([&](Context& x) {
                              if (!show_c) return Dimensions{};
                              return c.Layout(x, Box{100, 100});
                            }),
                        });
  }
  static Dimensions Area(Context& ctx, Clickable& k, bool show) {
    if (!show) return Box{100, 50}(ctx);
    return k.Layout(ctx, [](Context& c) {
      c.SetCursor(Cursor::kHand);
      return Box{100, 50}(c);
    });
  }
};

struct InputTest : ::testing::Test {
  HeadlessWindow win{200, 200};
  Scene s;
  void Frame() {
    win.Frame([this](Context& ctx) { s.Frame(ctx); });
  }
};

TEST_F(InputTest, ClickIsSeenOnceInTheNextFrame) {
  Frame();
  EXPECT_FALSE(win.FrameRequested());
  win.Click({10, 10});
  EXPECT_TRUE(win.FrameRequested());
  EXPECT_TRUE(s.a.HasClicks());
  EXPECT_TRUE(s.a.Clicked());
  EXPECT_FALSE(s.a.HasClicks());
  EXPECT_FALSE(s.a.Clicked());
  EXPECT_FALSE(s.b.Clicked());
  Frame();
  EXPECT_FALSE(s.a.Clicked());

  // Two clicks before a frame are two clicks.
  win.Click({10, 60});
  win.Click({10, 60});
  EXPECT_TRUE(s.b.Clicked());
  EXPECT_TRUE(s.b.Clicked());
  EXPECT_FALSE(s.b.Clicked());
}

TEST_F(InputTest, UnreadClicksAreDroppedByTheNextLayout) {
  Frame();
  win.Click({10, 10});
  Frame();  // laid out without anyone reading the click
  EXPECT_FALSE(s.a.HasClicks());
  EXPECT_FALSE(s.a.Clicked());
}

TEST_F(InputTest, PressAndReleaseMustBeOnTheSameArea) {
  Frame();
  win.Move({10, 10});
  win.Pointer({PointerEvent::Kind::kPress, {10, 10}});
  win.Pointer({PointerEvent::Kind::kRelease, {10, 60}});
  EXPECT_FALSE(s.a.Clicked());
  EXPECT_FALSE(s.b.Clicked());
}

TEST_F(InputTest, OnlyAreasOfTheLastDrawnFrameGetClicks) {
  s.show_a = false;
  Frame();
  s.show_a = true;  // shown now, but not in the frame the click was routed by
  win.Click({10, 10});
  EXPECT_FALSE(s.a.Clicked());
  Frame();
  win.Click({10, 10});
  EXPECT_TRUE(s.a.Clicked());

  // Before any frame there is nothing to route to.
  HeadlessWindow fresh(200, 200);
  Clickable k;
  fresh.Click({10, 10});
  EXPECT_FALSE(k.Clicked());
}

TEST_F(InputTest, TopmostAreaWins) {
  s.show_c = true;
  Frame();
  win.Click({10, 10});
  EXPECT_TRUE(s.c.Clicked());
  EXPECT_FALSE(s.a.Clicked());
}

TEST_F(InputTest, NoInputRegistersNothing) {
  s.disable_b = true;
  Frame();
  win.Move({10, 60});
  EXPECT_EQ(win.cursor(), Cursor::kDefault);
  win.Click({10, 60});
  EXPECT_FALSE(s.b.Clicked());
  Frame();
  EXPECT_FALSE(s.b.Hovered());

  // A context without a router behaves the same.
  Ops ops;
  Context ctx = testing::MakeContext(ops, Constraints::Loose({100, 100}));
  Clickable k;
  k.Layout(ctx, Box{10, 10});
  for (const auto& op : ops.ops()) EXPECT_NE(op.kind, Ops::Kind::kArea);
}

TEST_F(InputTest, HoverAndHandCursor) {
  Frame();
  EXPECT_EQ(win.cursor(), Cursor::kDefault);
  win.Move({10, 60});
  EXPECT_TRUE(win.FrameRequested());
  EXPECT_EQ(win.cursor(), Cursor::kHand);
  Frame();
  EXPECT_TRUE(s.b.Hovered());
  EXPECT_FALSE(s.a.Hovered());
  win.Move({150, 150});
  EXPECT_EQ(win.cursor(), Cursor::kDefault);
  Frame();
  EXPECT_FALSE(s.b.Hovered());
  win.Move({10, 10});
  win.Pointer({PointerEvent::Kind::kLeave, {}});
  Frame();
  EXPECT_FALSE(s.a.Hovered());
}

TEST_F(InputTest, TabMovesFocusEnterAndSpaceClick) {
  Frame();
  win.Key({KeyEvent::Key::kEnter});
  EXPECT_FALSE(s.a.Clicked());  // nothing focused yet
  win.Key({KeyEvent::Key::kTab});
  Frame();
  EXPECT_TRUE(s.a.Focused());
  win.Key({KeyEvent::Key::kTab});
  win.Key({KeyEvent::Key::kSpace});
  EXPECT_TRUE(s.b.Clicked());
  Frame();
  EXPECT_TRUE(s.b.Focused());
  win.Key({KeyEvent::Key::kTab});  // wraps around
  win.Key({KeyEvent::Key::kEnter});
  EXPECT_TRUE(s.a.Clicked());
  win.Key({KeyEvent::Key::kTab, /*shift=*/true});
  Frame();
  EXPECT_TRUE(s.b.Focused());
  // The ring is drawn round the focused area, 2 px clear of it and 2 px wide.
  EXPECT_EQ(win.surface().Pixel(103, 75), kFocusRing);
  EXPECT_NE(win.surface().Pixel(101, 75), kFocusRing);
  // A press clears keyboard focus; focus on an area no longer laid out is lost.
  win.Click({150, 150});
  Frame();
  EXPECT_FALSE(s.b.Focused());
  win.Key({KeyEvent::Key::kTab});
  s.show_a = false;
  Frame();
  Frame();
  EXPECT_FALSE(s.a.Focused());
}

// A screen (a focus scope numbered by the screen shown) of three buttons, the last opening
// a dialog (a modal scope) of one button.
struct Screens {
  Clickable first, second, third, opener, inDialog;
  uint64_t screen = 1;
  bool dialog = false, showSecond = true, showOpener = true;

  void Frame(Context& ctx) {
    Column().Layout(
        ctx, {
                 Rigid([&](Context& x) {
                   x.ops->BeginFocusScope(screen, false);
                   const Dimensions d = Column().Layout(
                       x, {
                              Rigid([&](Context& y) {
                                return Scene::Area(y, screen == 1 ? first : third, true);
                              }),
                              Rigid([&](Context& y) {
                                return showSecond ? Scene::Area(y, second, true) : Dimensions{};
                              }),
                              Rigid([&](Context& y) {
                                return showOpener ? Scene::Area(y, opener, true) : Dimensions{};
                              }),
                          });
                   x.ops->EndFocusScope();
                   return d;
                 }),
                 Rigid([&](Context& x) {
                   if (!dialog) return Dimensions{};
                   x.ops->BeginFocusScope(100, true);
                   const Dimensions d = Scene::Area(x, inDialog, true);
                   x.ops->EndFocusScope();
                   return d;
                 }),
             });
  }
};

struct FocusScopeTest : ::testing::Test {
  HeadlessWindow win{200, 300};
  Screens s;
  // Two frames: the focus that the first one's end moves shows in the second.
  void Frames() {
    win.Frame([this](Context& ctx) { s.Frame(ctx); });
    win.Frame([this](Context& ctx) { s.Frame(ctx); });
  }
  const void* Focused() {
    for (const Clickable* c : {&s.first, &s.second, &s.third, &s.opener, &s.inDialog}) {
      if (c->Focused()) return c;
    }
    return nullptr;
  }
};

TEST_F(FocusScopeTest, WhileAReaderListensAControlAlwaysHasTheFocus) {
  win.input().SetAssistive(true);
  Frames();
  EXPECT_EQ(Focused(), &s.first) << "the first screen";
  win.Click({150, 290});  // a press clears the focus; the window is activated again
  Frames();
  ASSERT_EQ(Focused(), nullptr);
  EXPECT_TRUE(win.input().FocusFirst());
  Frames();
  EXPECT_EQ(Focused(), &s.first);
  s.dialog = true;  // opened with the mouse: the dialog still takes the focus
  Frames();
  EXPECT_EQ(Focused(), &s.inDialog);
}

TEST_F(FocusScopeTest, AMouseUserGetsNoFocusFromNewScreensOrDialogs) {
  Frames();
  s.screen = 2;
  Frames();
  s.dialog = true;
  Frames();
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_FALSE(win.input().FocusFirst()) << "no reader listens";
}

TEST_F(FocusScopeTest, ANewScreenTakesTheKeyboardFocusOnItsFirstControl) {
  Frames();
  win.Key({KeyEvent::Key::kTab});
  win.Key({KeyEvent::Key::kTab});
  Frames();
  ASSERT_EQ(Focused(), &s.second);
  s.screen = 2;
  Frames();
  EXPECT_EQ(Focused(), &s.third);
}

TEST_F(FocusScopeTest, ADialogTakesTheFocusAndGivesItBackToItsOpener) {
  Frames();
  win.Key({KeyEvent::Key::kTab, /*shift=*/true});  // the last control: the opener
  Frames();
  ASSERT_EQ(Focused(), &s.opener);
  s.dialog = true;
  Frames();
  EXPECT_EQ(Focused(), &s.inDialog);
  s.dialog = false;
  Frames();
  EXPECT_EQ(Focused(), &s.opener);
}

TEST_F(FocusScopeTest, AControlThatGoesAwayHandsTheFocusToItsNeighbour) {
  struct Case {
    const char* what;
    int tabs;  // from the start: 2 = the second control, 3 = the opener
    bool Screens::*show;
    Clickable Screens::*want;
  };
  const Case cases[] = {
      {"the control after it", 2, &Screens::showSecond, &Screens::opener},
      {"the last control: the one before it", 3, &Screens::showOpener, &Screens::second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWindow w{200, 300};
    Screens sc;
    auto frames = [&] {
      w.Frame([&](Context& ctx) { sc.Frame(ctx); });
      w.Frame([&](Context& ctx) { sc.Frame(ctx); });
    };
    frames();
    for (int i = 0; i < c.tabs; ++i) w.Key({KeyEvent::Key::kTab});
    frames();
    sc.*c.show = false;
    frames();
    EXPECT_TRUE((sc.*c.want).Focused());
  }
}

TEST(Toggle, FlipsOnItsOwnClickWhileLaidOut) {
  HeadlessWindow win(100, 100);
  Toggle t;
  bool seen_in_content = false;
  auto frame = [&](Context& ctx) {
    t.Layout(ctx, [&](Context& c) {
      seen_in_content = t.value;
      return Box{100, 100}(c);
    });
  };
  win.Frame(frame);
  EXPECT_FALSE(t.Update());
  EXPECT_FALSE(win.FrameRequested());
  win.Click({50, 50});
  win.Frame(frame);
  EXPECT_TRUE(t.value);
  EXPECT_TRUE(seen_in_content);  // the content shows the new value in the same frame
  // What was laid out before the toggle saw the old value, so a flip asks for another frame.
  EXPECT_TRUE(win.FrameRequested());
  EXPECT_TRUE(t.Update());
  EXPECT_FALSE(t.Update());
  win.Click({50, 50});
  win.Click({50, 50});
  win.Frame(frame);
  EXPECT_TRUE(t.value);  // flipped twice
  win.Click({50, 50});
  win.Frame([&](Context& ctx) {
    Context off = ctx.Disabled();
    t.Layout(off, Box{100, 100});
  });
  EXPECT_TRUE(t.value);  // laid out without input: the click is lost
}

TEST(List, ScrollsByWheelAndDragAndKeepsPosition) {
  HeadlessWindow win(100, 100);
  List list;
  std::vector<int> first_drawn;
  auto frame = [&](Context& ctx) {
    list.Layout(ctx, 10, [](Context& c, int i) {
      return Box{100, 30, 0, Color{static_cast<uint8_t>(i), 0, 0, 255}}(c);
    });
  };
  win.Frame(frame);
  EXPECT_EQ(list.position.first, 0);
  EXPECT_EQ(list.position.offset, 0);
  EXPECT_FALSE(list.position.atEnd);
  win.Pointer({PointerEvent::Kind::kScroll, {50, 50}, 40});
  win.Frame(frame);
  EXPECT_EQ(list.position.first, 1);
  EXPECT_EQ(list.position.offset, 10);
  EXPECT_EQ(win.surface().Pixel(50, 0).r, 1);
  EXPECT_EQ(win.surface().Pixel(50, 25).r, 2);
  win.Frame(frame);  // kept
  EXPECT_EQ(list.position.first, 1);
  // Drag the content down by 25 px.
  win.Pointer({PointerEvent::Kind::kPress, {50, 50}});
  win.Pointer({PointerEvent::Kind::kMove, {50, 75}});
  win.Pointer({PointerEvent::Kind::kRelease, {50, 75}});
  win.Frame(frame);
  EXPECT_EQ(list.position.first, 0);
  EXPECT_EQ(list.position.offset, 15);
  // Far past the end stops at the end.
  win.Pointer({PointerEvent::Kind::kScroll, {50, 50}, 10000});
  win.Frame(frame);
  EXPECT_TRUE(list.position.atEnd);
  EXPECT_EQ(list.position.first, 6);
  EXPECT_EQ(list.position.offset, 20);
  EXPECT_EQ(win.surface().Pixel(50, 99).r, 9);
  // Scrolling outside the list does nothing.
  win.Pointer({PointerEvent::Kind::kScroll, {500, 500}, -10000});
  win.Frame(frame);
  EXPECT_EQ(list.position.first, 6);
}

// What an assistive client asks of a list: show a row (no further than Tab would move it) or
// scroll by an amount; only a scroll area of the last frame takes either.
TEST(List, RevealsAndScrollsForAnAssistiveClient) {
  HeadlessWindow win(100, 100);
  List list;
  auto frame = [&](Context& ctx) {
    list.Layout(ctx, 10, [](Context& c, int) { return Box{100, 30}(c); });
  };
  win.Frame(frame);
  // Row 5 (150..180) lies below the view: just enough to show its end.
  EXPECT_TRUE(win.input().Reveal(&list, {{0, 150}, {100, 180}}));
  win.Frame(frame);
  EXPECT_EQ(list.extent.scroll, 80);
  // Already in view (placed where the last frame drew it): no move.
  EXPECT_TRUE(win.input().Reveal(&list, {{0, 70}, {100, 100}}));
  win.Frame(frame);
  EXPECT_EQ(list.extent.scroll, 80);
  // Row 0, above the view: its start at the top.
  EXPECT_TRUE(win.input().Reveal(&list, {{0, -80}, {100, -50}}));
  win.Frame(frame);
  EXPECT_EQ(list.extent.scroll, 0);
  EXPECT_TRUE(win.input().ScrollBy(&list, 45));
  EXPECT_TRUE(win.input().ScrollBy(&list, 10));
  win.Frame(frame);
  EXPECT_EQ(list.extent.scroll, 55);
  EXPECT_TRUE(win.input().ScrollBy(&list, 30));
  EXPECT_TRUE(win.input().ScrollBy(&list, -15, /*replace=*/true));
  win.Frame(frame);
  EXPECT_EQ(list.extent.scroll, 40);
  EXPECT_TRUE(win.input().ScrollBy(&list, 1e6f));
  win.Frame(frame);
  EXPECT_TRUE(list.position.atEnd);
  EXPECT_EQ(list.extent.scroll, 200);

  int other = 0;
  EXPECT_FALSE(win.input().Reveal(&other, {{0, 0}, {1, 1}}));
  EXPECT_FALSE(win.input().ScrollBy(&other, 10));
  EXPECT_FALSE(win.input().ScrollBy(nullptr, 10));
  win.Frame([](Context& ctx) { return Box{100, 100}(ctx); });
  EXPECT_FALSE(win.input().ScrollBy(&list, 10));  // not laid out in the last frame
}

TEST(Spinner, TurnsWithFrameTimeAndAsksForFrames) {
  HeadlessWindow win(48, 48);
  auto t0 = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
  win.SetTime(t0);
  auto frame = [](Context& ctx) {
    Context c = ctx;
    c.constraints = Constraints::Exact({48, 48});
    Spinner{Color{0, 0, 255, 255}}.Layout(c);
  };
  win.Frame(frame);
  EXPECT_TRUE(win.FrameRequested());
  // At turn 0 the arc runs from the right-most point clockwise through the bottom and left
  // to the top; the top-right quarter stays open.
  EXPECT_GT(win.surface().Pixel(45, 24).a, 0);
  EXPECT_GT(win.surface().Pixel(24, 45).b, 200);
  EXPECT_EQ(win.surface().Pixel(40, 8), (Color{255, 255, 255, 255}));
  win.SetTime(t0 + std::chrono::milliseconds(500));
  win.Frame(frame);
  EXPECT_EQ(win.surface().Pixel(8, 40), (Color{255, 255, 255, 255}));
  EXPECT_GT(win.surface().Pixel(40, 8).b, 200);
}

}  // namespace
}  // namespace quorvex::toolkit
