/*
 * Runs the toolkit's frame cycle without a display, either one call at a time or through Run's
 * blocking loop. Input passes through input_, whose answer feeds requested_; Frame then clears
 * ops_, lets the callback record into it, ends the input frame and works out when the next frame
 * is due. Pixels are made from the recorded ops when surface() is called. The event queue, wake
 * and close flags, frame count and clipboard are shared between threads under mu_, while ops_,
 * input_ and requested_ belong to the thread that runs frames and have no lock.
 */
#include "internal/toolkit/headless.h"

#include <cmath>
#include <utility>

namespace quorvex::toolkit {

namespace {

int64_t Ns(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

HeadlessWindow::HeadlessWindow(int width, int height, float pxPerDp, Color background)
    : width_(width),
      height_(height),
      px_per_dp_(pxPerDp),
      px_per_sp_(pxPerDp),
      background_(background) {}

// Sizes round to the nearest pixel: 333 dp at a scale of 1.5 is 499.5, which gives 500.
HeadlessWindow::HeadlessWindow(const WindowOptions& o, float pxPerDp)
    : HeadlessWindow(static_cast<int>(std::lround(o.widthDp * pxPerDp)),
                     static_cast<int>(std::lround(o.heightDp * pxPerDp)), pxPerDp, o.background) {}

void HeadlessWindow::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  requested_ = true;
}

void HeadlessWindow::SetScale(float pxPerDp, float pxPerSp) {
  px_per_dp_ = pxPerDp;
  px_per_sp_ = pxPerSp;
  requested_ = true;
}

void HeadlessWindow::Pointer(const PointerEvent& e) {
  // Or-ed in, so an event that changes nothing cannot cancel a request still waiting for its
  // frame.
  requested_ |= input_.Pointer(e);
}
void HeadlessWindow::Key(const KeyEvent& e) {
  requested_ |= input_.Key(e);
}

void HeadlessWindow::ListenSemantics(std::string name) {
  listening_ = true;
  tree_name_ = std::move(name);
  ops_.SetSemantics(true);
}

void HeadlessWindow::Move(PointF p) {
  Pointer({PointerEvent::Kind::kMove, p, 0});
}

void HeadlessWindow::Click(PointF p) {
  Move(p);
  Pointer({PointerEvent::Kind::kPress, p, 0});
  Pointer({PointerEvent::Kind::kRelease, p, 0});
}

void HeadlessWindow::Frame(const FrameFn& fn) {
  // One timestamp serves both the callback and NextFrame, so deadlines are judged against the time
  // the frame was drawn for.
  const auto now = fixed_time_ ? time_ : std::chrono::steady_clock::now();
  ops_.Reset();
  Context ctx;
  ctx.constraints = Constraints::Exact({width_, height_});
  ctx.pxPerDp = px_per_dp_;
  ctx.pxPerSp = px_per_sp_;
  ctx.now = now;
  ctx.ops = &ops_;
  ctx.input = &input_;
  fn(ctx);
  // Kept apart from width_ and height_: after a later Resize, surface() must still render these
  // ops at the size they were laid out for.
  frame_w_ = width_;
  frame_h_ = height_;
  rendered_ = false;
  if (listening_) {
    // Built and compared before it replaces tree_, because Diff needs the previous tree. The first
    // listening frame is compared with a default-constructed one.
    AccessTree next = AccessTree::Build(ops_, tree_name_, {width_, height_});
    events_ = Diff(tree_, next);
    tree_ = std::move(next);
  }
  bool hover_changed = input_.EndFrame(ops_);
  FrameRequest req = NextFrame(ops_, now);
  // Assigned, not or-ed: the frame just run has served the earlier input, so only a hover change
  // or the ops themselves can ask for another at once.
  requested_ = hover_changed || req.now;
  next_at_ns_ = req.at_ns;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++frames_;
  }
  cv_.notify_all();
}

const Surface& HeadlessWindow::surface() const {
  if (!rendered_) {
    image_ = renderer_.Render(ops_, frame_w_, frame_h_, background_);
    rendered_ = true;
  }
  return image_;
}

int HeadlessWindow::frames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return frames_;
}

void HeadlessWindow::Invalidate() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    wake_ = true;
  }
  cv_.notify_all();
}

void HeadlessWindow::Close() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

Error HeadlessWindow::SetClipboard(std::string_view text) {
  std::lock_guard<std::mutex> lock(mu_);
  clipboard_ = text;
  return Error();
}

std::string HeadlessWindow::clipboard() const {
  std::lock_guard<std::mutex> lock(mu_);
  return clipboard_;
}

void HeadlessWindow::Destroy(Error err) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    // Set under the same lock as closed_, so Run cannot see the window closed and miss the error.
    destroy_err_ = std::move(err);
  }
  cv_.notify_all();
}

void HeadlessWindow::Post(const PointerEvent& e) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.emplace_back(e);
  }
  cv_.notify_all();
}

void HeadlessWindow::Post(const KeyEvent& e) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.emplace_back(e);
  }
  cv_.notify_all();
}

Error HeadlessWindow::Run(const FrameFn& frame) {
  // Makes the first pass draw a frame without waiting for input.
  requested_ = true;
  for (;;) {
    std::deque<Event> events;
    {
      std::unique_lock<std::mutex> lock(mu_);
      auto ready = [this] { return closed_ || wake_ || !queue_.empty() || requested_; };
      if (next_at_ns_ != 0) {
        auto deadline =
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next_at_ns_));
        // False means the deadline passed with nothing else ready, so the timed frame itself is
        // now due.
        if (!cv_.wait_until(lock, deadline, ready)) {
          requested_ = true;
          next_at_ns_ = 0;
        }
      } else {
        cv_.wait(lock, ready);
      }
      // Closing wins over queued input, which is left undelivered. After a plain Close the error
      // is still the default one.
      if (closed_) return destroy_err_;
      // Swapped out so the events are handled with the lock released. Frame locks mu_ itself, and
      // its callback may call Invalidate or Close; the mutex is not recursive.
      events.swap(queue_);
      if (wake_) requested_ = true;
      wake_ = false;
    }
    for (const Event& e : events) {
      if (auto* p = std::get_if<PointerEvent>(&e)) {
        Pointer(*p);
      } else {
        Key(std::get<KeyEvent>(e));
      }
    }
    // Covers a wait ended by an event at or after the deadline: the due frame is drawn in this
    // pass instead of the next.
    if (next_at_ns_ != 0 && Ns(std::chrono::steady_clock::now()) >= next_at_ns_) {
      requested_ = true;
    }
    if (requested_) {
      requested_ = false;
      Frame(frame);
      std::lock_guard<std::mutex> lock(mu_);
      // The callback, or another thread, may have closed the window during the frame.
      if (closed_) return destroy_err_;
    }
  }
}

bool HeadlessWindow::WaitFrames(int n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return frames_ >= n; });
}

}  // namespace quorvex::toolkit
