#include "internal/toolkit/access_atk.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/toolkit/access.h"

#ifndef QX_TOOLKIT_VERSION
#define QX_TOOLKIT_VERSION "0"
#endif

namespace quorvex::toolkit {

namespace atk_detail {

struct Publisher;

// The instance behind every object a client sees: a node of the current tree by its id, or
// the application (id 0).
struct Object {
  AtkObject parent;
  Publisher* owner;  // null once its node has gone: the object is then defunct
  uint64_t id;
  Role role;
  bool announcer;  // the window's notification object (Publisher::announcer)
};

struct ObjectClass {
  AtkObjectClass parent;
};

struct Publisher {
  std::string name;
  AtkAdapter::Hooks hooks;
  AccessTree tree;
  std::unordered_map<uint64_t, AtkObject*> objects;  // one reference each
  AtkObject* app = nullptr;  // the process's application object, shared by every publisher
  bool active = false;
  uint64_t focused = 0;
  // Speaks for live regions: a notification in the window that shows with each text to
  // announce, which is what Orca speaks without the user's action (it ignores a live region's
  // name change away from its focus). Not among the window's children: nothing to walk to.
  AtkObject* announcer = nullptr;
  std::string announced;  // what it says now

  AtkObject* ObjectAt(int index) const {
    auto it = objects.find(tree.nodes()[size_t(index)].id);
    return it == objects.end() ? nullptr : it->second;
  }
};

}  // namespace atk_detail

namespace {

using atk_detail::Object;
using atk_detail::ObjectClass;
using atk_detail::Publisher;

// The one live publisher: AtkUtil's get_root has no context argument.
Publisher* g_live = nullptr;

Object* Obj(gpointer p) {
  return static_cast<Object*>(p);
}

const AccessNode* NodeOf(gpointer p) {
  const Object* o = Obj(p);
  if (!o->owner || o->id == 0) return nullptr;
  return o->owner->tree.Find(o->id);
}

AtkRole AtkRoleFor(Role r) {
  switch (r) {
    case Role::kWindow:
      return ATK_ROLE_FRAME;
    case Role::kPane:
      return ATK_ROLE_PANEL;
    case Role::kGroup:
      return ATK_ROLE_GROUPING;
    case Role::kText:
      return ATK_ROLE_LABEL;
    case Role::kHeading:
      return ATK_ROLE_HEADING;
    case Role::kLink:
      return ATK_ROLE_LINK;
    case Role::kButton:
      return ATK_ROLE_PUSH_BUTTON;
    case Role::kCheckBox:
      return ATK_ROLE_CHECK_BOX;
    case Role::kList:
      return ATK_ROLE_LIST;
    case Role::kListItem:
      return ATK_ROLE_LIST_ITEM;
    case Role::kProgressBar:
      return ATK_ROLE_PROGRESS_BAR;
    case Role::kStatus:
      return ATK_ROLE_STATUSBAR;
    case Role::kAlert:
      return ATK_ROLE_ALERT;
    case Role::kDialog:
      return ATK_ROLE_DIALOG;
    case Role::kScrollPane:
      return ATK_ROLE_SCROLL_PANE;
    case Role::kNone:
      break;
  }
  return ATK_ROLE_UNKNOWN;
}

// --- AtkObject ---

const gchar* GetName(AtkObject* a) {
  const Object* o = Obj(a);
  if (o->announcer) return o->owner ? o->owner->announced.c_str() : "";
  if (o->id == 0) return o->owner ? o->owner->name.c_str() : "";
  const AccessNode* n = NodeOf(a);
  return n ? n->name.c_str() : "";
}

const gchar* GetDescription(AtkObject* a) {
  const AccessNode* n = NodeOf(a);
  return n ? n->description.c_str() : "";
}

AtkRole GetRole(AtkObject* a) {
  if (Obj(a)->announcer) return ATK_ROLE_NOTIFICATION;
  return Obj(a)->id == 0 ? ATK_ROLE_APPLICATION : AtkRoleFor(Obj(a)->role);
}

bool IsLive(const AccessNode& n) {
  return n.role == Role::kStatus || n.role == Role::kAlert || (n.states & kStateLive);
}

// A live region says so as a web page's would: readers that follow live regions read it.
AtkAttributeSet* GetAttributes(AtkObject* a) {
  const AccessNode* n = NodeOf(a);
  if (!n || !IsLive(*n)) return nullptr;
  const char* how = n->role == Role::kAlert ? "assertive" : "polite";
  AtkAttributeSet* set = nullptr;
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"live", how},
                                    {"container-live", how},
                                    {"atomic", "true"},
                                    {"container-atomic", "true"}}) {
    auto* at = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    at->name = g_strdup(name);
    at->value = g_strdup(value);
    set = g_slist_append(set, at);
  }
  return set;
}

AtkObject* GetParent(AtkObject* a) {
  if (Obj(a)->announcer) {
    return Obj(a)->owner ? Obj(a)->owner->ObjectAt(0) : nullptr;
  }
  const AccessNode* n = NodeOf(a);
  if (!n) return nullptr;
  Publisher* p = Obj(a)->owner;
  return n->parent < 0 ? p->app : p->ObjectAt(n->parent);
}

gint GetNChildren(AtkObject* a) {
  const Object* o = Obj(a);
  if (!o->owner || o->announcer) return 0;
  if (o->id == 0) return 1;
  const AccessNode* n = NodeOf(a);
  return n ? gint(n->children.size()) : 0;
}

AtkObject* RefChild(AtkObject* a, gint i) {
  const Object* o = Obj(a);
  AtkObject* child = nullptr;
  if (o->announcer) return nullptr;
  if (o->owner && o->id == 0) {
    if (i == 0) child = o->owner->ObjectAt(0);
  } else if (const AccessNode* n = NodeOf(a)) {
    if (i >= 0 && size_t(i) < n->children.size())
      child = o->owner->ObjectAt(n->children[size_t(i)]);
  }
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint GetIndexInParent(AtkObject* a) {
  const AccessNode* n = NodeOf(a);
  if (!n) return -1;
  if (n->parent < 0) return 0;
  const auto& siblings = Obj(a)->owner->tree.nodes()[size_t(n->parent)].children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (&Obj(a)->owner->tree.nodes()[size_t(siblings[i])] == n) return gint(i);
  }
  return -1;
}

AtkStateSet* RefStateSet(AtkObject* a) {
  AtkStateSet* s = atk_state_set_new();
  const Object* o = Obj(a);
  if (o->announcer && o->owner) {
    for (AtkStateType t :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
      atk_state_set_add_state(s, t);
    }
    return s;
  }
  if (o->owner && o->id == 0) return s;
  const AccessNode* n = NodeOf(a);
  if (!n) {
    atk_state_set_add_state(s, ATK_STATE_DEFUNCT);
    return s;
  }
  if (!(n->states & kStateDisabled)) {
    atk_state_set_add_state(s, ATK_STATE_ENABLED);
    atk_state_set_add_state(s, ATK_STATE_SENSITIVE);
  }
  atk_state_set_add_state(s, ATK_STATE_VISIBLE);
  if (!(n->states & kStateOffscreen)) atk_state_set_add_state(s, ATK_STATE_SHOWING);
  static constexpr std::pair<uint32_t, AtkStateType> kBits[] = {
      {kStateFocusable, ATK_STATE_FOCUSABLE}, {kStateFocused, ATK_STATE_FOCUSED},
      {kStateCheckable, ATK_STATE_CHECKABLE}, {kStateChecked, ATK_STATE_CHECKED},
      {kStateSelected, ATK_STATE_SELECTED},
  };
  for (const auto& [bit, state] : kBits) {
    if (n->states & bit) atk_state_set_add_state(s, state);
  }
  if (n->parent < 0) {
    atk_state_set_add_state(s, ATK_STATE_RESIZABLE);
    if (o->owner->active) atk_state_set_add_state(s, ATK_STATE_ACTIVE);
  }
  return s;
}

// --- AtkComponent ---

void GetExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType type) {
  *x = *y = *w = *h = 0;
  const AccessNode* n = NodeOf(c);
  if (!n) return;
  const Publisher* p = Obj(c)->owner;
  const Rect screen = p->hooks.screenRect();
  const float px = p->tree.root().bounds.Dx();
  const float scale = px > 0 && screen.Dx() > 0 ? screen.Dx() / px : 1;
  PointF origin;
  if (type == ATK_XY_SCREEN) origin = {float(screen.min.x), float(screen.min.y)};
  RectF b = n->bounds;
  if (type == ATK_XY_PARENT && n->parent >= 0) {
    const PointF at = p->tree.nodes()[size_t(n->parent)].bounds.min;
    b = {{b.min.x - at.x, b.min.y - at.y}, {b.max.x - at.x, b.max.y - at.y}};
  }
  *x = gint(std::lround(origin.x + b.min.x * scale));
  *y = gint(std::lround(origin.y + b.min.y * scale));
  *w = gint(std::lround(b.Dx() * scale));
  *h = gint(std::lround(b.Dy() * scale));
}

AtkLayer GetLayer(AtkComponent* c) {
  const AccessNode* n = NodeOf(c);
  return n && n->parent < 0 ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

gboolean GrabFocus(AtkComponent* c) {
  const AccessNode* n = NodeOf(c);
  if (!n || !n->target || !(n->states & kStateFocusable)) return FALSE;
  return Obj(c)->owner->hooks.focus(n->target);
}

// --- AtkAction (buttons, check boxes, links) ---

// The verb of the node's action, also while it is disabled (it then does nothing).
const gchar* Verb(const AccessNode& n) {
  AccessNode v;
  v.role = n.role;
  v.states = n.states & ~kStateDisabled;
  return DefaultAction(v).data();
}

gint GetNActions(AtkAction*) {
  return 1;
}

gboolean DoAction(AtkAction* a, gint i) {
  const AccessNode* n = NodeOf(a);
  if (i != 0 || !n || !n->target || (n->states & kStateDisabled)) return FALSE;
  return Obj(a)->owner->hooks.activate(n->target);
}

const gchar* GetActionName(AtkAction* a, gint i) {
  const AccessNode* n = NodeOf(a);
  return i == 0 && n ? Verb(*n) : nullptr;
}

const gchar* GetActionText(AtkAction*, gint) {
  return "";
}

// --- AtkValue (the progress bar) ---

void SetDouble(GValue* v, double d) {
  if (G_IS_VALUE(v)) g_value_unset(v);
  g_value_init(v, G_TYPE_DOUBLE);
  g_value_set_double(v, d);
}

void GetValueAndText(AtkValue* v, gdouble* value, gchar** text) {
  const AccessNode* n = NodeOf(v);
  *value = n ? n->value : 0;
  if (text) *text = nullptr;
}

AtkRange* GetRange(AtkValue* v) {
  const AccessNode* n = NodeOf(v);
  return n && n->hasValue ? atk_range_new(n->minValue, n->maxValue, nullptr) : nullptr;
}

void GetCurrentValue(AtkValue* v, GValue* out) {
  const AccessNode* n = NodeOf(v);
  SetDouble(out, n ? n->value : 0);
}

void GetMinimumValue(AtkValue* v, GValue* out) {
  const AccessNode* n = NodeOf(v);
  SetDouble(out, n ? n->minValue : 0);
}

void GetMaximumValue(AtkValue* v, GValue* out) {
  const AccessNode* n = NodeOf(v);
  SetDouble(out, n ? n->maxValue : 0);
}

// --- types: one per set of interfaces, so a text never offers an action ---

void ObjectClassInit(gpointer klass, gpointer) {
  AtkObjectClass* k = ATK_OBJECT_CLASS(klass);
  k->get_name = GetName;
  k->get_description = GetDescription;
  k->get_role = GetRole;
  k->get_parent = GetParent;
  k->get_n_children = GetNChildren;
  k->ref_child = RefChild;
  k->get_index_in_parent = GetIndexInParent;
  k->ref_state_set = RefStateSet;
  k->get_attributes = GetAttributes;
}

void ComponentInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkComponentIface*>(iface);
  i->get_extents = GetExtents;
  i->get_layer = GetLayer;
  i->grab_focus = GrabFocus;
}

void ActionInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkActionIface*>(iface);
  i->get_n_actions = GetNActions;
  i->do_action = DoAction;
  i->get_name = GetActionName;
  i->get_localized_name = GetActionName;
  i->get_description = GetActionText;
  i->get_keybinding = GetActionText;
}

void ValueInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkValueIface*>(iface);
  i->get_value_and_text = GetValueAndText;
  i->get_range = GetRange;
  i->get_current_value = GetCurrentValue;
  i->get_minimum_value = GetMinimumValue;
  i->get_maximum_value = GetMaximumValue;
}

GType RegisterType(GType parent, const char* name, GClassInitFunc classInit,
                   GInterfaceInitFunc ifaceInit, GType iface) {
  const GTypeInfo info = {
      sizeof(ObjectClass), nullptr, nullptr, classInit, nullptr, nullptr,
      sizeof(Object),      0,       nullptr, nullptr,
  };
  const GType t = g_type_register_static(parent, name, &info, GTypeFlags(0));
  const GInterfaceInfo i = {ifaceInit, nullptr, nullptr};
  g_type_add_interface_static(t, iface, &i);
  return t;
}

GType PlainType() {
  static const GType t = RegisterType(ATK_TYPE_OBJECT, "QxAccessible", ObjectClassInit,
                                      ComponentInit, ATK_TYPE_COMPONENT);
  return t;
}

void NoInterface(gpointer, gpointer) {}

GType TypeFor(Role r) {
  switch (r) {
    case Role::kWindow: {
      // A window to the bridge: its activation is announced (AtkWindow's signals).
      static const GType t =
          RegisterType(PlainType(), "QxAccessibleWindow", nullptr, NoInterface, ATK_TYPE_WINDOW);
      return t;
    }
    case Role::kButton:
    case Role::kCheckBox:
    case Role::kLink: {
      static const GType t =
          RegisterType(PlainType(), "QxAccessibleAction", nullptr, ActionInit, ATK_TYPE_ACTION);
      return t;
    }
    case Role::kProgressBar: {
      static const GType t =
          RegisterType(PlainType(), "QxAccessibleValue", nullptr, ValueInit, ATK_TYPE_VALUE);
      return t;
    }
    default:
      return PlainType();
  }
}

AtkObject* NewObject(Publisher* p, uint64_t id, Role role) {
  auto* o = static_cast<Object*>(g_object_new(TypeFor(role), nullptr));
  o->owner = p;
  o->id = id;
  o->role = role;
  o->announcer = false;
  return ATK_OBJECT(o);
}

// Makes the object of a node that has gone defunct and drops our reference; a client that still
// holds it reads the defunct state.
void Retire(AtkObject* a) {
  Obj(a)->owner = nullptr;
  atk_object_notify_state_change(a, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(a);
}

// The application object lives as long as the process: a bridge that failed to start may
// still hold it.
AtkObject* g_app = nullptr;

AtkObject* GetRoot() {
  return g_live ? g_app : nullptr;
}
const gchar* GetToolkitName() {
  return "Quorvex";
}
const gchar* GetToolkitVersion() {
  return QX_TOOLKIT_VERSION;
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The key event listeners (the bridge adds one when it starts), by the id AtkUtil gave.
struct KeyListener {
  guint id;
  AtkKeySnoopFunc fn;
  gpointer data;
};
std::vector<KeyListener>& KeyListeners() {
  static std::vector<KeyListener> list;
  return list;
}

// The bridge adds its listeners (the key listener last) only once a reader is known to listen;
// whatever was announced before went to nobody. Pump then says again where the user is.
bool g_listeners_came = false;

guint AddKeyListener(AtkKeySnoopFunc fn, gpointer data) {
  static guint next = 1;
  if (!fn) return 0;
  g_listeners_came = true;
  KeyListeners().push_back({next, fn, data});
  return next++;
}

void RemoveKeyListener(guint id) {
  auto& list = KeyListeners();
  list.erase(
      std::remove_if(list.begin(), list.end(), [id](const KeyListener& l) { return l.id == id; }),
      list.end());
}

// The class hooks that make this process's objects the ones the bridge serves. Set once: the
// bridge keeps the application object it got.
void InstallUtil() {
  static const bool once = [] {
    // The window says nothing on its streams: the bridge's complaints (no accessibility bus)
    // are not the user's business.
    for (const char* domain : {"dbind", "atk-bridge", "Atspi"}) {
      g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), Quiet,
                        nullptr);
    }
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = GetToolkitName;
    util->get_toolkit_version = GetToolkitVersion;
    util->add_key_event_listener = AddKeyListener;
    util->remove_key_event_listener = RemoveKeyListener;
    g_app = NewObject(nullptr, 0, Role::kNone);
    return true;
  }();
  (void)once;
}

}  // namespace

AtkAdapter::AtkAdapter(std::unique_ptr<Publisher> p) : p_(std::move(p)) {}

std::unique_ptr<AtkAdapter> AtkAdapter::Start(const std::string& name, Point size, Hooks hooks) {
  // The bridge reports success for NO_AT_BRIDGE=1 without serving anyone: the tree would be
  // built for nobody.
  if (const char* no = std::getenv("NO_AT_BRIDGE"); no && std::atof(no) == 1) return nullptr;
  InstallUtil();
  if (g_live) return nullptr;

  auto p = std::make_unique<Publisher>();
  p->name = name;
  p->hooks = std::move(hooks);
  p->tree = AccessTree::Build(Ops(), name, size);
  p->app = g_app;
  Obj(g_app)->owner = p.get();
  const AccessNode& root = p->tree.root();
  p->objects.emplace(root.id, NewObject(p.get(), root.id, root.role));
  g_live = p.get();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    g_live = nullptr;
    Obj(g_app)->owner = nullptr;
    for (auto& [id, o] : p->objects) Retire(o);
    return nullptr;
  }
  return std::unique_ptr<AtkAdapter>(new AtkAdapter(std::move(p)));
}

AtkAdapter::~AtkAdapter() {
  atk_bridge_adaptor_cleanup();
  g_live = nullptr;
  Obj(g_app)->owner = nullptr;
  for (auto& [id, o] : p_->objects) Retire(o);
  if (p_->announcer) Retire(p_->announcer);
}

bool AtkAdapter::DeliverKey(const KeyInfo& key) {
  InstallUtil();
  AtkKeyEventStruct e{};
  e.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
  e.state = key.state;
  e.keyval = key.keyval;
  e.length = gint(key.text.size());
  e.string = const_cast<gchar*>(key.text.c_str());
  e.keycode = key.keycode;
  e.timestamp = key.time;
  // Every listener hears the key, as in GTK; one that consumes it is enough. A copy: a
  // listener may remove itself.
  const std::vector<KeyListener> list = KeyListeners();
  bool consumed = false;
  for (const KeyListener& l : list) consumed |= l.fn(&e, l.data) != FALSE;
  return consumed;
}

bool AtkAdapter::Pump() {
  bool any = false;
  while (g_main_context_iteration(nullptr, FALSE)) any = true;
  // A reader started listening while the window was already active (the bridge starts after
  // the window is shown): it has heard nothing of it yet.
  if (std::exchange(g_listeners_came, false) && p_->active) Announce(true);
  return any;
}

void AtkAdapter::SetActive(bool active) {
  if (p_->active == active) return;
  p_->active = active;
  if (AtkObject* frame = p_->ObjectAt(0)) {
    atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, active);
  }
  Announce(active);
}

void AtkAdapter::Announce(bool active) {
  Publisher& p = *p_;
  AtkObject* frame = p.ObjectAt(0);
  if (!frame) return;
  // The window's activation, then the control that has the focus in it: what a reader says
  // when the user comes back to the window (a focus that arrives later is told by Update).
  g_signal_emit_by_name(frame, active ? "activate" : "deactivate");
  if (!active || p.focused == 0) return;
  if (auto it = p.objects.find(p.focused); it != p.objects.end()) {
    atk_object_notify_state_change(it->second, ATK_STATE_FOCUSED, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    atk_focus_tracker_notify(it->second);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

void AtkAdapter::Update(const Ops& ops, Point size) {
  Publisher& p = *p_;
  AccessTree next = AccessTree::Build(ops, p.name, size);
  const std::vector<AccessEvent> events = Diff(p.tree, next);

  // Each object's children as clients knew them.
  std::unordered_map<AtkObject*, std::vector<AtkObject*>> before;
  for (const AccessNode& n : p.tree.nodes()) {
    auto& kids = before[p.objects.at(n.id)];
    for (int c : n.children) kids.push_back(p.objects.at(p.tree.nodes()[size_t(c)].id));
  }

  p.tree = std::move(next);
  std::vector<AtkObject*> gone;
  for (const AccessNode& n : p.tree.nodes()) {
    auto [it, added] = p.objects.try_emplace(n.id, nullptr);
    if (!added && Obj(it->second)->role != n.role) {
      gone.push_back(it->second);  // same id, another kind of thing: a new object
      added = true;
    }
    if (added) it->second = NewObject(&p, n.id, n.role);
  }
  for (auto it = p.objects.begin(); it != p.objects.end();) {
    if (p.tree.Find(it->first)) {
      ++it;
    } else {
      gone.push_back(it->second);
      it = p.objects.erase(it);
    }
  }

  // Children that went and came (a new screen is a new child of the window).
  for (const AccessNode& n : p.tree.nodes()) {
    AtkObject* self = p.objects.at(n.id);
    auto was = before.find(self);
    if (was == before.end()) continue;  // new: its own arrival announces its children
    std::vector<AtkObject*> now;
    for (int c : n.children) now.push_back(p.objects.at(p.tree.nodes()[size_t(c)].id));
    if (now == was->second) continue;
    const auto& old = was->second;
    for (size_t i = old.size(); i-- > 0;) {
      if (std::find(now.begin(), now.end(), old[i]) == now.end()) {
        g_signal_emit_by_name(self, "children-changed::remove", guint(i), old[i]);
      }
    }
    for (size_t i = 0; i < now.size(); ++i) {
      if (std::find(old.begin(), old.end(), now[i]) == old.end()) {
        g_signal_emit_by_name(self, "children-changed::add", guint(i), now[i]);
      }
    }
  }
  for (AtkObject* o : gone) Retire(o);

  std::string live;  // what the live regions that changed say
  for (const AccessEvent& e : events) {
    AtkObject* o = p.objects.at(e.id);
    const AccessNode& n = *p.tree.Find(e.id);
    switch (e.kind) {
      case AccessEvent::Kind::kStates:
        if (e.states & kStateChecked) {
          atk_object_notify_state_change(o, ATK_STATE_CHECKED, (n.states & kStateChecked) != 0);
        }
        if (e.states & kStateDisabled) {
          const bool on = !(n.states & kStateDisabled);
          atk_object_notify_state_change(o, ATK_STATE_ENABLED, on);
          atk_object_notify_state_change(o, ATK_STATE_SENSITIVE, on);
        }
        if (e.states & kStateSelected) {
          atk_object_notify_state_change(o, ATK_STATE_SELECTED, (n.states & kStateSelected) != 0);
        }
        if (e.states & kStateFocusable) {
          atk_object_notify_state_change(o, ATK_STATE_FOCUSABLE, (n.states & kStateFocusable) != 0);
        }
        if (e.states & kStateOffscreen) {
          atk_object_notify_state_change(o, ATK_STATE_SHOWING, !(n.states & kStateOffscreen));
        }
        break;
      case AccessEvent::Kind::kName:
        g_object_notify(G_OBJECT(o), "accessible-name");
        break;
      case AccessEvent::Kind::kDescription:
        g_object_notify(G_OBJECT(o), "accessible-description");
        break;
      case AccessEvent::Kind::kValue:
        g_object_notify(G_OBJECT(o), "accessible-value");
        break;
      case AccessEvent::Kind::kAlert:
        // Readers speak an alert when it shows, and again when its text changes.
        g_object_notify(G_OBJECT(o), "accessible-name");
        atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
        break;
      case AccessEvent::Kind::kLive:
        // One announcement for the frame: a reader reads the announcer's name after the
        // events have all been sent, so a second one now would speak the last text twice.
        if (!live.empty()) {
          const std::string_view l = live;
          const bool ended =
              l.ends_with('.') || l.ends_with('!') || l.ends_with('?') || l.ends_with("\u2026");
          live += ended ? " " : ". ";
        }
        live += e.text;
        break;
      case AccessEvent::Kind::kScreen:  // announced as a child that came
      case AccessEvent::Kind::kFocus:   // below, with the focus that left
        break;
    }
  }

  if (!live.empty()) {
    if (!p.announcer) {
      p.announcer = NewObject(&p, 0, Role::kNone);
      Obj(p.announcer)->announcer = true;
    }
    p.announced = std::move(live);
    // The name first: a client keeps names it was told of, and reads the new one.
    g_object_notify(G_OBJECT(p.announcer), "accessible-name");
    atk_object_notify_state_change(p.announcer, ATK_STATE_SHOWING, TRUE);
  }

  const AccessNode* f = p.tree.Focused();
  const uint64_t focused = f ? f->id : 0;
  if (focused != p.focused) {
    if (auto it = p.objects.find(p.focused); p.focused != 0 && it != p.objects.end()) {
      atk_object_notify_state_change(it->second, ATK_STATE_FOCUSED, FALSE);
    }
    p.focused = focused;
    if (f) {
      AtkObject* o = p.objects.at(focused);
      atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      atk_focus_tracker_notify(o);
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
  }
}

}  // namespace quorvex::toolkit
