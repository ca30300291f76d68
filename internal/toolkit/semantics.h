// Semantics: what a widget is to a person who cannot see the screen.
//
// While a frame is laid out, widgets say what they are (a role, a name, states, a value)
// through semantic ops in the frame's op list, nested like the widgets themselves:
// Ops::PushNode opens a node over a rectangle, Ops::Describe adds to the innermost open node,
// Ops::PopNode closes it. Clickable, Toggle and List open their nodes by themselves; the
// text a label draws is read from its text op. A tree is built from these ops only while a
// screen reader listens (access.h); while nobody does, Ops drops them at the door, so a frame
// pays one test per widget.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex::toolkit {

enum class Role : uint8_t {
  kNone,  // no node of its own: its content belongs to the enclosing node
  kWindow,
  kPane,   // a screen, or another region with a name
  kGroup,  // a part of a screen that holds others
  kText,
  kHeading,
  kLink,
  kButton,
  kCheckBox,
  kList,
  kListItem,
  kProgressBar,
  kStatus,  // a line that changes as work goes on
  kAlert,   // an error people must hear about when it appears
  kDialog,
  kScrollPane,
};

const char* RoleName(Role r);

// Node states, as bits.
inline constexpr uint32_t kStateFocusable = 1u << 0;
inline constexpr uint32_t kStateFocused = 1u << 1;
inline constexpr uint32_t kStateCheckable = 1u << 2;
inline constexpr uint32_t kStateChecked = 1u << 3;
inline constexpr uint32_t kStateDisabled = 1u << 4;
inline constexpr uint32_t kStateSelected = 1u << 5;
inline constexpr uint32_t kStateOffscreen = 1u << 6;  // worked out by the tree: clipped away
inline constexpr uint32_t kStateHidden = 1u << 7;  // the node and its content stay out of the tree
// A live region: what it says is announced when it appears and whenever it changes (status
// and alert nodes are live without it).
inline constexpr uint32_t kStateLive = 1u << 8;

// A vertical scroll area's measures in pixels: its content's height, the part shown, and how
// far the shown part starts into the content.
struct ScrollExtent {
  float total = 0, view = 0, offset = 0;
};

// What a widget says about itself. In Ops::Describe only the fields named in `fields` count;
// states are always added to the node's.
struct Semantics {
  enum : uint8_t { kRole = 1, kName = 2, kDescription = 4, kValue = 8, kKey = 16, kScroll = 32 };
  uint8_t fields = 0;
  Role role = Role::kNone;
  uint32_t states = 0;
  std::string name, description;
  // A value in a range (a progress bar's percentage); there is none while max <= min.
  float value = 0, minValue = 0, maxValue = 0;
  // Identity a widget gives its node when it has no interaction state to key it; 0 = none.
  uint64_t key = 0;
  int item = -1;        // a list element's index in its list
  ScrollExtent scroll;  // the node scrolls its content (vertically)
};

}  // namespace quorvex::toolkit
