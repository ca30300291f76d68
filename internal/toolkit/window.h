// Windows: one top-level window driven by a frame function.
//
// Run() is the event loop: it waits for events (input, frame requests, resizes, close) and
// calls frame with a fresh Context (exact constraints of the window size, its scale, the
// frame time, the input router and an emptied op list) whenever something needs drawing;
// then it renders the ops and shows them. It draws nothing while nothing asks for it. Run
// returns when the window is closed: no error for a plain close, the window system's error
// otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/toolkit/color.h"
#include "internal/toolkit/layout.h"

namespace quorvex::toolkit {

struct WindowOptions {
  std::string title;
  float widthDp = 760, heightDp = 700;
  float minWidthDp = 0, minHeightDp = 0;
  Color background{255, 255, 255, 255};  // what the frame paints over
};

using FrameFn = std::function<void(Context&)>;

class Window {
 public:
  virtual ~Window() = default;
  // Asks for a frame; safe from any thread, coalesced. The window must outlive every
  // thread that may call it (the wizard ends the process without destroying it).
  virtual void Invalidate() = 0;
  // Asks the window to close; Run then returns with no error. Safe from any thread.
  virtual void Close() = 0;
  // Runs the event loop on the calling thread until the window is closed.
  virtual Error Run(const FrameFn& frame) = 0;
  // Puts UTF-8 text on the system clipboard (SDL's on Linux, CF_UNICODETEXT on Windows),
  // replacing what was there. Call it on the thread that runs Run.
  virtual Error SetClipboard(std::string_view text) = 0;
};

// Opens the platform's window: SDL on Linux, Win32 on Windows (the build picks one). It
// stays hidden until its first frame is drawn. Sizes in dp are converted with the display's
// scale (Xft.dpi / 96 on X11, the monitor's DPI / 96 on Windows, followed when the window
// moves to another monitor). Must be called on the thread that will call Run.
Result<std::unique_ptr<Window>> OpenWindow(const WindowOptions& options);

}  // namespace quorvex::toolkit
