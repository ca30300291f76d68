#include "internal/toolkit/access_win32.h"

#include <oleacc.h>

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "internal/base/utf.h"
#include "internal/toolkit/uia_decls.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit::win {

BSTR NewBstr(const std::wstring& s) {
  static BSTR(WINAPI * alloc)(const OLECHAR*, UINT) = nullptr;
  if (!alloc && FAILED(SystemProc(L"oleaut32.dll", "SysAllocStringLen", &alloc))) return nullptr;
  return alloc(s.data(), static_cast<UINT>(s.size()));
}

void ClearVariant(VARIANT* v) {
  static HRESULT(WINAPI * clear)(VARIANT*) = nullptr;
  if (v->vt == VT_EMPTY) return;
  if (clear || SUCCEEDED(SystemProc(L"oleaut32.dll", "VariantClear", &clear))) clear(v);
}

SAFEARRAY* NewI4Array(const LONG* values, LONG count) {
  static SAFEARRAY*(WINAPI * create)(VARTYPE, LONG, ULONG) = nullptr;
  static HRESULT(WINAPI * put)(SAFEARRAY*, LONG*, void*) = nullptr;
  if ((!create && FAILED(SystemProc(L"oleaut32.dll", "SafeArrayCreateVector", &create))) ||
      (!put && FAILED(SystemProc(L"oleaut32.dll", "SafeArrayPutElement", &put)))) {
    return nullptr;
  }
  SAFEARRAY* a = create(VT_I4, 0, static_cast<ULONG>(count));
  for (LONG i = 0; a && i < count; ++i) put(a, &i, const_cast<LONG*>(&values[i]));
  return a;
}

AccessModel::AccessModel(HWND hwnd, ActFn activate, ActFn focus, RevealFn reveal, ScrollFn scroll)
    : hwnd_(hwnd),
      thread_(GetCurrentThreadId()),
      activate_(std::move(activate)),
      focus_(std::move(focus)),
      reveal_(std::move(reveal)),
      scroll_(std::move(scroll)),
      tree_(AccessTree::Build(Ops(), "", {0, 0})) {}

// A call on its way to the window's thread. A sent message whose sender stopped waiting is
// still delivered later: the message owns a reference, and a call the sender gave up on is
// not run, since what it refers to lived on the sender's stack.
struct AccessModel::PendingCall {
  std::mutex mu;
  const AccessModel* model;
  const std::function<void()>* fn;
  bool cancelled = false, ran = false;
};

bool AccessModel::Call(const std::function<void()>& fn) {
  if (!alive()) return false;
  if (GetCurrentThreadId() == thread_) {
    fn();
    return true;
  }
  // A client's call waits for the window's thread; a window that does not take it within
  // seconds (hung, or closing) gets the call refused rather than the client blocked forever.
  auto call = std::make_shared<PendingCall>();
  call->model = this;
  call->fn = &fn;
  auto* held = new std::shared_ptr<PendingCall>(call);
  DWORD_PTR result = 0;
  // A message the window never takes (it was destroyed meanwhile) leaves `held` behind: a
  // few bytes, once, rather than a guess at whether a failed send may still be delivered.
  SendMessageTimeoutW(hwnd_, kAccessCallMessage, 0, reinterpret_cast<LPARAM>(held), SMTO_NORMAL,
                      10'000, &result);
  std::lock_guard lock(call->mu);
  call->cancelled = true;
  return call->ran;
}

void AccessModel::RunCall(LPARAM l) {
  std::unique_ptr<std::shared_ptr<PendingCall>> held(
      reinterpret_cast<std::shared_ptr<PendingCall>*>(l));
  PendingCall& call = **held;
  std::lock_guard lock(call.mu);
  // Not cancelled: the sender still waits, and holds the model.
  if (call.cancelled || !call.model->alive()) return;
  (*call.fn)();
  call.ran = true;
}

LONG AccessModel::ChildId(uint64_t id) {
  auto [it, added] = child_ids_.emplace(id, next_child_);
  if (added) {
    by_child_[next_child_] = id;
    // Negative, so they never meet the positive child indexes clients also pass; wraps long
    // after any session could have seen two billion nodes come and go.
    next_child_ = next_child_ == -0x7fffffff ? -1 : next_child_ - 1;
  }
  return it->second;
}

const AccessNode* AccessModel::ByChildId(LONG child) const {
  auto it = by_child_.find(child);
  return it == by_child_.end() ? nullptr : tree_.Find(it->second);
}

const AccessNode* AccessModel::Parent(const AccessNode& n) const {
  return n.parent < 0 ? nullptr : &tree_.nodes()[n.parent];
}

const AccessNode* AccessModel::ScrollArea(const AccessNode& n) const {
  for (const AccessNode* p = Parent(n); p; p = Parent(*p)) {
    if (p->scrolls && p->target) return p;
  }
  return nullptr;
}

bool AccessModel::Reveal(const AccessNode& n) {
  const AccessNode* area = ScrollArea(n);
  if (!area || !reveal_) return false;
  const PointF o = area->bounds.min;
  reveal_(area->target, {{n.bounds.min.x - o.x, n.bounds.min.y - o.y},
                         {n.bounds.max.x - o.x, n.bounds.max.y - o.y}});
  return true;
}

bool AccessModel::ScrollBy(const AccessNode& n, float px, bool replace) {
  if (!n.scrolls || !n.target || !scroll_) return false;
  scroll_(n.target, px, replace);
  return true;
}

bool AccessModel::Contains(const AccessNode& ancestor, const AccessNode& n) const {
  for (const AccessNode* p = &n; p; p = Parent(*p)) {
    if (p == &ancestor) return true;
  }
  return false;
}

RECT AccessModel::ScreenRect(const AccessNode& n) const {
  POINT o{0, 0};
  ClientToScreen(hwnd_, &o);
  return RECT{o.x + LONG(std::floor(n.bounds.min.x)), o.y + LONG(std::floor(n.bounds.min.y)),
              o.x + LONG(std::ceil(n.bounds.max.x)), o.y + LONG(std::ceil(n.bounds.max.y))};
}

const AccessNode* AccessModel::HitTest(const AccessNode& n, POINT screen) const {
  const RECT r = ScreenRect(n);
  if (n.parent >= 0 && !PtInRect(&r, screen)) return nullptr;
  if (n.states & kStateOffscreen) return nullptr;
  // Later children are drawn over earlier ones.
  for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) {
    if (const AccessNode* hit = HitTest(tree_.nodes()[*c], screen)) return hit;
  }
  return n.parent < 0 && !PtInRect(&r, screen) ? nullptr : &n;
}

AccessTree AccessModel::SetTree(AccessTree tree) {
  std::swap(tree_, tree);
  for (auto it = child_ids_.begin(); it != child_ids_.end();) {
    if (tree_.Find(it->first)) {
      ++it;
    } else {
      by_child_.erase(it->second);
      it = child_ids_.erase(it);
    }
  }
  return tree;
}

// A live region changed (winuser.h names it only for newer Windows targets).
constexpr DWORD kEventObjectLiveRegionChanged = 0x8019;

// The entry points, from System32's oleacc.dll and uiautomationcore.dll; loaded on the first
// WM_GETOBJECT, so a session without a screen reader never maps either DLL.
struct AccessBridge::Api {
  bool loaded = false;
  LRESULT(WINAPI* lresult)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  LRESULT(WINAPI* uiaReturn)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  BOOL(WINAPI* uiaListening)() = nullptr;
  HRESULT(WINAPI* uiaEvent)(IRawElementProviderSimple*, LONG) = nullptr;
  HRESULT(WINAPI* uiaProperty)(IRawElementProviderSimple*, LONG, VARIANT, VARIANT) = nullptr;
  // Windows 10 1709 and later; absent under Wine 8 (live regions are told by event there).
  HRESULT(WINAPI* uiaNotify)(IRawElementProviderSimple*, int, int, BSTR, BSTR) = nullptr;
};

AccessBridge::AccessBridge(HWND hwnd, AccessModel::ActFn activate, AccessModel::ActFn focus,
                           AccessModel::RevealFn reveal, AccessModel::ScrollFn scroll)
    : model_(std::make_shared<AccessModel>(hwnd, std::move(activate), std::move(focus),
                                           std::move(reveal), std::move(scroll))),
      api_(std::make_unique<Api>()) {}

AccessBridge::~AccessBridge() {
  Disconnect();
}

void AccessBridge::Disconnect() {
  if (!model_->alive()) return;
  model_->Disconnect();
  // Lets UI Automation drop the providers it holds for the window.
  if (uia_asked_ && api_->uiaReturn) api_->uiaReturn(model_->hwnd(), 0, 0, nullptr);
}

bool AccessBridge::GetObject(WPARAM w, LPARAM l, LRESULT* out) {
  // Wine sends the ids as negative 32-bit values in a 64-bit lParam.
  const LONG id = static_cast<LONG>(l);
  if (id != static_cast<LONG>(OBJID_CLIENT) && id != kUiaRootObjectId) return false;
  if (!api_->loaded) {
    api_->loaded = true;
    SystemProc(L"oleacc.dll", "LresultFromObject", &api_->lresult);
    const wchar_t* uia = L"uiautomationcore.dll";
    SystemProc(uia, "UiaReturnRawElementProvider", &api_->uiaReturn);
    SystemProc(uia, "UiaClientsAreListening", &api_->uiaListening);
    SystemProc(uia, "UiaRaiseAutomationEvent", &api_->uiaEvent);
    SystemProc(uia, "UiaRaiseAutomationPropertyChangedEvent", &api_->uiaProperty);
    SystemProc(uia, "UiaRaiseNotificationEvent", &api_->uiaNotify);
  }
  // Marshalling the object to the client needs COM on this thread; a window that has not
  // drawn yet may not have set it up.
  EnsureCom();
  const uint64_t root = model_->tree().root().id;
  if (id == static_cast<LONG>(OBJID_CLIENT) && api_->lresult) {
    IAccessible* acc = nullptr;
    if (FAILED(NewMsaaObject(model_, root, kIidAccessible, reinterpret_cast<void**>(&acc)))) {
      return false;
    }
    *out = api_->lresult(kIidAccessible, w, acc);
    acc->Release();
    return true;
  }
  if (id == kUiaRootObjectId && api_->uiaReturn) {
    IRawElementProviderSimple* p = nullptr;
    if (FAILED(NewUiaProvider(model_, root, kIidRawElementProviderSimple,
                              reinterpret_cast<void**>(&p)))) {
      return false;
    }
    uia_asked_ = true;
    *out = api_->uiaReturn(model_->hwnd(), w, l, p);
    p->Release();
    return true;
  }
  return false;
}

void AccessBridge::Update(AccessTree tree) {
  const AccessTree before = model_->SetTree(std::move(tree));
  if (std::exchange(first_, false)) return;
  const std::vector<AccessEvent> events = Diff(before, model_->tree());
  if (events.empty()) return;
  const HWND hwnd = model_->hwnd();
  using K = AccessEvent::Kind;
  for (const AccessEvent& e : events) {
    const LONG child = model_->ChildId(e.id);
    switch (e.kind) {
      case K::kFocus:
        NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, child);
        break;
      case K::kStates:
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, child);
        break;
      case K::kName:
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, child);
        break;
      case K::kDescription:
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd, OBJID_CLIENT, child);
        break;
      case K::kValue:
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, child);
        break;
      case K::kScreen:
        NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_CLIENT, child);
        NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, CHILDID_SELF);
        break;
      case K::kAlert:
        NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, child);
        break;
      case K::kLive:
        NotifyWinEvent(kEventObjectLiveRegionChanged, hwnd, OBJID_CLIENT, child);
        break;
    }
  }
  if (uia_asked_) RaiseUia(before, events);
}

void AccessBridge::RaiseUia(const AccessTree& before, const std::vector<AccessEvent>& events) {
  if (!api_->uiaListening || !api_->uiaListening() || !api_->uiaEvent || !api_->uiaProperty) {
    return;
  }
  using K = AccessEvent::Kind;
  auto provider = [&](uint64_t id) {
    IRawElementProviderSimple* p = nullptr;
    NewUiaProvider(model_, id, kIidRawElementProviderSimple, reinterpret_cast<void**>(&p));
    return p;
  };
  auto property = [&](IRawElementProviderSimple* p, LONG prop, VARIANT was, VARIANT now) {
    api_->uiaProperty(p, prop, was, now);
    ClearVariant(&was);
    ClearVariant(&now);
  };
  auto i4 = [](LONG v) {
    VARIANT x;
    EmptyVariant(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
  };
  auto boolean = [](bool v) {
    VARIANT x;
    EmptyVariant(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
  };
  auto text = [](const std::string& s) {
    VARIANT x;
    EmptyVariant(&x);
    x.vt = VT_BSTR;
    x.bstrVal = NewBstr(Widen(s));
    return x;
  };
  for (const AccessEvent& e : events) {
    const AccessNode* now = model_->tree().Find(e.id);
    const AccessNode* was = before.Find(e.id);
    if (!now) continue;
    IRawElementProviderSimple* p = provider(e.id);
    if (!p) continue;
    switch (e.kind) {
      case K::kFocus:
        api_->uiaEvent(p, kUiaAutomationFocusChangedEventId);
        break;
      case K::kStates:
        if (!was) break;
        if (e.states & kStateChecked) {
          property(p, UIA_ToggleToggleStatePropertyId,
                   i4(was->states & kStateChecked ? kToggleStateOn : kToggleStateOff),
                   i4(now->states & kStateChecked ? kToggleStateOn : kToggleStateOff));
        }
        if (e.states & kStateDisabled) {
          property(p, UIA_IsEnabledPropertyId, boolean(!(was->states & kStateDisabled)),
                   boolean(!(now->states & kStateDisabled)));
        }
        break;
      case K::kName:
        property(p, UIA_NamePropertyId, text(was ? was->name : ""), text(now->name));
        break;
      case K::kDescription:
        property(p, UIA_HelpTextPropertyId, text(was ? was->description : ""),
                 text(now->description));
        break;
      case K::kValue: {
        VARIANT a, b;
        EmptyVariant(&a);
        EmptyVariant(&b);
        a.vt = b.vt = VT_R8;
        a.dblVal = was ? was->value : 0;
        b.dblVal = now->value;
        property(p, UIA_RangeValueValuePropertyId, a, b);
        break;
      }
      case K::kScreen:
        // Structure events are a stub that ends the process under Wine 8: a new screen is
        // told as a layout change of the whole window instead.
        api_->uiaEvent(p, kUiaLayoutInvalidatedEventId);
        break;
      case K::kAlert:
        api_->uiaEvent(p, kUiaSystemAlertEventId);
        break;
      case K::kLive:
        // Spoken as given, where the system has notifications; else the region's change,
        // which a reader reads from its name and LiveSetting.
        if (api_->uiaNotify) {
          BSTR said = NewBstr(Widen(e.text));
          BSTR activity = NewBstr(e.assertive ? L"QuorvexAlert" : L"QuorvexStatus");
          api_->uiaNotify(p, kUiaNotificationKindOther,
                          e.assertive ? kUiaNotificationImportantAll : kUiaNotificationMostRecent,
                          said, activity);
          VARIANT v;
          for (BSTR b : {said, activity}) {
            v.vt = VT_BSTR;
            v.bstrVal = b;
            ClearVariant(&v);
          }
        } else {
          api_->uiaEvent(p, kUiaLiveRegionChangedEventId);
        }
        break;
    }
    p->Release();
  }
}

}  // namespace quorvex::toolkit::win
