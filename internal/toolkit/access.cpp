#include "internal/toolkit/access.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>

#include "internal/toolkit/text.h"

namespace quorvex::toolkit {

const char* RoleName(Role r) {
  switch (r) {
    case Role::kNone:
      return "none";
    case Role::kWindow:
      return "window";
    case Role::kPane:
      return "pane";
    case Role::kGroup:
      return "group";
    case Role::kText:
      return "text";
    case Role::kHeading:
      return "heading";
    case Role::kLink:
      return "link";
    case Role::kButton:
      return "button";
    case Role::kCheckBox:
      return "check box";
    case Role::kList:
      return "list";
    case Role::kListItem:
      return "list item";
    case Role::kProgressBar:
      return "progress bar";
    case Role::kStatus:
      return "status";
    case Role::kAlert:
      return "alert";
    case Role::kDialog:
      return "dialog";
    case Role::kScrollPane:
      return "scroll pane";
  }
  return "none";
}

const char* EventName(AccessEvent::Kind k) {
  switch (k) {
    case AccessEvent::Kind::kFocus:
      return "focus";
    case AccessEvent::Kind::kStates:
      return "states";
    case AccessEvent::Kind::kName:
      return "name";
    case AccessEvent::Kind::kDescription:
      return "description";
    case AccessEvent::Kind::kValue:
      return "value";
    case AccessEvent::Kind::kScreen:
      return "screen";
    case AccessEvent::Kind::kAlert:
      return "alert";
    case AccessEvent::Kind::kLive:
      return "live";
  }
  return "";
}

std::string_view DefaultAction(const AccessNode& n) {
  if (n.states & kStateDisabled) return "";
  switch (n.role) {
    case Role::kButton:
      return "press";
    case Role::kLink:
      return "jump";
    case Role::kCheckBox:
      return (n.states & kStateChecked) ? "uncheck" : "check";
    default:
      return "";
  }
}

namespace {

uint64_t Mix(uint64_t a, uint64_t b) {
  // splitmix64 over the pair: ids spread well and collide only by chance.
  uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; });
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.remove_suffix(1);
  return std::string(s);
}

// Roles whose texts are their name: a control reads as one thing.
bool NamedByContent(Role r) {
  switch (r) {
    case Role::kButton:
    case Role::kLink:
    case Role::kCheckBox:
    case Role::kHeading:
    case Role::kStatus:
    case Role::kAlert:
    case Role::kProgressBar:
      return true;
    default:
      return false;
  }
}

// The raw tree as the ops give it; texts still separate nodes.
class Collector : public OpVisitor {
 public:
  Collector(const Ops& ops, std::vector<AccessNode>& nodes) : ops_(ops), nodes_(nodes) {}

  void Visit(const Ops::Op& op, const Affine& tf) override {
    switch (op.kind) {
      case Ops::Kind::kPushClipRect:
      case Ops::Kind::kPushClipRRect:
        clips_.push_back(Intersect(clips_.back(), Bounds(tf, op.rect)));
        break;
      case Ops::Kind::kPopClip:
        if (clips_.size() > 1) clips_.pop_back();
        break;
      case Ops::Kind::kNode:
        Open(ops_.semantic(op.begin), op.tag, Bounds(tf, op.rect));
        break;
      case Ops::Kind::kNodeEnd:
        if (open_.size() > 1) open_.pop_back();
        break;
      case Ops::Kind::kDescribe:
        if (Current() >= 0) Apply(nodes_[size_t(Current())], ops_.semantic(op.begin));
        break;
      case Ops::Kind::kText:
      case Ops::Kind::kNodeText: {
        if (Current() < 0) break;
        const auto& layout = ops_.text(op.begin);
        if (!layout || Blank(layout->text())) break;
        const Point s = layout->size();
        const RectF r = Bounds(tf, {op.rect.min, {op.rect.min.x + s.x, op.rect.min.y + s.y}});
        AccessNode& t = Add(Role::kText, 0, r);
        t.name = Trim(layout->text());
        break;
      }
      default:
        break;
    }
  }

  void Start(std::string_view name, Point size) {
    AccessNode root;
    root.role = Role::kWindow;
    root.name = std::string(name);
    root.id = Mix(0x51A7E, 1);
    root.bounds = ToF({{0, 0}, size});
    nodes_.push_back(std::move(root));
    open_.push_back(0);
    ordinals_.emplace_back();
  }

 private:
  // The innermost node content goes to; -1 inside a hidden one.
  int Current() const { return open_.back(); }

  void Apply(AccessNode& n, const Semantics& s) {
    if (s.fields & Semantics::kRole) n.role = s.role;
    if (s.fields & Semantics::kName) n.name = s.name;
    if (s.fields & Semantics::kDescription) n.description = s.description;
    if (s.fields & Semantics::kValue) {
      n.hasValue = s.maxValue > s.minValue;
      n.value = s.value;
      n.minValue = s.minValue;
      n.maxValue = s.maxValue;
    }
    if (s.fields & Semantics::kScroll) {
      n.scrolls = true;
      n.scroll = s.scroll;
    }
    n.states |= s.states & ~kStateHidden;
  }

  AccessNode& Add(Role role, uint64_t id, RectF bounds) {
    const int parent = Current();
    AccessNode n;
    n.role = role;
    n.parent = parent;
    n.bounds = bounds;
    if (id == 0) {
      // By place: the parent's id, the role and how many like nodes came before.
      int& k = ordinals_[size_t(parent)][uint8_t(role)];
      id = Mix(Mix(nodes_[size_t(parent)].id, uint64_t(role)), uint64_t(k++));
    }
    for (uint64_t i = 1; !ids_.insert(id).second; ++i) id = Mix(id, i);
    n.id = id;
    const RectF shown = Intersect(clips_.back(), bounds);
    if (shown.Dx() <= 0 || shown.Dy() <= 0) n.states |= kStateOffscreen;
    if (nodes_[size_t(parent)].states & kStateOffscreen) n.states |= kStateOffscreen;
    const int index = int(nodes_.size());
    nodes_.push_back(std::move(n));
    nodes_[size_t(parent)].children.push_back(index);
    ordinals_.emplace_back();
    return nodes_.back();
  }

  void Open(const Semantics& s, const void* tag, RectF bounds) {
    if (Current() < 0 || (s.states & kStateHidden)) {
      open_.push_back(-1);
      return;
    }
    if (s.role == Role::kNone) {
      // No node of its own: what it says goes to the enclosing node.
      Apply(nodes_[size_t(Current())], s);
      open_.push_back(Current());
      return;
    }
    uint64_t id = 0;
    if (tag != nullptr) {
      id = Mix(Mix(uint64_t(reinterpret_cast<uintptr_t>(tag)), 0x7A6), uint64_t(int64_t(s.item)));
    } else if (s.fields & Semantics::kKey) {
      id = Mix(s.key, 0x6B3);
    }
    AccessNode& n = Add(s.role, id, bounds);
    n.target = tag;
    Apply(n, s);
    open_.push_back(int(nodes_.size() - 1));
  }

  const Ops& ops_;
  std::vector<AccessNode>& nodes_;
  std::vector<int> open_;
  std::vector<std::unordered_map<uint8_t, int>> ordinals_;
  std::unordered_set<uint64_t> ids_;
  static constexpr float kHuge = 1e9f;
  std::vector<RectF> clips_{RectF{{-kHuge, -kHuge}, {kHuge, kHuge}}};
};

// Every text under n, in order, joined by blanks.
void Texts(const std::vector<AccessNode>& raw, int n, std::string& out) {
  for (int c : raw[size_t(n)].children) {
    const AccessNode& k = raw[size_t(c)];
    if (k.role == Role::kText) {
      if (!out.empty()) out += ' ';
      out += k.name;
    } else if (k.role != Role::kCheckBox && k.role != Role::kButton && k.role != Role::kLink) {
      Texts(raw, c, out);
    }
  }
}

bool OnlyTexts(const std::vector<AccessNode>& raw, int n) {
  for (int c : raw[size_t(n)].children) {
    if (raw[size_t(c)].role != Role::kText) return false;
  }
  return true;
}

// Copies n (and what it keeps of its subtree) into out under parent; gives its new index,
// or -1 when it is left out.
int Settle(const std::vector<AccessNode>& raw, int n, int parent, std::vector<AccessNode>& out) {
  AccessNode node = raw[size_t(n)];
  const bool absorbs =
      NamedByContent(node.role) || (node.role == Role::kListItem && OnlyTexts(raw, n));
  if (absorbs && node.name.empty()) Texts(raw, n, node.name);
  // A container with nothing to say and nothing in it is not worth a stop.
  if ((node.role == Role::kListItem || node.role == Role::kGroup) && node.name.empty() &&
      node.children.empty()) {
    return -1;
  }
  node.parent = parent;
  node.children.clear();
  const int index = int(out.size());
  out.push_back(std::move(node));
  if (absorbs) return index;
  std::vector<int> kids;
  for (int c : raw[size_t(n)].children) {
    const int k = Settle(raw, c, index, out);
    if (k >= 0) kids.push_back(k);
  }
  out[size_t(index)].children = std::move(kids);
  return index;
}

}  // namespace

AccessTree AccessTree::Build(const Ops& ops, std::string_view windowName, Point size) {
  std::vector<AccessNode> raw;
  Collector c(ops, raw);
  c.Start(windowName, size);
  Walk(ops, c);
  AccessTree t;
  t.nodes_.reserve(raw.size());
  Settle(raw, 0, -1, t.nodes_);
  for (size_t i = 0; i < t.nodes_.size(); ++i) t.index_.emplace(t.nodes_[i].id, int(i));
  return t;
}

const AccessNode* AccessTree::Find(uint64_t id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &nodes_[size_t(it->second)];
}

const AccessNode* AccessTree::Focused() const {
  for (const AccessNode& n : nodes_) {
    if (n.states & kStateFocused) return &n;
  }
  return nullptr;
}

std::string AccessTree::Text() const {
  std::string out;
  std::function<void(int, int)> line = [&](int i, int depth) {
    const AccessNode& n = nodes_[size_t(i)];
    out.append(size_t(depth) * 2, ' ');
    out += RoleName(n.role);
    if (!n.name.empty()) out += " \"" + n.name + "\"";
    if (!n.description.empty()) out += " (" + n.description + ")";
    static constexpr std::pair<uint32_t, const char*> kStates[] = {
        {kStateFocusable, "focusable"}, {kStateFocused, "focused"},
        {kStateCheckable, "checkable"}, {kStateChecked, "checked"},
        {kStateDisabled, "disabled"},   {kStateSelected, "selected"},
        {kStateOffscreen, "offscreen"},
    };
    for (const auto& [bit, name] : kStates) {
      if (n.states & bit) out += std::string(" [") + name + "]";
    }
    if (n.hasValue) {
      char v[64];
      std::snprintf(v, sizeof v, " value=%g (%g..%g)", double(n.value), double(n.minValue),
                    double(n.maxValue));
      out += v;
    }
    const std::string_view act = DefaultAction(n);
    if (!act.empty()) out += " action=" + std::string(act);
    char b[96];
    std::snprintf(b, sizeof b, " @%g,%g %gx%g", double(n.bounds.min.x), double(n.bounds.min.y),
                  double(n.bounds.Dx()), double(n.bounds.Dy()));
    out += b;
    out += '\n';
    for (int c : n.children) line(c, depth + 1);
  };
  if (!nodes_.empty()) line(0, 0);
  return out;
}

std::string LiveText(const AccessTree& tree, const AccessNode& n) {
  if (n.role != Role::kStatus && n.role != Role::kAlert && !(n.states & kStateLive)) return {};
  if (!n.name.empty()) return n.name;
  std::string out;
  std::function<void(const AccessNode&)> add = [&](const AccessNode& m) {
    for (int c : m.children) {
      const AccessNode& k = tree.nodes()[size_t(c)];
      if (!k.name.empty()) {
        if (!out.empty()) out += ' ';
        out += k.name;
      } else {
        add(k);
      }
    }
  };
  add(n);
  return out;
}

namespace {
AccessEvent Event(AccessEvent::Kind kind, uint64_t id, uint32_t states = 0) {
  AccessEvent e{kind, id, states, {}, false};
  return e;
}
}  // namespace

std::vector<AccessEvent> Diff(const AccessTree& before, const AccessTree& after) {
  using K = AccessEvent::Kind;
  std::vector<AccessEvent> ev;
  constexpr uint32_t kWatched =
      kStateChecked | kStateDisabled | kStateSelected | kStateFocusable | kStateOffscreen;
  for (const AccessNode& n : after.nodes()) {
    const AccessNode* was = before.Find(n.id);
    if ((n.role == Role::kPane || n.role == Role::kDialog) && !was) {
      ev.push_back(Event(K::kScreen, n.id));
    }
  }
  const bool first = before.nodes().size() <= 1;
  // What live regions said already: a region laid out again under another id is no news.
  std::unordered_set<std::string> said;
  for (const AccessNode& n : before.nodes()) {
    if (std::string live = LiveText(before, n); !live.empty()) said.insert(std::move(live));
  }
  for (const AccessNode& n : after.nodes()) {
    const AccessNode* was = before.Find(n.id);
    if (std::string live = LiveText(after, n); !first && !live.empty()) {
      if (was ? LiveText(before, *was) != live : !said.count(live)) {
        AccessEvent e = Event(K::kLive, n.id);
        e.text = std::move(live);
        e.assertive = n.role == Role::kAlert;
        ev.push_back(std::move(e));
      }
    }
    if (n.role == Role::kAlert) {
      if (!was || was->name != n.name) ev.push_back(Event(K::kAlert, n.id));
      continue;
    }
    if (!was) continue;
    if (const uint32_t d = (was->states ^ n.states) & kWatched)
      ev.push_back(Event(K::kStates, n.id, d));
    if (was->name != n.name) ev.push_back(Event(K::kName, n.id));
    if (was->description != n.description) ev.push_back(Event(K::kDescription, n.id));
    if (n.hasValue && (!was->hasValue || was->value != n.value))
      ev.push_back(Event(K::kValue, n.id));
  }
  const AccessNode* f = after.Focused();
  const AccessNode* g = before.Focused();
  if (f && (!g || g->id != f->id)) ev.push_back(Event(K::kFocus, f->id));
  return ev;
}

}  // namespace quorvex::toolkit
