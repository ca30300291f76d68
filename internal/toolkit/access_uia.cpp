// UI Automation: one provider per node of the tree. The window's node is the fragment root,
// hosted by the window's own provider (UiaHostProviderFromHwnd); every other node is a
// fragment below it. Patterns by role: Invoke for buttons and links, Toggle for check boxes,
// RangeValue (read-only) for progress bars, Scroll (vertical) for a list or pane that scrolls,
// ScrollItem for every node inside one.
#include <algorithm>
#include <atomic>
#include <vector>

#include "internal/base/utf.h"
#include "internal/toolkit/access_win32.h"
#include "internal/toolkit/uia_decls.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit::win {

// Several roles share a type: a dialog counts as a window, and alerts, headings and status lines
// as text. As in MsaaRole there is no default case, so an unnamed role value falls through to
// pane.
LONG UiaControlType(const AccessNode& n) {
  switch (n.role) {
    case Role::kWindow:
    case Role::kDialog:
      return kUiaWindowControlTypeId;
    case Role::kGroup:
      return kUiaGroupControlTypeId;
    case Role::kText:
    case Role::kHeading:
    case Role::kStatus:
    case Role::kAlert:
      return kUiaTextControlTypeId;
    case Role::kLink:
      return kUiaHyperlinkControlTypeId;
    case Role::kButton:
      return kUiaButtonControlTypeId;
    case Role::kCheckBox:
      return kUiaCheckBoxControlTypeId;
    case Role::kList:
      return kUiaListControlTypeId;
    case Role::kListItem:
      return kUiaListItemControlTypeId;
    case Role::kProgressBar:
      return kUiaProgressBarControlTypeId;
    case Role::kPane:
    case Role::kScrollPane:
    case Role::kNone:
      return kUiaPaneControlTypeId;
  }
  return kUiaPaneControlTypeId;
}

namespace {

// Check boxes are left out on purpose of the pattern split: they are offered Toggle instead, see
// Fits.
bool Invokable(const AccessNode& n) {
  return n.role == Role::kButton || n.role == Role::kLink;
}

// A scroll area's vertical measures as UI Automation gives them, in percent.
bool VerticallyScrollable(const AccessNode& n) {
  // Strictly greater, so content that just fits does not scroll and the divisor in VerticalPercent
  // is above zero.
  return n.scroll.total > n.scroll.view;
}
// How far the offset is along the distance it can travel: with a total of 300, a view of 100 and
// an offset of 50, that is 50 of 200, or 25 percent.
double VerticalPercent(const AccessNode& n) {
  if (!VerticallyScrollable(n)) return kUiaScrollPatternNoScroll;
  return 100.0 * n.scroll.offset / (n.scroll.total - n.scroll.view);
}
double VerticalViewSize(const AccessNode& n) {
  // An empty area counts as fully visible, which also avoids dividing by zero.
  if (n.scroll.total <= 0) return 100;
  // A view of 100 on a total of 400 shows 25 percent; a view larger than its content is capped at
  // 100.
  return std::min(100.0, 100.0 * n.scroll.view / n.scroll.total);
}

class UiaProvider final : public IRawElementProviderSimple,
                          public IRawElementProviderFragment,
                          public IRawElementProviderFragmentRoot,
                          public IInvokeProviderDecl,
                          public IToggleProviderDecl,
                          public IRangeValueProviderDecl,
                          public IScrollProviderDecl,
                          public IScrollItemProviderDecl {
 public:
  UiaProvider(std::shared_ptr<AccessModel> model, uint64_t id, bool root)
      : model_(std::move(model)), id_(id), root_(root) {}

  // IUnknown (through the simple provider; the other bases forward here). Pattern interfaces
  // are offered only by nodes whose role has the pattern.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // The order inside each condition matters: Has goes to the window's thread, so it comes after
    // the cheap id comparison. For a node that has left the tree Has is false, and its pattern
    // interfaces are refused.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, kIidUnknown) || IsEqualIID(iid, kIidRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
    } else if (IsEqualIID(iid, kIidRawElementProviderFragment)) {
      *out = static_cast<IRawElementProviderFragment*>(this);
    } else if (root_ && IsEqualIID(iid, kIidRawElementProviderFragmentRoot)) {
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    } else if (IsEqualIID(iid, kIidInvokeProvider) && Has(UIA_InvokePatternId)) {
      *out = static_cast<IInvokeProviderDecl*>(this);
    } else if (IsEqualIID(iid, kIidToggleProvider) && Has(UIA_TogglePatternId)) {
      *out = static_cast<IToggleProviderDecl*>(this);
    } else if (IsEqualIID(iid, kIidRangeValueProvider) && Has(UIA_RangeValuePatternId)) {
      *out = static_cast<IRangeValueProviderDecl*>(this);
    } else if (IsEqualIID(iid, kIidScrollProvider) && Has(UIA_ScrollPatternId)) {
      *out = static_cast<IScrollProviderDecl*>(this);
    } else if (IsEqualIID(iid, kIidScrollItemProvider) && Has(UIA_ScrollItemPatternId)) {
      *out = static_cast<IScrollItemProviderDecl*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // One reference for the caller, whichever base the pointer came from.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, since refs_ can't be read after the delete.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                        ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool has = false;
    const HRESULT hr = OnSelf([&](const AccessNode& n) {
      has = Fits(n, pattern);
      return S_OK;
    });
    if (FAILED(hr) || !has) return hr;
    AddRef();
    switch (pattern) {
      case UIA_InvokePatternId:
        *out = static_cast<IInvokeProviderDecl*>(this);
        break;
      case UIA_TogglePatternId:
        *out = static_cast<IToggleProviderDecl*>(this);
        break;
      case UIA_ScrollPatternId:
        *out = static_cast<IScrollProviderDecl*>(this);
        break;
      case UIA_ScrollItemPatternId:
        *out = static_cast<IScrollItemProviderDecl*>(this);
        break;
      default:
        *out = static_cast<IRangeValueProviderDecl*>(this);
        break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID prop, VARIANT* out) override {
    if (!out) return E_POINTER;
    EmptyVariant(out);
    return OnSelf([&](const AccessNode& n) {
      auto boolean = [&](bool v) {
        out->vt = VT_BOOL;
        out->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
      };
      auto number = [&](double v) {
        out->vt = VT_R8;
        out->dblVal = v;
      };
      auto text = [&](const std::string& s) {
        if (s.empty()) return;
        out->vt = VT_BSTR;
        out->bstrVal = NewBstr(Widen(s));
      };
      switch (prop) {
        case UIA_NamePropertyId:
          text(n.name);
          break;
        case UIA_HelpTextPropertyId:
          text(n.description);
          break;
        case kUiaLiveSettingPropertyId:
          // A live region: Narrator and NVDA read its changes (LiveRegionChanged).
          if (n.role == Role::kStatus || n.role == Role::kAlert || (n.states & kStateLive)) {
            out->vt = VT_I4;
            out->lVal = n.role == Role::kAlert ? kUiaLiveAssertive : kUiaLivePolite;
          }
          break;
        case UIA_ControlTypePropertyId:
          out->vt = VT_I4;
          out->lVal = UiaControlType(n);
          break;
        case UIA_IsKeyboardFocusablePropertyId:
          boolean((n.states & kStateFocusable) && !(n.states & kStateDisabled));
          break;
        case UIA_HasKeyboardFocusPropertyId:
          boolean(n.states & kStateFocused);
          break;
        case UIA_IsEnabledPropertyId:
          boolean(!(n.states & kStateDisabled));
          break;
        case UIA_IsOffscreenPropertyId:
          boolean(n.states & kStateOffscreen);
          break;
        case UIA_ToggleToggleStatePropertyId:
          if (n.role == Role::kCheckBox) {
            out->vt = VT_I4;
            out->lVal = n.states & kStateChecked ? kToggleStateOn : kToggleStateOff;
          }
          break;
        case UIA_ScrollHorizontallyScrollablePropertyId:
          if (n.scrolls) boolean(false);
          break;
        case UIA_ScrollVerticallyScrollablePropertyId:
          if (n.scrolls) boolean(VerticallyScrollable(n));
          break;
        case UIA_ScrollHorizontalScrollPercentPropertyId:
          if (n.scrolls) number(kUiaScrollPatternNoScroll);
          break;
        case UIA_ScrollVerticalScrollPercentPropertyId:
          if (n.scrolls) number(VerticalPercent(n));
          break;
        case UIA_ScrollHorizontalViewSizePropertyId:
          if (n.scrolls) number(100);
          break;
        case UIA_ScrollVerticalViewSizePropertyId:
          if (n.scrolls) number(VerticalViewSize(n));
          break;
        default:
          break;
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!root_) return S_OK;
    return OnSelf([&](const AccessNode&) -> HRESULT {
      static HRESULT(WINAPI * host)(HWND, IRawElementProviderSimple**) = nullptr;
      if (!host && FAILED(SystemProc(L"uiautomationcore.dll", "UiaHostProviderFromHwnd", &host))) {
        return S_OK;
      }
      return host(model_->hwnd(), out);
    });
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(enum NavigateDirection dir,
                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      const auto& nodes = model_->tree().nodes();
      // Fetched before the switch, as both the parent and the sibling directions need it.
      const AccessNode* parent = model_->Parent(n);
      const AccessNode* to = nullptr;
      switch (dir) {
        case NavigateDirection_Parent:
          to = parent;
          break;
        case NavigateDirection_FirstChild:
          if (!n.children.empty()) to = &nodes[n.children.front()];
          break;
        case NavigateDirection_LastChild:
          if (!n.children.empty()) to = &nodes[n.children.back()];
          break;
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling:
          // The root has no siblings in this tree; leaving the switch keeps to null.
          if (!parent) break;
          for (size_t i = 0; i < parent->children.size(); ++i) {
            // Finds the node's own place by address, since n is an element of nodes(). For the
            // sibling at i = 0 there is no previous, for the last one no next.
            if (&nodes[parent->children[i]] != &n) continue;
            const bool next = dir == NavigateDirection_NextSibling;
            if (next && i + 1 < parent->children.size()) to = &nodes[parent->children[i + 1]];
            if (!next && i > 0) to = &nodes[parent->children[i - 1]];
          }
          break;
      }
      // Having no neighbour in that direction is a normal answer: null with S_OK.
      if (!to) return S_OK;
      // Each step makes a new provider, so two providers can stand for one node; the runtime id is
      // what shows they are the same.
      return NewUiaProvider(model_, to->id, kIidRawElementProviderFragment,
                            reinterpret_cast<void**>(out));
    });
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      if (n.parent < 0) return S_OK;  // the host provider gives the root's
      // The 64-bit id is split over two numbers, each masked to 31 bits so that it is never
      // negative as a LONG. An id of 0x100000005 gives 5 and 1. The leading constant asks UI
      // Automation to add the window's own part.
      const LONG v[3] = {kUiaAppendRuntimeId, static_cast<LONG>(n.id & 0x7fffffff),
                         static_cast<LONG>((n.id >> 32) & 0x7fffffff)};
      *out = NewI4Array(v, 3);
      return *out ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(struct UiaRect* out) override {
    if (!out) return E_POINTER;
    *out = {};
    return OnSelf([&](const AccessNode& n) {
      if (n.parent < 0) return S_OK;  // the host provider gives the window's
      // Turned from corners into a position and a size: left 10 and right 50 give x 10 and width
      // 40.
      const RECT r = model_->ScreenRect(n);
      *out = {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      // Checked before the focus moves, so a disabled node is refused even if it is flagged as
      // focusable.
      if (!(n.states & kStateFocusable) || (n.states & kStateDisabled)) {
        return kUiaElementNotEnabled;
      }
      model_->Focus(n);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The root's id is read from the current tree. As it equals the root's, the new provider gets
    // root_ set, without which QueryInterface would refuse the fragment root interface.
    return OnSelf([&](const AccessNode&) {
      return NewUiaProvider(model_, model_->tree().root().id, kIidRawElementProviderFragmentRoot,
                            reinterpret_cast<void**>(out));
    });
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      // The cast drops the fraction, so 10.7 becomes 10. The search starts at this provider's
      // node.
      const AccessNode* hit = model_->HitTest(n, POINT{LONG(x), LONG(y)});
      if (!hit) return S_OK;
      return NewUiaProvider(model_, hit->id, kIidRawElementProviderFragment,
                            reinterpret_cast<void**>(out));
    });
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnSelf([&](const AccessNode&) -> HRESULT {
      const AccessNode* f = model_->tree().Focused();
      // Focus on the root itself is answered with null, the same as no focus at all.
      if (!f || f->parent < 0) return S_OK;
      return NewUiaProvider(model_, f->id, kIidRawElementProviderFragment,
                            reinterpret_cast<void**>(out));
    });
  }

  // IInvokeProvider
  HRESULT STDMETHODCALLTYPE Invoke() override { return Act(UIA_InvokePatternId); }

  // IToggleProvider
  HRESULT STDMETHODCALLTYPE Toggle() override { return Act(UIA_TogglePatternId); }
  HRESULT STDMETHODCALLTYPE get_ToggleState(int* out) override {
    if (!out) return E_POINTER;
    return OnSelf([&](const AccessNode& n) {
      *out = n.states & kStateChecked ? kToggleStateOn : kToggleStateOff;
      return S_OK;
    });
  }

  // IRangeValueProvider: a progress bar, read-only.
  HRESULT STDMETHODCALLTYPE SetValue(double) override { return kUiaElementNotEnabled; }
  HRESULT STDMETHODCALLTYPE get_Value(double* out) override {
    // Widened to double, the type this interface works in.
    return Range(out, [](const AccessNode& n) { return double(n.value); });
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = TRUE;
    // The answer is fixed; OnSelf is there to report a node that is gone.
    return OnSelf([](const AccessNode&) { return S_OK; });
  }
  HRESULT STDMETHODCALLTYPE get_Maximum(double* out) override {
    return Range(out, [](const AccessNode& n) { return double(n.maxValue); });
  }
  HRESULT STDMETHODCALLTYPE get_Minimum(double* out) override {
    return Range(out, [](const AccessNode& n) { return double(n.minValue); });
  }
  HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) override {
    // No step sizes are given, in keeping with SetValue, which refuses every change.
    return Range(out, [](const AccessNode&) { return 0.0; });
  }
  HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) override {
    return Range(out, [](const AccessNode&) { return 0.0; });
  }

  // IScrollProvider: vertical only. A small step is a tenth of the view, a large one the view.
  HRESULT STDMETHODCALLTYPE Scroll(int horizontal, int vertical) override {
    return OnScrollArea([&](const AccessNode& n) -> HRESULT {
      // Any horizontal movement fails the whole call, even when the vertical part could be done.
      if (horizontal != kScrollNoAmount) return kUiaInvalidOperation;
      // With a view of 200 px, a small step is 20 and a large one 200. The lower bound of 1 px
      // keeps small steps moving in a very low view: 5 px would otherwise give half a pixel.
      const float small = std::max(1.0f, n.scroll.view / 10), large = n.scroll.view;
      float px = 0;
      switch (vertical) {
        case kScrollNoAmount:
          // Returns ahead of the test below, so asking for no movement succeeds even where nothing
          // can scroll.
          return S_OK;
        case kScrollSmallIncrement:
          px = small;
          break;
        case kScrollSmallDecrement:
          px = -small;
          break;
        case kScrollLargeIncrement:
          px = large;
          break;
        case kScrollLargeDecrement:
          px = -large;
          break;
        default:
          return E_INVALIDARG;
      }
      // Comes after the switch, so an unknown amount is reported as a bad argument whether or not
      // the area can scroll.
      if (!VerticallyScrollable(n)) return kUiaInvalidOperation;
      model_->ScrollBy(n, px);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE SetScrollPercent(double horizontal, double vertical) override {
    return OnScrollArea([&](const AccessNode& n) -> HRESULT {
      if (horizontal != kUiaScrollPatternNoScroll) return kUiaInvalidOperation;
      // This value means leave the axis alone, so it must be handled before the range test, which
      // is for real percentages.
      if (vertical == kUiaScrollPatternNoScroll) return S_OK;
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!(vertical >= 0 && vertical <= 100)) return E_INVALIDARG;
      if (!VerticallyScrollable(n)) return kUiaInvalidOperation;
      // The inverse of VerticalPercent. With a total of 500 and a view of 100, 25 percent is
      // offset 100; from an offset of 40, the move passed on is 60.
      const double to = vertical / 100 * (n.scroll.total - n.scroll.view);
      // Another call before the next frame was measured from the same place: this one wins.
      model_->ScrollBy(n, static_cast<float>(to - n.scroll.offset), true);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_HorizontalScrollPercent(double* out) override {
    return Measure(out, [](const AccessNode&) { return kUiaScrollPatternNoScroll; });
  }
  HRESULT STDMETHODCALLTYPE get_VerticalScrollPercent(double* out) override {
    return Measure(out, VerticalPercent);
  }
  HRESULT STDMETHODCALLTYPE get_HorizontalViewSize(double* out) override {
    return Measure(out, [](const AccessNode&) { return 100.0; });
  }
  HRESULT STDMETHODCALLTYPE get_VerticalViewSize(double* out) override {
    return Measure(out, VerticalViewSize);
  }
  HRESULT STDMETHODCALLTYPE get_HorizontallyScrollable(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = FALSE;
    // The answer is already in place; this checks that the node is still there and still a scroll
    // area.
    return OnScrollArea([](const AccessNode&) { return S_OK; });
  }
  HRESULT STDMETHODCALLTYPE get_VerticallyScrollable(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = FALSE;
    // Overwrites the FALSE set above only when the node is still a scroll area.
    return OnScrollArea([&](const AccessNode& n) {
      *out = VerticallyScrollable(n);
      return S_OK;
    });
  }

  // IScrollItemProvider: the scroll area around the node moves just enough to show it, as it
  // does when Tab moves the focus there; the focus stays where it is.
  HRESULT STDMETHODCALLTYPE ScrollIntoView() override {
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      // Reveal reports whether it could show the node; if not, the client is told the element is
      // not available.
      return model_->Reveal(n) ? S_OK : kUiaElementNotAvailable;
    });
  }

 private:
  // Private, so a provider is destroyed through Release alone.
  ~UiaProvider() = default;

  // The one place that decides which node has which pattern; QueryInterface, GetPatternProvider,
  // Act and OnScrollArea all ask here. It reads the node and the model, so its callers run it
  // inside OnSelf.
  bool Fits(const AccessNode& n, PATTERNID pattern) const {
    switch (pattern) {
      case UIA_InvokePatternId:
        return Invokable(n);
      case UIA_TogglePatternId:
        return n.role == Role::kCheckBox;
      case UIA_RangeValuePatternId:
        // A progress bar without a value has no range to report, so it doesn't offer the pattern.
        return n.role == Role::kProgressBar && n.hasValue;
      case UIA_ScrollPatternId:
        return n.scrolls && n.target;
      case UIA_ScrollItemPatternId:
        // Depends on where the node is, not on its role: there must be a scroll area for it to be
        // brought into view in.
        return model_->ScrollArea(n) != nullptr;
      default:
        return false;
    }
  }
  // Fits for callers that don't hold the node yet. The result of OnSelf can be dropped, because
  // has stays false when the lambda doesn't run.
  bool Has(PATTERNID pattern) {
    bool has = false;
    OnSelf([&](const AccessNode& n) {
      has = Fits(n, pattern);
      return S_OK;
    });
    return has;
  }

  // Runs body on the window's thread with this provider's node; a provider whose node left
  // the tree, or whose window is gone, is no longer available.
  template <typename F>
  HRESULT OnSelf(F body) {
    // Stands as the answer when Call doesn't run the lambda or the id is no longer in the tree.
    HRESULT hr = kUiaElementNotAvailable;
    model_->Call([&] {
      if (const AccessNode* n = model_->tree().Find(id_)) hr = body(*n);
    });
    return hr;
  }
  HRESULT Act(PATTERNID pattern) {
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      // A client can hold the interface while the node changes, so the pattern is checked again at
      // the time of the call.
      if (!Fits(n, pattern)) return kUiaElementNotAvailable;
      // The node has the pattern but nothing to do at present, as with a disabled button, so it is
      // reported as not enabled, not as missing.
      if (DefaultAction(n).empty()) return kUiaElementNotEnabled;
      model_->Activate(n);
      return S_OK;
    });
  }
  // Runs body with the node, which must (still) be a scroll area.
  template <typename F>
  HRESULT OnScrollArea(F body) {
    return OnSelf([&](const AccessNode& n) -> HRESULT {
      if (!Fits(n, UIA_ScrollPatternId)) return kUiaElementNotAvailable;
      return body(n);
    });
  }
  template <typename F>
  HRESULT Measure(double* out, F f) {
    // Shared by the scroll getters that give a double. The result is zeroed first, so it is
    // defined even when the node is gone or no longer scrolls.
    if (!out) return E_POINTER;
    *out = 0;
    return OnScrollArea([&](const AccessNode& n) {
      *out = f(n);
      return S_OK;
    });
  }
  template <typename F>
  HRESULT Range(double* out, F f) {
    // Shared by the numeric RangeValue getters; a node that is gone leaves 0 behind along with the
    // error.
    if (!out) return E_POINTER;
    *out = 0;
    return OnSelf([&](const AccessNode& n) {
      *out = f(n);
      return S_OK;
    });
  }

  // Starts at 1 for the creator, and is atomic as it changes on whichever thread the client calls
  // from.
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<AccessModel> model_;
  uint64_t id_;
  // Settled at creation by NewUiaProvider and not worked out again; it decides on the fragment
  // root interface and the host provider.
  bool root_;
};

}  // namespace

// Reads the tree to see whether the id is the root's, which is why the callers in this class make
// it from inside OnSelf. The new provider's first reference is dropped at the end: on success the
// one from QueryInterface remains for the caller, on failure the provider is freed.
HRESULT NewUiaProvider(const std::shared_ptr<AccessModel>& model, uint64_t id, REFIID iid,
                       void** out) {
  auto* p = new UiaProvider(model, id, id == model->tree().root().id);
  const HRESULT hr = p->QueryInterface(iid, out);
  p->Release();
  return hr;
}

}  // namespace quorvex::toolkit::win
