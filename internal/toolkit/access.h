// The accessibility tree of a frame, and what changed from one frame to the next.
//
// AccessTree::Build reads the semantic ops of a drawn frame (semantics.h) into plain nodes
// for the platform's screen-reader interface to publish: role, name, description, states,
// value, bounds in window pixels, and the interaction state that takes its action. Texts a
// control draws become its name unless it was given one; other texts are text nodes. A node
// keeps its id from frame to frame: it comes from the interaction state that keys it
// (Clickable, Toggle, List and its element index), from a key the widget gives, or else
// from its parent's id, its role and its place among its parent's like nodes.
//
// Diff compares two trees and gives the events to raise: focus moved, states changed (a box
// ticked), a name, description or value changed, a screen or dialog appeared, an alert
// appeared or changed its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/toolkit/geom.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/semantics.h"

namespace quorvex::toolkit {

struct AccessNode {
  uint64_t id = 0;
  Role role = Role::kNone;
  std::string name, description;
  uint32_t states = 0;
  bool hasValue = false;
  float value = 0, minValue = 0, maxValue = 0;
  bool scrolls = false;  // a scroll area: `target` takes the router's Reveal and ScrollBy
  ScrollExtent scroll;
  RectF bounds;                  // window pixels, unclipped
  const void* target = nullptr;  // the interaction state its action and focus go to
  int parent = -1;
  std::vector<int> children;
};

// The node's default action as a verb ("press", "jump", "check", "uncheck"); "" for none.
std::string_view DefaultAction(const AccessNode& n);

class AccessTree {
 public:
  // Node 0 is the window, named windowName, over (0, 0)-size.
  static AccessTree Build(const Ops& ops, std::string_view windowName, Point size);

  const std::vector<AccessNode>& nodes() const { return nodes_; }
  const AccessNode& root() const { return nodes_[0]; }
  const AccessNode* Find(uint64_t id) const;
  // The node with the keyboard focus; null when none has it.
  const AccessNode* Focused() const;
  // One line per node, indented by depth: role, "name", description, states, value, bounds.
  std::string Text() const;

 private:
  std::vector<AccessNode> nodes_;
  std::unordered_map<uint64_t, int> index_;
};

struct AccessEvent {
  enum class Kind { kFocus, kStates, kName, kDescription, kValue, kScreen, kAlert, kLive };
  Kind kind;
  uint64_t id;
  uint32_t states = 0;     // kStates: the bits that changed
  std::string text;        // kLive: what to announce
  bool assertive = false;  // kLive: at once (an alert), or else when the reader is free
};

// A live region's text: its name, or else its content's texts in order; "" for other nodes.
// Status and alert nodes are live, and any node with kStateLive.
std::string LiveText(const AccessTree& tree, const AccessNode& n);
const char* EventName(AccessEvent::Kind k);

// Events in tree order: screens and dialogs that appeared, then per node states, name,
// description, value, alerts and live regions (one that appeared with something to say, or
// whose text changed; none in the first tree after an empty one: nothing has changed for
// the user yet), then focus last (a reader speaks the new place after it has
// heard what changed there).
std::vector<AccessEvent> Diff(const AccessTree& before, const AccessTree& after);

}  // namespace quorvex::toolkit
