// MSAA: one IAccessible (with IEnumVARIANT for its children) per node of the tree. Every node
// is an object of its own. A child is named either by its 1-based index under the object
// asked (as AccessibleChildren does without IEnumVARIANT) or by the model's stable negative
// id, valid on any object, so a client that got a WinEvent can ask the client object for the
// node the event names.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "internal/base/utf.h"
#include "internal/toolkit/access_win32.h"
#include "internal/toolkit/uia_decls.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit::win {

// The object for the tree's root stands for the client area, so kWindow maps to the client role;
// the window itself is its parent, see get_accParent. Text, headings and status lines all become
// static text, so a client can't tell them apart by role.
LONG MsaaRole(const AccessNode& n) {
  switch (n.role) {
    case Role::kWindow:
      return ROLE_SYSTEM_CLIENT;
    case Role::kPane:
    case Role::kScrollPane:
    case Role::kNone:
      return ROLE_SYSTEM_PANE;
    case Role::kGroup:
      return ROLE_SYSTEM_GROUPING;
    case Role::kText:
    case Role::kHeading:
    case Role::kStatus:
      return ROLE_SYSTEM_STATICTEXT;
    case Role::kLink:
      return ROLE_SYSTEM_LINK;
    case Role::kButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case Role::kCheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case Role::kList:
      return ROLE_SYSTEM_LIST;
    case Role::kListItem:
      return ROLE_SYSTEM_LISTITEM;
    case Role::kProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case Role::kAlert:
      return ROLE_SYSTEM_ALERT;
    case Role::kDialog:
      return ROLE_SYSTEM_DIALOG;
  }
  // The switch has no default case, so a role value that none of its cases names ends up here as a
  // pane.
  return ROLE_SYSTEM_PANE;
}

// Builds the flags in two parts: the first six follow n.states bit by bit, the rest depend on the
// role alone. A focusable, focused list item thus gives FOCUSABLE, FOCUSED and SELECTABLE
// together.
LONG MsaaState(const AccessNode& n) {
  LONG s = 0;
  if (n.states & kStateFocusable) s |= STATE_SYSTEM_FOCUSABLE;
  if (n.states & kStateFocused) s |= STATE_SYSTEM_FOCUSED;
  if (n.states & kStateChecked) s |= STATE_SYSTEM_CHECKED;
  if (n.states & kStateDisabled) s |= STATE_SYSTEM_UNAVAILABLE;
  if (n.states & kStateSelected) s |= STATE_SYSTEM_SELECTED;
  if (n.states & kStateOffscreen) s |= STATE_SYSTEM_OFFSCREEN;
  if (n.role == Role::kLink) s |= STATE_SYSTEM_LINKED;
  if (n.role == Role::kListItem) s |= STATE_SYSTEM_SELECTABLE;
  if (n.role == Role::kProgressBar || n.role == Role::kText || n.role == Role::kHeading ||
      n.role == Role::kStatus) {
    s |= STATE_SYSTEM_READONLY;
  }
  return s;
}

// Gives the value as a whole percentage of its range: 50 in a range of 0 to 200 reads "25%". A
// node without a value, or with an empty or reversed range, gives an empty string, which also
// keeps the division below away from zero. Text turns that empty string into S_FALSE.
std::wstring MsaaValue(const AccessNode& n) {
  if (!n.hasValue || n.maxValue <= n.minValue) return L"";
  // A progress bar's value, as Windows' own progress control gives it.
  const double pct = 100.0 * (n.value - n.minValue) / (n.maxValue - n.minValue);
  // The longest int, a sign and ten digits, takes 13 characters with the percent sign and the
  // terminator, so 16 are enough.
  wchar_t b[16];
  std::swprintf(b, 16, L"%d%%", static_cast<int>(std::lround(pct)));
  return b;
}

namespace {

// Holds the model and a node id, not a node pointer, and looks the node up again on each call that
// needs it. A client may therefore keep the object longer than its node lives. Both interfaces
// share one reference count, and the enumerator's position is part of the object.
class MsaaObject final : public IAccessible, public IEnumVARIANT {
 public:
  MsaaObject(std::shared_ptr<AccessModel> model, uint64_t id) : model_(std::move(model)), id_(id) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is in this object twice, once through each base. COM tells objects apart by their
    // IUnknown pointer, so it has to come from the same base every time, here IAccessible.
    if (IsEqualIID(iid, kIidUnknown) || IsEqualIID(iid, kIidDispatch) ||
        IsEqualIID(iid, kIidAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, kIidEnumVariant)) {
      *out = static_cast<IEnumVARIANT*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // This reference belongs to the caller. NewMsaaObject relies on it when it drops its own.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IDispatch: clients reach IAccessible through its vtable only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    // A count of zero says there is no type information, in line with the three methods below that
    // return E_NOTIMPL.
    if (!n) return E_POINTER;
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      if (const AccessNode* p = model_->Parent(n)) return Object(p->id, out);
      // The client object's parent is the window, as the system's default object gives it.
      static HRESULT(WINAPI * create)(HWND, LONG, REFIID, void**) = nullptr;
      // Looked up on first use and kept for later calls. If the function can't be had, the client
      // gets S_FALSE and a null parent.
      if (!create && FAILED(SystemProc(L"oleacc.dll", "CreateStdAccessibleObject", &create))) {
        return S_FALSE;
      }
      return create(model_->hwnd(), OBJID_WINDOW, kIidDispatch, reinterpret_cast<void**>(out));
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* out) override {
    if (!out) return E_POINTER;
    *out = 0;
    // Counts direct children only, which is also the range of positive child ids that On accepts.
    return OnSelf([&](const AccessNode& n) {
      *out = static_cast<LONG>(n.children.size());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // On resolves the id and the node gets an object of its own, so CHILDID_SELF yields a second
    // object for this same node.
    return On(child, [&](const AccessNode& n) { return Object(n.id, out); });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const AccessNode& n) { return Widen(n.name); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const AccessNode& n) { return MsaaValue(n); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const AccessNode& n) { return Widen(n.description); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return Number(child, out, MsaaRole);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return Number(child, out, MsaaState);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return None(out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    // Either out pointer may be null here; None makes the same allowance for the file name.
    if (topic) *topic = 0;
    return None(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
    return None(out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    // Focus elsewhere in the window is not this object's to report: it answers S_FALSE with an
    // empty VARIANT unless the focused node lies in its subtree.
    return OnSelf([&](const AccessNode& self) -> HRESULT {
      const AccessNode* f = model_->tree().Focused();
      if (!f || !model_->Contains(self, *f)) return S_FALSE;
      return Found(self, *f, out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    // No selection is reported, but going through OnSelf still tells a client when the node is
    // gone.
    return OnSelf([](const AccessNode&) { return S_FALSE; });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Text(child, out, [](const AccessNode& n) { return Widen(DefaultAction(n)); });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return On(child, [&](const AccessNode& n) -> HRESULT {
      // The flags must be exactly this one; combined with a selection flag the call is refused.
      if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
      // A node can carry the focusable and the disabled flag together, so both are tested before
      // the focus moves.
      if (!(n.states & kStateFocusable) || (n.states & kStateDisabled)) return S_FALSE;
      model_->Focus(n);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h,
                                        VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    *x = *y = *w = *h = 0;
    return On(child, [&](const AccessNode& n) {
      // MSAA wants a size, not the far corner: left 10 and right 50 become x 10 and width 40.
      const RECT r = model_->ScreenRect(n);
      *x = r.left;
      *y = r.top;
      *w = r.right - r.left;
      *h = r.bottom - r.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    return On(start, [&](const AccessNode& n) -> HRESULT {
      const auto& nodes = model_->tree().nodes();
      const AccessNode* to = nullptr;
      if (dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD) {
        if (!n.children.empty()) {
          // The children lists hold indexes into nodes(), not ids or pointers.
          to = &nodes[dir == NAVDIR_FIRSTCHILD ? n.children.front() : n.children.back()];
        }
      } else if (dir == NAVDIR_NEXT || dir == NAVDIR_PREVIOUS) {
        // The root has no parent and so no siblings; to stays null and the answer is S_FALSE.
        if (const AccessNode* p = model_->Parent(n)) {
          const auto& sib = p->children;
          for (size_t i = 0; i < sib.size(); ++i) {
            // n is itself an element of nodes(), so comparing addresses finds its place among the
            // siblings. Of three siblings, the last (i = 2) has no next and the first no previous.
            if (&nodes[sib[i]] != &n) continue;
            if (dir == NAVDIR_NEXT && i + 1 < sib.size()) to = &nodes[sib[i + 1]];
            if (dir == NAVDIR_PREVIOUS && i > 0) to = &nodes[sib[i - 1]];
          }
        }
      } else {
        return DISP_E_MEMBERNOTFOUND;  // spatial navigation
      }
      if (!to) return S_FALSE;
      out->vt = VT_DISPATCH;
      return Object(to->id, &out->pdispVal);
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    return OnSelf([&](const AccessNode& self) -> HRESULT {
      // The search starts at this object's node, so a point outside it gives S_FALSE and an empty
      // VARIANT.
      const AccessNode* hit = model_->HitTest(self, POINT{x, y});
      if (!hit) return S_FALSE;
      return Found(self, *hit, out);
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return On(child, [&](const AccessNode& n) -> HRESULT {
      // DefaultAction decides whether there is anything to do, so this agrees with the text
      // get_accDefaultAction gives for the same node.
      if (DefaultAction(n).empty()) return DISP_E_MEMBERNOTFOUND;
      model_->Activate(n);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // IEnumVARIANT, over the node's children as objects.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG got = 0;
    // next_ carries over between calls. With five children and a count of 3, the first call gives
    // three and S_OK, the second gives two and S_FALSE.
    const HRESULT hr = OnSelf([&](const AccessNode& n) -> HRESULT {
      while (got < count && next_ < n.children.size()) {
        EmptyVariant(&out[got]);
        out[got].vt = VT_DISPATCH;
        Object(model_->tree().nodes()[n.children[next_]].id, &out[got].pdispVal);
        ++got;
        ++next_;
      }
      return got == count ? S_OK : S_FALSE;
    });
    // fetched is optional; when the node is gone it is set to 0.
    if (fetched) *fetched = got;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      // Running past the end stops at the end: with five children and next_ at 4, skipping 3 gives
      // 7, which is cut to 5, and S_FALSE.
      next_ += count;
      if (next_ <= n.children.size()) return S_OK;
      next_ = n.children.size();
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    // The new object starts with one reference, which passes to the caller. It takes over the
    // current position, and from then on the two enumerate independently.
    auto* c = new MsaaObject(model_, id_);
    c->next_ = next_;
    *out = c;
    return S_OK;
  }

 private:
  // Private, so that Release is the way to destroy an object and none can live on the stack.
  ~MsaaObject() = default;

  // Runs body on the window's thread with this object's node; an object whose node left the
  // tree, or whose window is gone, is disconnected.
  template <typename F>
  HRESULT OnSelf(F body) {
    // This answer stands if Call doesn't run the lambda or Find has no node for id_. The lambda
    // writes to hr by reference, so Call must be done with it before it returns.
    HRESULT hr = CO_E_OBJNOTCONNECTED;
    model_->Call([&] {
      if (const AccessNode* n = model_->tree().Find(id_)) hr = body(*n);
    });
    return hr;
  }
  // As OnSelf, for the node a VARIANT names: CHILDID_SELF, a child's index or a node's id; one
  // that names no node is an invalid argument.
  template <typename F>
  HRESULT On(const VARIANT& child, F body) {
    // Only VT_I4 is taken; a child id in another integer type is refused before the window's
    // thread is involved.
    if (child.vt != VT_I4) return E_INVALIDARG;
    HRESULT hr = CO_E_OBJNOTCONNECTED;
    model_->Call([&] {
      const AccessNode* self = model_->tree().Find(id_);
      // Leaves hr as disconnected, which the client can tell from the invalid argument given for a
      // bad child id.
      if (!self) return;
      const AccessNode* n = nullptr;
      if (child.lVal == CHILDID_SELF) {
        n = self;
      } else if (child.lVal > 0) {
        // Child ids count from 1: with three children, 3 picks children[2], while 4 leaves n null
        // and ends as E_INVALIDARG.
        if (size_t(child.lVal) <= self->children.size()) {
          n = &model_->tree().nodes()[self->children[child.lVal - 1]];
        }
      } else {
        // A negative id is looked up in the model as a whole, so the node need not be below this
        // one.
        n = model_->ByChildId(child.lVal);
      }
      hr = n ? body(*n) : E_INVALIDARG;
    });
    return hr;
  }
  // Shared by the string getters. The text is built on the window's thread, while the node can be
  // read. Empty text is S_FALSE with a null string, and a failed allocation is reported as such.
  template <typename F>
  HRESULT Text(const VARIANT& child, BSTR* out, F text) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return On(child, [&](const AccessNode& n) -> HRESULT {
      const std::wstring s = text(n);
      if (s.empty()) return S_FALSE;
      *out = NewBstr(s);
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }
  // Shared by role and state. The VARIANT stays empty unless the node was found, so a failed call
  // leaves no number behind.
  HRESULT Number(const VARIANT& child, VARIANT* out, LONG (*f)(const AccessNode&)) {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    return On(child, [&](const AccessNode& n) {
      out->vt = VT_I4;
      out->lVal = f(n);
      return S_OK;
    });
  }
  // The answer for properties no node has: no string and S_FALSE.
  static HRESULT None(BSTR* out) {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT Object(uint64_t id, IDispatch** out) {
    return NewMsaaObject(model_, id, kIidDispatch, reinterpret_cast<void**>(out));
  }
  // What a query from self found: self itself as CHILDID_SELF, another node as its object.
  HRESULT Found(const AccessNode& self, const AccessNode& n, VARIANT* out) {
    // Both nodes come from the same tree within one call, so equal addresses mean the same node.
    if (&n == &self) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    }
    out->vt = VT_DISPATCH;
    return Object(n.id, &out->pdispVal);
  }

  // Starts at 1 for whoever creates the object. It is atomic because AddRef and Release run on the
  // caller's thread, not through Call.
  std::atomic<ULONG> refs_{1};
  // Shared, so the model lives at least as long as any object a client still holds.
  std::shared_ptr<AccessModel> model_;
  uint64_t id_;
  // Index of the child that Next hands out next; it can equal the number of children but Skip and
  // Next don't leave it beyond.
  size_t next_ = 0;
};

}  // namespace

// Creation gives one reference and QueryInterface a second; Release drops the first, leaving the
// caller's. If the interface is refused, Release takes the count from 1 to 0 and the object is
// freed.
HRESULT NewMsaaObject(const std::shared_ptr<AccessModel>& model, uint64_t id, REFIID iid,
                      void** out) {
  auto* o = new MsaaObject(model, id);
  const HRESULT hr = o->QueryInterface(iid, out);
  o->Release();
  return hr;
}

}  // namespace quorvex::toolkit::win
