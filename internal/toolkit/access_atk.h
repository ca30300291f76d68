// The accessibility tree on Linux: ATK objects over AccessTree (access.h), served to screen
// readers on the accessibility bus by the AT-SPI bridge (atk-bridge-2.0), without GTK.
//
// Start gives the process an application object holding one frame, the window, and starts
// the bridge; it gives null when the bridge cannot start (no session bus, no accessibility
// bus, NO_AT_BRIDGE=1), and then leaves nothing behind, so the window runs as without it.
// While an adapter lives, the window records semantics in every frame and hands the ops to
// Update, which builds the tree, keeps one object per node id (a client's reference stays
// good across frames; the object of a node that goes away turns defunct), and raises what
// changed: focus, states, names, descriptions, values, children (a new screen), alerts.
//
// Everything runs on the window's thread, the bridge included: it answers clients only
// inside Pump, which the window calls on every turn of its loop. A client's action or focus
// request comes back through Hooks during Pump. One adapter at a time per process.
//
// Keys: a screen reader has its own commands on the keyboard (where am I, say all, flat
// review), so it must see every key before the window acts on it. The window hands each key
// press and release to DeliverKey first; the bridge passes it on to the reader (AtkUtil's key
// event listeners), and a key the reader consumed must never reach the window's controls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"

namespace quorvex::toolkit {

namespace atk_detail {
struct Publisher;
}

class AtkAdapter {
 public:
  struct Hooks {
    // The window's drawing area in screen coordinates; the tree's pixels are spread over it.
    std::function<Rect()> screenRect;
    // A client asks for the action or the focus of the node whose target is tag; true when
    // the window took it (and will draw a frame to show it).
    std::function<bool(const void*tag)> activate, focus;
  };

  // A key as the X server reported it, the way GTK hands it to the bridge.
  struct KeyInfo {
    bool press = true;     // a press, or else a release
    uint32_t keyval = 0;   // the keysym, with the modifiers applied (XK_KP_Enter, XK_a, ...)
    uint32_t state = 0;    // the modifier mask (ShiftMask, ControlMask, Mod1Mask, ...)
    std::string text;      // what the key types, or the keysym's name for one that types nothing
    uint16_t keycode = 0;  // the hardware key code
    uint32_t time = 0;     // the server's timestamp, in milliseconds
  };
  // Gives the key to every key event listener the bridge added; true when one consumed it.
  // Process-wide, like the listeners (AtkUtil has no context argument); false when none.
  static bool DeliverKey(const KeyInfo& key);

  // name: the application's and the window's; size: the window in tree pixels.
  static std::unique_ptr<AtkAdapter> Start(const std::string& name, Point size, Hooks hooks);
  ~AtkAdapter();
  AtkAdapter(const AtkAdapter&) = delete;
  AtkAdapter& operator=(const AtkAdapter&) = delete;

  // After a frame drawn with semantics on: its ops, size in pixels.
  void Update(const Ops& ops, Point size);
  // The window gained or lost the desktop's keyboard focus.
  void SetActive(bool active);
  // Serves what waits on the bridge's connections; true when there was anything.
  bool Pump();

 private:
  explicit AtkAdapter(std::unique_ptr<atk_detail::Publisher> p);
  // Tells a reader the window is (no longer) active, and where its focus is.
  void Announce(bool active);
  std::unique_ptr<atk_detail::Publisher> p_;
};

}  // namespace quorvex::toolkit
