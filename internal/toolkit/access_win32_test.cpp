// The MSAA objects and UI Automation providers called in-process, as a screen reader's calls
// reach them: UI Automation's patterns (which Wine's client side cannot call), what an object
// held across frames answers once its node is gone, and the window's first WM_GETOBJECT.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/base/utf.h"
#include "internal/toolkit/access_win32.h"
#include "internal/toolkit/headless.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/state.h"
#include "internal/toolkit/uia_decls.h"
#include "internal/toolkit/widgets.h"
#include "internal/toolkit/window.h"

namespace quorvex::toolkit::win {
namespace {

template <typename T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  void** out() { return reinterpret_cast<void**>(&p); }
  T* operator->() const { return p; }
};

// A button, a disabled button, a check box and (while `bar`) a progress bar at 30 %.
struct Rig {
  Rig() : win(200, 100) {
    win.ListenSemantics("Test");
    model = std::make_shared<AccessModel>(
        nullptr,
        [this](const void* t) {
          acts.push_back({'a', t});
        },
        [this](const void* t) {
          acts.push_back({'f', t});
        });
    Frame();
  }
  void Frame() {
    win.Frame([this](Context& ctx) {
      std::vector<FlexChild> kids = {
          Rigid([&](Context& c) {
            return go.Layout(c, [](Context& in) {
              Describe(in, Describing(Role::kButton, "Go"));
              return Gap(in, 40, 20);
            });
          }),
          Rigid([&](Context& c) {
            Context d = c.Disabled();
            return off.Layout(d, [](Context& in) {
              Describe(in, Describing(Role::kButton, "Off"));
              return Gap(in, 40, 20);
            });
          }),
          Rigid([&](Context& c) {
            return box.Layout(c, [](Context& in) {
              Describe(in, Describing(Role::kCheckBox, "Box"));
              return Gap(in, 20, 20);
            });
          }),
      };
      if (bar) {
        kids.push_back(Rigid([&](Context& c) {
          Semantics s = Describing(Role::kProgressBar, "Progress");
          s.fields |= Semantics::kValue;
          s.value = 30;
          s.maxValue = 100;
          return Node(c, s, [](Context& in) { return Gap(in, 100, 4); });
        }));
      }
      return Column().Layout(ctx, kids);
    });
    model->SetTree(win.tree());
  }
  uint64_t Id(const std::string& name) const {
    for (const AccessNode& n : model->tree().nodes()) {
      if (n.name == name) return n.id;
    }
    ADD_FAILURE() << "no node " << name;
    return 0;
  }
  const void* Target(const std::string& name) const {
    const AccessNode* n = model->tree().Find(Id(name));
    return n ? n->target : nullptr;
  }
  template <typename T>
  HRESULT Uia(const std::string& name, REFIID iid, Ref<T>& out) {
    return NewUiaProvider(model, Id(name), iid, out.out());
  }

  HeadlessWindow win;
  Clickable go, off;
  Toggle box;
  bool bar = true;
  std::vector<std::pair<char, const void*>> acts;
  std::shared_ptr<AccessModel> model;
};

// The text of a BSTR, which it frees.
std::wstring Take(BSTR s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = s;
  std::wstring w = s ? s : L"";
  ClearVariant(&v);
  return w;
}

VARIANT Child(LONG id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

TEST(AccessUia, PatternsByRoleAndTheirActions) {
  Rig r;
  // Invoke: buttons only, and a disabled one refuses.
  Ref<IInvokeProviderDecl> invoke;
  ASSERT_EQ(r.Uia("Go", kIidInvokeProvider, invoke), S_OK);
  EXPECT_EQ(invoke->Invoke(), S_OK);
  Ref<IInvokeProviderDecl> offInvoke;
  ASSERT_EQ(r.Uia("Off", kIidInvokeProvider, offInvoke), S_OK);
  EXPECT_EQ(offInvoke->Invoke(), kUiaElementNotEnabled);
  Ref<IInvokeProviderDecl> boxInvoke;
  EXPECT_EQ(r.Uia("Box", kIidInvokeProvider, boxInvoke), E_NOINTERFACE);

  // Toggle: the check box, its state from the tree.
  Ref<IToggleProviderDecl> toggle;
  ASSERT_EQ(r.Uia("Box", kIidToggleProvider, toggle), S_OK);
  int state = -1;
  ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
  EXPECT_EQ(state, kToggleStateOff);
  EXPECT_EQ(toggle->Toggle(), S_OK);
  const std::vector<std::pair<char, const void*>> want = {{'a', r.Target("Go")},
                                                          {'a', r.Target("Box")}};
  EXPECT_EQ(r.acts, want);
  r.box.value = true;
  r.Frame();
  ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
  EXPECT_EQ(state, kToggleStateOn);

  // RangeValue: the progress bar, read-only.
  Ref<IRangeValueProviderDecl> range;
  ASSERT_EQ(r.Uia("Progress", kIidRangeValueProvider, range), S_OK);
  double v = 0, lo = -1, hi = 0;
  BOOL ro = FALSE;
  EXPECT_EQ(range->get_Value(&v), S_OK);
  EXPECT_EQ(range->get_Minimum(&lo), S_OK);
  EXPECT_EQ(range->get_Maximum(&hi), S_OK);
  EXPECT_EQ(range->get_IsReadOnly(&ro), S_OK);
  EXPECT_EQ(v, 30);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_TRUE(ro);
  EXPECT_TRUE(FAILED(range->SetValue(50)));

  // GetPatternProvider agrees with QueryInterface.
  Ref<IRawElementProviderSimple> simple;
  ASSERT_EQ(r.Uia("Box", kIidRawElementProviderSimple, simple), S_OK);
  Ref<IUnknown> pattern;
  EXPECT_EQ(
      simple->GetPatternProvider(UIA_TogglePatternId, reinterpret_cast<IUnknown**>(pattern.out())),
      S_OK);
  EXPECT_NE(pattern.p, nullptr);
  Ref<IUnknown> none;
  EXPECT_EQ(
      simple->GetPatternProvider(UIA_InvokePatternId, reinterpret_cast<IUnknown**>(none.out())),
      S_OK);
  EXPECT_EQ(none.p, nullptr);
}

TEST(AccessUia, PropertiesFocusAndNavigation) {
  Rig r;
  struct Case {
    const char* name;
    LONG type;
    bool enabled, focusable;
  } cases[] = {{"Go", kUiaButtonControlTypeId, true, true},
               {"Off", kUiaButtonControlTypeId, false, false},
               {"Box", kUiaCheckBoxControlTypeId, true, true},
               {"Progress", kUiaProgressBarControlTypeId, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IRawElementProviderSimple> p;
    ASSERT_EQ(r.Uia(c.name, kIidRawElementProviderSimple, p), S_OK);
    VARIANT v;
    ASSERT_EQ(p->GetPropertyValue(UIA_NamePropertyId, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Take(v.bstrVal), Widen(c.name));
    ASSERT_EQ(p->GetPropertyValue(UIA_ControlTypePropertyId, &v), S_OK);
    EXPECT_EQ(v.lVal, c.type);
    ASSERT_EQ(p->GetPropertyValue(UIA_IsEnabledPropertyId, &v), S_OK);
    EXPECT_EQ(v.boolVal == VARIANT_TRUE, c.enabled);
    ASSERT_EQ(p->GetPropertyValue(UIA_IsKeyboardFocusablePropertyId, &v), S_OK);
    EXPECT_EQ(v.boolVal == VARIANT_TRUE, c.focusable);
  }
  // SetFocus goes to the router; the next frame's tree has the focus, and the root finds it.
  Ref<IRawElementProviderFragment> box;
  ASSERT_EQ(r.Uia("Box", kIidRawElementProviderFragment, box), S_OK);
  EXPECT_EQ(box->SetFocus(), S_OK);
  ASSERT_EQ(r.acts.size(), 1u);
  EXPECT_EQ(r.acts[0], std::make_pair('f', r.Target("Box")));
  ASSERT_TRUE(r.win.input().Focus(r.Target("Box")));
  r.Frame();
  Ref<IRawElementProviderFragmentRoot> root;
  ASSERT_EQ(r.Uia("Test", kIidRawElementProviderFragmentRoot, root), S_OK);
  Ref<IRawElementProviderFragment> focused;
  ASSERT_EQ(root->GetFocus(reinterpret_cast<IRawElementProviderFragment**>(focused.out())), S_OK);
  ASSERT_NE(focused.p, nullptr);
  Ref<IRawElementProviderSimple> fs;
  ASSERT_EQ(focused->QueryInterface(kIidRawElementProviderSimple, fs.out()), S_OK);
  VARIANT v;
  ASSERT_EQ(fs->GetPropertyValue(UIA_HasKeyboardFocusPropertyId, &v), S_OK);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
  // The root finds the box at its middle (no window here: window pixels are screen pixels).
  const RectF at = r.model->tree().Find(r.Id("Box"))->bounds;
  Ref<IRawElementProviderFragment> hit;
  ASSERT_EQ(
      root->ElementProviderFromPoint((at.min.x + at.max.x) / 2, (at.min.y + at.max.y) / 2,
                                     reinterpret_cast<IRawElementProviderFragment**>(hit.out())),
      S_OK);
  ASSERT_NE(hit.p, nullptr);
  Ref<IRawElementProviderSimple> hitSimple;
  ASSERT_EQ(hit->QueryInterface(kIidRawElementProviderSimple, hitSimple.out()), S_OK);
  ASSERT_EQ(hitSimple->GetPropertyValue(UIA_NamePropertyId, &v), S_OK);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(Take(v.bstrVal), L"Box");
  // Navigation: Go, Off, Box, Progress in order under the root, and back up.
  Ref<IRawElementProviderFragment> rootFragment, first, second, up;
  ASSERT_EQ(root->QueryInterface(kIidRawElementProviderFragment, rootFragment.out()), S_OK);
  ASSERT_EQ(rootFragment->Navigate(NavigateDirection_FirstChild,
                                   reinterpret_cast<IRawElementProviderFragment**>(first.out())),
            S_OK);
  ASSERT_NE(first.p, nullptr);
  ASSERT_EQ(first->Navigate(NavigateDirection_NextSibling,
                            reinterpret_cast<IRawElementProviderFragment**>(second.out())),
            S_OK);
  Ref<IRawElementProviderSimple> secondSimple;
  ASSERT_EQ(second->QueryInterface(kIidRawElementProviderSimple, secondSimple.out()), S_OK);
  ASSERT_EQ(secondSimple->GetPropertyValue(UIA_NamePropertyId, &v), S_OK);
  ASSERT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(Take(v.bstrVal), L"Off");
  ASSERT_EQ(second->Navigate(NavigateDirection_Parent,
                             reinterpret_cast<IRawElementProviderFragment**>(up.out())),
            S_OK);
  EXPECT_NE(up.p, nullptr);
}

// Ten rows of 30 px in a list 100 px high; the model's scrolling goes to the router as the
// window's does.
struct ListRig {
  ListRig() : win(100, 100) {
    win.ListenSemantics("Test");
    model = std::make_shared<AccessModel>(
        nullptr, [](const void*) {}, [](const void*) {},
        [this](const void* scroller, RectF r) { EXPECT_TRUE(win.input().Reveal(scroller, r)); },
        [this](const void* scroller, float px, bool replace) {
          EXPECT_TRUE(win.input().ScrollBy(scroller, px, replace));
        });
    Frame();
  }
  void Frame() {
    win.Frame([this](Context& ctx) {
      return list.Layout(ctx, 10, [](Context& c, int i) {
        Describe(c, Describing(Role::kListItem, "Row " + std::to_string(i)));
        return Gap(c, 100, 30);
      });
    });
    model->SetTree(win.tree());
  }
  const AccessNode& Find(Role role, const std::string& name = {}) const {
    for (const AccessNode& n : model->tree().nodes()) {
      if (n.role == role && (name.empty() || n.name == name)) return n;
    }
    ADD_FAILURE() << "no node " << name;
    return model->tree().root();
  }
  template <typename T>
  HRESULT Uia(const AccessNode& n, REFIID iid, Ref<T>& out) {
    return NewUiaProvider(model, n.id, iid, out.out());
  }

  HeadlessWindow win;
  List list;
  std::shared_ptr<AccessModel> model;
};

// ScrollItem brings a row out of hiding without taking the focus there.
TEST(AccessUia, ScrollItemShowsAnOffscreenRow) {
  ListRig r;
  ASSERT_TRUE(r.Find(Role::kListItem, "Row 5").states & kStateOffscreen);
  Ref<IScrollItemProviderDecl> item;
  ASSERT_EQ(r.Uia(r.Find(Role::kListItem, "Row 5"), kIidScrollItemProvider, item), S_OK);
  EXPECT_EQ(item->ScrollIntoView(), S_OK);
  r.Frame();
  EXPECT_FALSE(r.Find(Role::kListItem, "Row 5").states & kStateOffscreen);
  EXPECT_TRUE(r.Find(Role::kListItem, "Row 0").states & kStateOffscreen);
  EXPECT_EQ(r.model->tree().Focused(), nullptr);
  EXPECT_EQ(r.list.extent.scroll, 80);  // its end at the view's end: no further than needed
}

TEST(AccessUia, ScrollMovesTheListAndReadsBack) {
  ListRig r;
  Ref<IScrollProviderDecl> scroll;
  ASSERT_EQ(r.Uia(r.Find(Role::kList), kIidScrollProvider, scroll), S_OK);
  auto percent = [&] {
    double v = -2;
    EXPECT_EQ(scroll->get_VerticalScrollPercent(&v), S_OK);
    return v;
  };
  BOOL h = TRUE, v = FALSE;
  double hPercent = 0, hView = 0, vView = 0;
  EXPECT_EQ(scroll->get_HorizontallyScrollable(&h), S_OK);
  EXPECT_EQ(scroll->get_VerticallyScrollable(&v), S_OK);
  EXPECT_EQ(scroll->get_HorizontalScrollPercent(&hPercent), S_OK);
  EXPECT_EQ(scroll->get_HorizontalViewSize(&hView), S_OK);
  EXPECT_EQ(scroll->get_VerticalViewSize(&vView), S_OK);
  EXPECT_FALSE(h);
  EXPECT_TRUE(v);
  EXPECT_EQ(hPercent, kUiaScrollPatternNoScroll);
  EXPECT_EQ(hView, 100);
  EXPECT_NEAR(vView, 100.0 / 3, 1e-6);
  EXPECT_EQ(percent(), 0);

  // A page, then a tenth of one back; then to the end.
  EXPECT_EQ(scroll->Scroll(kScrollNoAmount, kScrollLargeIncrement), S_OK);
  r.Frame();
  EXPECT_EQ(percent(), 50);
  EXPECT_EQ(scroll->Scroll(kScrollNoAmount, kScrollSmallDecrement), S_OK);
  r.Frame();
  EXPECT_EQ(percent(), 45);
  EXPECT_EQ(scroll->SetScrollPercent(kUiaScrollPatternNoScroll, 100), S_OK);
  r.Frame();
  EXPECT_EQ(percent(), 100);
  EXPECT_FALSE(r.Find(Role::kListItem, "Row 9").states & kStateOffscreen);
  EXPECT_EQ(scroll->SetScrollPercent(kUiaScrollPatternNoScroll, 0), S_OK);
  EXPECT_EQ(scroll->SetScrollPercent(kUiaScrollPatternNoScroll, 25), S_OK);  // the last wins
  r.Frame();
  EXPECT_EQ(percent(), 25);
  EXPECT_EQ(r.list.extent.scroll, 50);

  // Sideways, or past the ends, is refused and moves nothing.
  EXPECT_EQ(scroll->Scroll(kScrollLargeIncrement, kScrollNoAmount), kUiaInvalidOperation);
  EXPECT_EQ(scroll->SetScrollPercent(10, kUiaScrollPatternNoScroll), kUiaInvalidOperation);
  EXPECT_EQ(scroll->SetScrollPercent(kUiaScrollPatternNoScroll, 101), E_INVALIDARG);
  EXPECT_EQ(scroll->Scroll(kScrollNoAmount, 7), E_INVALIDARG);
  r.Frame();
  EXPECT_EQ(percent(), 25);

  // The same measures as properties.
  Ref<IRawElementProviderSimple> simple;
  ASSERT_EQ(r.Uia(r.Find(Role::kList), kIidRawElementProviderSimple, simple), S_OK);
  VARIANT p;
  ASSERT_EQ(simple->GetPropertyValue(UIA_ScrollVerticalScrollPercentPropertyId, &p), S_OK);
  ASSERT_EQ(p.vt, VT_R8);
  EXPECT_EQ(p.dblVal, 25);
}

// Scroll belongs to the list, ScrollItem to what is inside it; nothing else has either.
TEST(AccessUia, ScrollPatternsOnlyInAndOnAScrollArea) {
  ListRig r;
  struct Case {
    const AccessNode* node;
    bool scroll, item;
  } cases[] = {{&r.Find(Role::kList), true, false},
               {&r.Find(Role::kListItem, "Row 1"), false, true},
               {&r.model->tree().root(), false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->name);
    Ref<IScrollProviderDecl> scroll;
    Ref<IScrollItemProviderDecl> item;
    EXPECT_EQ(r.Uia(*c.node, kIidScrollProvider, scroll), c.scroll ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(r.Uia(*c.node, kIidScrollItemProvider, item), c.item ? S_OK : E_NOINTERFACE);
    Ref<IRawElementProviderSimple> simple;
    ASSERT_EQ(r.Uia(*c.node, kIidRawElementProviderSimple, simple), S_OK);
    Ref<IUnknown> p;
    ASSERT_EQ(
        simple->GetPatternProvider(UIA_ScrollItemPatternId, reinterpret_cast<IUnknown**>(p.out())),
        S_OK);
    EXPECT_EQ(p.p != nullptr, c.item);
  }
  Rig plain;
  Ref<IScrollItemProviderDecl> item;
  EXPECT_EQ(plain.Uia("Go", kIidScrollItemProvider, item), E_NOINTERFACE);
}

// Objects a client keeps while the screen changes: a node that left answers with an error, a
// child id that names no node is an invalid argument, and nothing answers once the window is
// gone. Child ids stay the same for a node from frame to frame.
TEST(AccessObjects, HeldAcrossFramesAndTheWindowsEnd) {
  Rig r;
  Ref<IAccessible> root, bar;
  ASSERT_EQ(NewMsaaObject(r.model, r.model->tree().root().id, kIidAccessible, root.out()), S_OK);
  ASSERT_EQ(NewMsaaObject(r.model, r.Id("Progress"), kIidAccessible, bar.out()), S_OK);
  Ref<IRangeValueProviderDecl> range;
  ASSERT_EQ(r.Uia("Progress", kIidRangeValueProvider, range), S_OK);
  const LONG barChild = r.model->ChildId(r.Id("Progress"));
  const LONG boxChild = r.model->ChildId(r.Id("Box"));
  BSTR s = nullptr;
  ASSERT_EQ(bar->get_accValue(Child(CHILDID_SELF), &s), S_OK);
  EXPECT_EQ(Take(s), L"30%");
  ASSERT_EQ(root->get_accName(Child(barChild), &s), S_OK);
  EXPECT_EQ(Take(s), L"Progress");

  // A positive child is an index under the object asked.
  ASSERT_EQ(root->get_accName(Child(3), &s), S_OK);
  EXPECT_EQ(Take(s), L"Box");
  EXPECT_EQ(root->get_accName(Child(5), &s), E_INVALIDARG);
  EXPECT_LT(barChild, 0);

  r.bar = false;
  r.Frame();
  double v = 0;
  EXPECT_EQ(range->get_Value(&v), kUiaElementNotAvailable);
  EXPECT_EQ(bar->get_accValue(Child(CHILDID_SELF), &s), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(root->get_accName(Child(barChild), &s), E_INVALIDARG);
  EXPECT_EQ(r.model->ChildId(r.Id("Box")), boxChild);
  EXPECT_EQ(root->accDoDefaultAction(Child(boxChild)), S_OK);
  EXPECT_EQ(root->accDoDefaultAction(Child(r.model->ChildId(r.Id("Off")))), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(r.acts.size(), 1u);

  Ref<IToggleProviderDecl> toggle;
  ASSERT_EQ(r.Uia("Box", kIidToggleProvider, toggle), S_OK);
  r.model->Disconnect();
  LONG n = 0;
  EXPECT_EQ(root->get_accChildCount(&n), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(root->accDoDefaultAction(Child(boxChild)), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(toggle->Toggle(), kUiaElementNotAvailable);
  EXPECT_EQ(r.acts.size(), 1u);
}

LRESULT CALLBACK CallProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAccessCallMessage) {
    AccessModel::RunCall(l);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// A client's call from another thread (as COM delivers calls from other processes) runs on the
// window's thread, where the tree and the router live.
TEST(AccessModel, CallsFromOtherThreadsRunOnTheWindowsThread) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CallProc;
  wc.lpszClassName = L"QuorvexAccessCallTest";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(h, nullptr);
  Rig r;
  std::vector<DWORD> threads;
  auto model = std::make_shared<AccessModel>(
      h, [&](const void*) { threads.push_back(GetCurrentThreadId()); }, [](const void*) {});
  model->SetTree(r.win.tree());
  Ref<IToggleProviderDecl> toggle;
  ASSERT_EQ(NewUiaProvider(model, r.Id("Box"), kIidToggleProvider, toggle.out()), S_OK);
  std::atomic<bool> done{false};
  HRESULT hr = E_FAIL;
  int state = -1;
  std::thread client([&] {
    hr = toggle->Toggle();
    toggle->get_ToggleState(&state);
    done = true;
  });
  while (!done) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(1);
  }
  client.join();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(state, kToggleStateOff);
  const std::vector<DWORD> want = {GetCurrentThreadId()};
  EXPECT_EQ(threads, want);
  // Once the window is gone, a call from another thread is refused without waiting for it.
  model->Disconnect();
  std::thread([&] { hr = toggle->Toggle(); }).join();
  EXPECT_EQ(hr, kUiaElementNotAvailable);
  DestroyWindow(h);
}

std::vector<std::pair<DWORD, LONG>> g_events;
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT) g_events.push_back({event, child});
}

// WinEvents, as a client hooked to the process gets them: none for the first tree (what a
// client that just asked finds is no change), then one per change, naming its node.
TEST(AccessBridge, EventsNameTheirNodesAndNoneForTheFirstTree) {
  HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr,
                                       OnEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  auto pump = [] {
    MSG m;
    for (int i = 0; i < 20; ++i) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(10);
    }
  };
  g_events.clear();
  {
    Rig r;
    AccessBridge bridge(
        h, [](const void*) {}, [](const void*) {});
    bridge.Update(r.win.tree());
    pump();
    EXPECT_TRUE(g_events.empty());

    r.box.value = true;
    ASSERT_TRUE(r.win.input().Focus(r.Target("Go")));
    r.Frame();
    bridge.Update(r.win.tree());
    pump();
    const LONG box = bridge.model()->ChildId(r.Id("Box"));
    const LONG go = bridge.model()->ChildId(r.Id("Go"));
    const std::vector<std::pair<DWORD, LONG>> want = {{EVENT_OBJECT_STATECHANGE, box},
                                                      {EVENT_OBJECT_FOCUS, go}};
    EXPECT_EQ(g_events, want);
  }
  UnhookWinEvent(hook);
  DestroyWindow(h);
}

// A status line that changes is a live region: MSAA's live-region WinEvent names it, and UI
// Automation gives it a LiveSetting (polite; an alert is assertive).
TEST(AccessBridge, LiveRegionsChangeAsTheyAreAnnounced) {
  HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  constexpr DWORD kLiveRegionChanged = 0x8019;
  HWINEVENTHOOK hook = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, OnEvent,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  g_events.clear();
  {
    HeadlessWindow win(200, 100);
    win.ListenSemantics("Test");
    std::string status = "Checking Node.js\u2026";
    auto frame = [&] {
      win.Frame([&](Context& ctx) {
        return Column().Layout(ctx, {Rigid([&](Context& c) {
                                       return Node(c, Describing(Role::kStatus, status),
                                                   [](Context& in) { return Gap(in, 100, 10); });
                                     }),
                                     Rigid([&](Context& c) {
                                       return Node(c, Describing(Role::kAlert, "Failed"),
                                                   [](Context& in) { return Gap(in, 100, 10); });
                                     })});
      });
    };
    frame();
    AccessBridge bridge(
        h, [](const void*) {}, [](const void*) {});
    bridge.Update(win.tree());
    status = "Downloading MCP package\u2026";
    frame();
    bridge.Update(win.tree());
    MSG m;
    for (int i = 0; i < 20; ++i) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(10);
    }
    uint64_t line = 0, alert = 0;
    for (const AccessNode& n : bridge.model()->tree().nodes()) {
      if (n.role == Role::kStatus) line = n.id;
      if (n.role == Role::kAlert) alert = n.id;
    }
    const std::vector<std::pair<DWORD, LONG>> want = {
        {kLiveRegionChanged, bridge.model()->ChildId(line)}};
    EXPECT_EQ(g_events, want);
    for (const auto& [id, setting] :
         {std::pair{line, kUiaLivePolite}, {alert, kUiaLiveAssertive}}) {
      Ref<IRawElementProviderSimple> p;
      ASSERT_HRESULT_SUCCEEDED(
          NewUiaProvider(bridge.model(), id, kIidRawElementProviderSimple, p.out()));
      VARIANT v;
      ASSERT_HRESULT_SUCCEEDED(p->GetPropertyValue(kUiaLiveSettingPropertyId, &v));
      EXPECT_EQ(v.vt, VT_I4);
      EXPECT_EQ(v.lVal, setting);
    }
  }
  UnhookWinEvent(hook);
  DestroyWindow(h);
}

// Neither DLL is loaded before a client asks; the first WM_GETOBJECT answers with an object.
TEST(AccessWindow, LoadsTheDllsOnTheFirstRequestOnly) {
  auto opened = OpenWindow({"access probe window", 200, 100});
  ASSERT_FALSE(opened.err) << opened.err.text();
  EXPECT_EQ(GetModuleHandleW(L"oleacc.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
  HWND h = FindWindowW(L"QuorvexToolkitWindow", L"access probe window");
  ASSERT_NE(h, nullptr);
  EXPECT_GT(SendMessageW(h, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  EXPECT_NE(GetModuleHandleW(L"oleacc.dll"), nullptr);
  EXPECT_EQ(SendMessageW(h, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), 0);
}

}  // namespace
}  // namespace quorvex::toolkit::win
