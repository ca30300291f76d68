// A window without a display, driven in-process by tests and tools.
//
// Two ways to drive it:
// - Step by step on one thread: feed events (Pointer, Key, Click), run Frame(fn), read the
//   image (surface(), WritePNG) and what the frame asked for (FrameRequested, cursor).
//   Frames only lay out and record ops; the last frame is rendered to pixels when surface()
//   is first asked for after it, so tests of layout, ops and input never render.
// - As a real event loop: Run(fn) on one thread; Post/Invalidate/Close from others; the loop
//   runs frames when input or requests arrive, exactly like the SDL window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "internal/toolkit/access.h"
#include "internal/toolkit/input.h"
#include "internal/toolkit/render.h"
#include "internal/toolkit/window.h"

namespace quorvex::toolkit {

class HeadlessWindow : public Window {
 public:
  // A window of width x height pixels at pxPerDp (pxPerSp the same).
  HeadlessWindow(int width, int height, float pxPerDp = 1,
                 Color background = Color{255, 255, 255, 255});
  // A window sized from options in dp at scale.
  HeadlessWindow(const WindowOptions& options, float pxPerDp);

  // -- step by step (one thread) --
  void Resize(int width, int height);
  void SetScale(float pxPerDp, float pxPerSp);
  // Frame time; advances by itself only when set (default: steady_clock now at each frame).
  void SetTime(std::chrono::steady_clock::time_point t) {
    time_ = t;
    fixed_time_ = true;
  }
  void Pointer(const PointerEvent& e);
  void Key(const KeyEvent& e);
  void Move(PointF p);
  void Click(PointF p);  // move, press, release
  // Lays out and ends one frame (no rendering).
  void Frame(const FrameFn& fn);
  // Whether the last frame or input since asked for another frame (now or later).
  bool FrameRequested() const { return requested_ || next_at_ns_ != 0; }
  // The last frame's pixels, rendered on first use after each frame. Same thread as Frame.
  const Surface& surface() const;
  const Ops& ops() const { return ops_; }
  Cursor cursor() const { return input_.CurrentCursor(); }
  Input& input() { return input_; }
  int frames() const;
  float pxPerDp() const { return px_per_dp_; }
  // Semantics, as a platform window records them while a screen reader listens: every
  // frame records them and builds the accessibility tree named name, with the events since
  // the tree before. Same thread as Frame.
  void ListenSemantics(std::string name);
  const AccessTree& tree() const { return tree_; }
  const std::vector<AccessEvent>& events() const { return events_; }

  // -- event loop (Run on one thread, the rest from any) --
  void Invalidate() override;
  void Close() override;
  // Ends Run with err as the window system's error.
  void Destroy(Error err);
  void Post(const PointerEvent& e);
  void Post(const KeyEvent& e);
  Error Run(const FrameFn& frame) override;
  // Kept in the window itself: tests read it back with clipboard().
  Error SetClipboard(std::string_view text) override;
  std::string clipboard() const;
  // Waits until at least n frames have been drawn in total (false on timeout).
  bool WaitFrames(int n, std::chrono::milliseconds timeout);

 private:
  using Event = std::variant<PointerEvent, KeyEvent>;
  int width_, height_;
  float px_per_dp_, px_per_sp_;
  Color background_;
  bool fixed_time_ = false;
  std::chrono::steady_clock::time_point time_{};
  Ops ops_;
  Input input_;
  int frame_w_ = 0, frame_h_ = 0;  // size of the last frame
  mutable OffscreenRenderer renderer_;
  mutable Surface image_;
  mutable bool rendered_ = true;
  bool requested_ = true;
  int64_t next_at_ns_ = 0;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Event> queue_;
  bool wake_ = false, closed_ = false;
  Error destroy_err_;
  int frames_ = 0;
  std::string clipboard_;
  bool listening_ = false;
  std::string tree_name_;
  AccessTree tree_;
  std::vector<AccessEvent> events_;
};

}  // namespace quorvex::toolkit
