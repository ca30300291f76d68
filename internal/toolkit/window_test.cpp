/*
 * Tests the event loop: when frames are drawn and how Run ends. The headless tests run the loop on
 * a second thread and read its Error only after join, since that variable has no other
 * synchronisation. The platform test keeps Run on the thread that opened the window and sends its
 * requests from a helper.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "internal/toolkit/test_util.h"

namespace quorvex::toolkit {
namespace {

using namespace std::chrono_literals;
using testing::Box;

TEST(HeadlessRun, DrawsOnRequestAndInputOnlyAndClosesFromAFrame) {
  HeadlessWindow win(100, 100);
  Clickable quit;
  std::atomic<int> quit_seen{0};
  Error err;
  std::thread t([&] {
    err = win.Run([&](Context& ctx) {
      if (quit.Clicked()) {
        quit_seen++;
        win.Close();
      }
      quit.Layout(ctx, Box{50, 50});
    });
  });
  ASSERT_TRUE(win.WaitFrames(1, 30s));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(win.frames(), 1);  // idle: nothing asked for a frame
  win.Invalidate();
  ASSERT_TRUE(win.WaitFrames(2, 30s));
  // The earlier frames have laid out the button, so (10, 10) falls inside its 50 by 50 box.
  win.Post(PointerEvent{PointerEvent::Kind::kMove, {10, 10}});
  win.Post(PointerEvent{PointerEvent::Kind::kPress, {10, 10}});
  win.Post(PointerEvent{PointerEvent::Kind::kRelease, {10, 10}});
  // Returns only once the click has reached a frame, since nothing else here closes the window.
  t.join();
  EXPECT_TRUE(err.ok());
  EXPECT_EQ(quit_seen.load(), 1);
}

TEST(HeadlessRun, DestroyCarriesTheError) {
  HeadlessWindow win(10, 10);
  Error err;
  std::thread t([&] { err = win.Run([](Context&) {}); });
  ASSERT_TRUE(win.WaitFrames(1, 30s));
  win.Destroy(Error("display lost"));
  t.join();
  EXPECT_EQ(err.text(), "display lost");
}

TEST(HeadlessRun, SpinnerKeepsFramesComing) {
  HeadlessWindow win(30, 30);
  std::thread t([&] { win.Run([](Context& ctx) { Spinner{Color{0, 0, 0, 255}}.Layout(ctx); }); });
  // With no Invalidate here, the later frames come from the spinner's own 40 ms requests.
  EXPECT_TRUE(win.WaitFrames(4, 60s));
  win.Close();
  t.join();
}

// The platform window (SDL with its dummy driver here, a real Win32 window on Windows).
TEST(PlatformWindow, RunsFramesOnRequestsFromOtherThreads) {
  auto opened = OpenWindow(
      {.title = "test", .widthDp = 200, .heightDp = 100, .minWidthDp = 100, .minHeightDp = 50});
  ASSERT_TRUE(opened.err.ok()) << opened.err.text();
  Window& win = *opened.value;
  std::atomic<int> frames{0};
  std::atomic<int> width{0};
  std::thread helper([&] {
    auto wait_for = [&](int n) {
      // Gives up after 6000 waits of 10 ms, about a minute, so Close is still reached when frames
      // stop coming.
      for (int i = 0; i < 6000 && frames.load() < n; ++i) std::this_thread::sleep_for(10ms);
    };
    wait_for(1);
    win.Invalidate();
    wait_for(2);
    win.Close();
  });
  Error err = win.Run([&](Context& ctx) {
    frames++;
    width = ctx.constraints.max.x;
    Fill(ctx, Color{0, 0, 255, 255});
  });
  helper.join();
  EXPECT_TRUE(err.ok()) << err.text();
  // At least 2, as the window system may ask for frames of its own.
  EXPECT_GE(frames.load(), 2);
  EXPECT_EQ(width.load(), 200);
}

}  // namespace
}  // namespace quorvex::toolkit
