// qx-access-client: a screen reader's view of the running wizard, from another process,
// through MSAA alone: what Narrator's and NVDA's MSAA paths ask of the window.
//
//   qx-access-client msaa GO-FILE   the install, done by MSAA only (see Msaa below)
//   qx-access-client uia            the UI Automation tree through the flat client API
//
// Prints the trees it saw on stdout; on a fault "FAIL: ..." and status 1. oleacc.dll and
// uiautomationcore.dll are loaded from System32, as the wizard does: programs here import
// only KnownDLLs.
#include <ole2.h>
#include <oleacc.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

// Written out: liboleacc.a can resolve IID_IAccessible to an import thunk.
constexpr IID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

[[noreturn]] void Fail(const std::string& why) {
  std::printf("FAIL: %s\n", why.c_str());
  std::fflush(stdout);
  ExitProcess(1);
}

std::string Narrow(const wchar_t* w) {
  if (!w) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

template <typename Fn>
Fn Proc(const wchar_t* dll, const char* name) {
  HMODULE m = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  FARPROC p = m ? GetProcAddress(m, name) : nullptr;
  if (!p) Fail(std::string("no ") + name);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

// Runs the message loop (WinEvents arrive through it) for up to ms, or until done().
void Pump(int ms, const std::function<bool()>& done = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (done && done()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left, 50)),
                              QS_ALLINPUT);
  }
}

HWND FindWizard() {
  HWND h = nullptr;
  Pump(90'000, [&] {
    h = FindWindowW(L"QuorvexToolkitWindow", L"Quorvex Setup");
    return h && IsWindowVisible(h);
  });
  if (!h) Fail("no window");
  return h;
}

// ---- MSAA ----

struct Event {
  DWORD event;
  LONG child;
};
std::vector<Event> g_events;
HWND g_hwnd;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
  if (hwnd == g_hwnd && object == OBJID_CLIENT) g_events.push_back({event, child});
}

struct Node {
  IAccessible* acc = nullptr;  // owned by the walk's list
  LONG role = 0, state = 0;
  std::string name, value, action;
  RECT at{};
  int depth = 0;
};

class Walk {
 public:
  explicit Walk(IAccessible* root) { Visit(root, 0); }
  ~Walk() {
    for (Node& n : nodes) n.acc->Release();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  const Node* Find(LONG role, const std::string& name) const {
    for (const Node& n : nodes) {
      if (n.role == role && n.name.find(name) != std::string::npos) return &n;
    }
    return nullptr;
  }
  const Node& Need(LONG role, const std::string& name) const {
    const Node* n = Find(role, name);
    if (!n) Fail("no node of role " + std::to_string(role) + " named \"" + name + "\":\n" + Text());
    return *n;
  }
  std::string Text() const {
    std::string out;
    for (const Node& n : nodes) {
      char b[160];
      std::snprintf(b, sizeof b, "%*srole=%ld state=0x%lx", n.depth * 2, "", long(n.role),
                    static_cast<unsigned long>(n.state));
      out += b;
      out += " \"" + n.name + "\"";
      if (!n.value.empty()) out += " value=" + n.value;
      if (!n.action.empty()) out += " action=" + n.action;
      std::snprintf(b, sizeof b, " @%ld,%ld %ldx%ld\n", n.at.left, n.at.top, n.at.right,
                    n.at.bottom);
      out += b;
    }
    return out;
  }

  std::vector<Node> nodes;
  bool broken = false;  // a node went away while it was read

 private:
  void Visit(IAccessible* acc, int depth) {
    acc->AddRef();
    Node n;
    n.acc = acc;
    n.depth = depth;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(acc->get_accRole(self, &v)) && v.vt == VT_I4) n.role = v.lVal;
    VariantInit(&v);
    if (SUCCEEDED(acc->get_accState(self, &v)) && v.vt == VT_I4) n.state = v.lVal;
    BSTR s = nullptr;
    if (acc->get_accName(self, &s) == S_OK) n.name = Narrow(s);
    SysFreeString(s);
    s = nullptr;
    if (acc->get_accValue(self, &s) == S_OK) n.value = Narrow(s);
    SysFreeString(s);
    s = nullptr;
    if (acc->get_accDefaultAction(self, &s) == S_OK) n.action = Narrow(s);
    SysFreeString(s);
    acc->accLocation(&n.at.left, &n.at.top, &n.at.right, &n.at.bottom, self);
    nodes.push_back(n);
    LONG count = 0;
    if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return;
    static auto children = Proc<HRESULT(WINAPI*)(IAccessible*, LONG, LONG, VARIANT*, LONG*)>(
        L"oleacc.dll", "AccessibleChildren");
    std::vector<VARIANT> kids(count);
    LONG got = 0;
    // A node the window dropped since its count was read answers with an error: the walk
    // saw the tree half-way through a change and is taken again.
    if (FAILED(children(acc, 0, count, kids.data(), &got))) {
      broken = true;
      return;
    }
    for (LONG i = 0; i < got; ++i) {
      if (kids[i].vt == VT_DISPATCH && kids[i].pdispVal) {
        IAccessible* child = nullptr;
        if (SUCCEEDED(kids[i].pdispVal->QueryInterface(kIidAccessible,
                                                       reinterpret_cast<void**>(&child)))) {
          Visit(child, depth + 1);
          child->Release();
        }
      }
      VariantClear(&kids[i]);
    }
  }
};

IAccessible* Root(HWND h) {
  static auto from = Proc<HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**)>(
      L"oleacc.dll", "AccessibleObjectFromWindow");
  IAccessible* acc = nullptr;
  const HRESULT hr =
      from(h, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible, reinterpret_cast<void**>(&acc));
  if (FAILED(hr) || !acc) Fail("AccessibleObjectFromWindow: " + std::to_string(hr));
  return acc;
}

// Walks the tree until want holds (the window lays out a frame after each change), up to s.
bool WaitTree(IAccessible* root, int s, const std::function<bool(const Walk&)>& want,
              std::string* last = nullptr) {
  bool ok = false;
  Pump(s * 1000, [&] {
    Walk w(root);
    if (last) *last = w.Text();
    ok = !w.broken && want(w);
    if (!ok) Sleep(100);
    return ok;
  });
  return ok;
}

bool Raised(DWORD event) {
  for (const Event& e : g_events) {
    if (e.event == event) return true;
  }
  return false;
}

// The name of the node an event's child id names, asked of the client object as
// AccessibleObjectFromEvent does.
std::string EventName(IAccessible* root, LONG child) {
  VARIANT c;
  c.vt = VT_I4;
  c.lVal = child;
  IDispatch* d = nullptr;
  if (root->get_accChild(c, &d) != S_OK || !d) return "(no object)";
  IAccessible* acc = nullptr;
  std::string name;
  if (SUCCEEDED(d->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&acc)))) {
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR s = nullptr;
    if (acc->get_accName(self, &s) == S_OK) name = Narrow(s);
    SysFreeString(s);
    acc->Release();
  }
  d->Release();
  return name;
}

VARIANT Self() {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// Ticks the licence box and presses Install MCP through MSAA only, reads the progress bar's
// value while the install waits for GO-FILE, then lets it finish and reads the completion
// screen.
int Msaa(const wchar_t* go) {
  g_hwnd = FindWizard();
  // Up to the live-region event (0x8019, which winuser.h names only for newer targets).
  constexpr DWORD kLiveRegionChanged = 0x8019;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, kLiveRegionChanged, nullptr, OnEvent, 0,
                                       0, WINEVENT_OUTOFCONTEXT);
  if (!hook) Fail("SetWinEventHook failed");
  IAccessible* root = Root(g_hwnd);
  const std::string terms = "I accept the terms of the License Agreement";
  std::string text;
  if (!WaitTree(
          root, 60, [&](const Walk& w) { return w.Find(ROLE_SYSTEM_CHECKBUTTON, terms); }, &text)) {
    Fail("the selection screen has no licence check box:\n" + text);
  }
  {
    Walk w(root);
    std::printf("== select\n%s", w.Text().c_str());
    if (w.nodes.empty() || w.nodes[0].role != ROLE_SYSTEM_CLIENT ||
        w.nodes[0].name != "Quorvex Setup") {
      Fail("the client object is not the window's");
    }
    // The apps found on the machine are rows that can be ticked.
    for (const char* app : {"Cursor", "VS Code", "Claude"}) {
      const Node& row = w.Need(ROLE_SYSTEM_CHECKBUTTON, app);
      if (!(row.state & STATE_SYSTEM_FOCUSABLE)) Fail(std::string(app) + " cannot be focused");
    }
    const Node& box = w.Need(ROLE_SYSTEM_CHECKBUTTON, terms);
    if (box.state & STATE_SYSTEM_CHECKED) Fail("the licence box starts ticked");
    if (box.action != "check") Fail("the licence box's action is \"" + box.action + "\"");
    const Node& install = w.Need(ROLE_SYSTEM_PUSHBUTTON, "Install MCP");
    if (!(install.state & STATE_SYSTEM_UNAVAILABLE)) Fail("Install MCP is available unticked");
    if (install.acc->accDoDefaultAction(Self()) != DISP_E_MEMBERNOTFOUND) {
      Fail("an unavailable Install MCP has a default action");
    }
    // The point at its middle, on the screen, is the button.
    VARIANT hit;
    VariantInit(&hit);
    if (root->accHitTest(install.at.left + install.at.right / 2,
                         install.at.top + install.at.bottom / 2, &hit) != S_OK ||
        hit.vt != VT_DISPATCH) {
      Fail("accHitTest found nothing at Install MCP");
    }
    IAccessible* found = nullptr;
    hit.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&found));
    VariantClear(&hit);
    BSTR name = nullptr;
    if (!found || found->get_accName(Self(), &name) != S_OK || Narrow(name) != "Install MCP") {
      Fail("accHitTest at Install MCP found \"" + Narrow(name) + "\"");
    }
    SysFreeString(name);
    found->Release();
    // Focus, by accSelect, reaches the box and is announced.
    if (box.acc->accSelect(SELFLAG_TAKEFOCUS, Self()) != S_OK) Fail("accSelect failed");
    Pump(10'000, [] { return Raised(EVENT_OBJECT_FOCUS); });
    if (!Raised(EVENT_OBJECT_FOCUS)) Fail("no focus event after accSelect");
    for (const Event& e : g_events) {
      if (e.event == EVENT_OBJECT_FOCUS && EventName(root, e.child) != terms) {
        Fail("the focus event names \"" + EventName(root, e.child) + "\"");
      }
    }
    VARIANT f;
    VariantInit(&f);
    root->get_accFocus(&f);
    if (f.vt != VT_DISPATCH) Fail("get_accFocus gave no object");
    VariantClear(&f);
    if (box.acc->accDoDefaultAction(Self()) != S_OK) Fail("ticking the licence box failed");
  }
  Pump(10'000, [] { return Raised(EVENT_OBJECT_STATECHANGE); });
  if (!Raised(EVENT_OBJECT_STATECHANGE)) Fail("no state-change event after the tick");
  if (!WaitTree(root, 10, [&](const Walk& w) {
        const Node* box = w.Find(ROLE_SYSTEM_CHECKBUTTON, terms);
        const Node* install = w.Find(ROLE_SYSTEM_PUSHBUTTON, "Install MCP");
        return box && (box->state & STATE_SYSTEM_CHECKED) && install &&
               !(install->state & STATE_SYSTEM_UNAVAILABLE);
      })) {
    Fail("the tick did not make Install MCP available");
  }
  {
    Walk w(root);
    std::printf("== ticked\n%s", w.Text().c_str());
    if (w.Need(ROLE_SYSTEM_PUSHBUTTON, "Install MCP").acc->accDoDefaultAction(Self()) != S_OK) {
      Fail("pressing Install MCP failed");
    }
  }
  if (!WaitTree(
          root, 60,
          [&](const Walk& w) {
            // The install screen's bar: the Node.js screen shows one of its own while Node.js
            // installs, and is gone before it could be read.
            return w.Find(ROLE_SYSTEM_PANE, "Install MCP") && w.Find(ROLE_SYSTEM_PROGRESSBAR, "");
          },
          &text)) {
    Fail("no progress bar after Install MCP:\n" + text);
  }
  {
    Walk w(root);
    std::printf("== progress\n%s", w.Text().c_str());
    const Node& bar = w.Need(ROLE_SYSTEM_PROGRESSBAR, "");
    if (bar.value.empty() || bar.value.back() != '%') Fail("the progress bar has no value");
  }
  HANDLE g = CreateFileW(go, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (g == INVALID_HANDLE_VALUE) Fail("cannot create the go file");
  CloseHandle(g);
  if (!WaitTree(
          root, 90,
          [&](const Walk& w) {
            return w.Find(ROLE_SYSTEM_STATICTEXT, "Installation complete") &&
                   w.Find(ROLE_SYSTEM_PUSHBUTTON, "Finish");
          },
          &text)) {
    Fail("the completion screen did not appear:\n" + text);
  }
  {
    Walk w(root);
    std::printf("== done\n%s", w.Text().c_str());
    w.Need(ROLE_SYSTEM_STATICTEXT, "MCP was added to");
  }
  for (DWORD e : {DWORD(EVENT_OBJECT_SHOW), DWORD(EVENT_OBJECT_VALUECHANGE), kLiveRegionChanged}) {
    if (!Raised(e)) Fail("no event " + std::to_string(e) + " during the install");
  }
  // A reader listens: each new screen takes the focus on its first control, and says so.
  {
    LONG focused = CHILDID_SELF;
    for (const Event& e : g_events) {
      if (e.event == EVENT_OBJECT_FOCUS) focused = e.child;
    }
    const std::string name = EventName(root, focused);
    if (name.rfind("Open ", 0) != 0) Fail("the completion screen's focus is on \"" + name + "\"");
    std::printf("== focus on the completion screen: %s\n", name.c_str());
  }
  // The event for the completion screen names it, as a client reads it: the child id through
  // the client object.
  LONG shown = CHILDID_SELF;
  for (const Event& e : g_events) {
    if (e.event == EVENT_OBJECT_SHOW) shown = e.child;
  }
  if (EventName(root, shown) != "Installation complete") {
    Fail("the last screen shown is \"" + EventName(root, shown) + "\"");
  }
  std::printf("== events %zu\n", g_events.size());
  root->Release();
  UnhookWinEvent(hook);
  std::printf("PASS\n");
  return 0;
}

// ---- UI Automation, through the flat client API: the part Wine 8 implements (the tree,
// Name and ControlType; its pattern calls are stubs that end the process). ----

using HUIANODE = void*;
struct UiaCondition {
  int type;  // 0: true
};
struct UiaCacheRequest {
  UiaCondition* view;
  int scope;  // TreeScope_Element
  int* properties;
  int nProperties;
  int* patterns;
  int nPatterns;
  int mode;  // AutomationElementMode_Full
};
struct UiaFindParams {
  int maxDepth;
  BOOL findFirst, excludeRoot;
  UiaCondition* condition;
};
constexpr int kNameProperty = 30005, kControlTypeProperty = 30003;
constexpr LONG kButton = 50000, kCheckBox = 50002, kHyperlink = 50005, kWindow = 50032;

int Uia() {
  const HWND hwnd = FindWizard();
  auto fromHandle =
      Proc<HRESULT(WINAPI*)(HWND, HUIANODE*)>(L"uiautomationcore.dll", "UiaNodeFromHandle");
  auto find = Proc<HRESULT(WINAPI*)(HUIANODE, UiaFindParams*, UiaCacheRequest*, SAFEARRAY**,
                                    SAFEARRAY**, SAFEARRAY**)>(L"uiautomationcore.dll", "UiaFind");
  auto property = Proc<HRESULT(WINAPI*)(HUIANODE, int, VARIANT*)>(L"uiautomationcore.dll",
                                                                  "UiaGetPropertyValue");
  auto release = Proc<BOOL(WINAPI*)(HUIANODE)>(L"uiautomationcore.dll", "UiaNodeRelease");
  struct Element {
    std::string name;
    LONG type = 0;
  };
  auto read = [&](HUIANODE n) {
    Element e;
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(property(n, kNameProperty, &v)) && v.vt == VT_BSTR) e.name = Narrow(v.bstrVal);
    VariantClear(&v);
    if (SUCCEEDED(property(n, kControlTypeProperty, &v)) && v.vt == VT_I4) e.type = v.lVal;
    VariantClear(&v);
    return e;
  };
  std::vector<Element> seen;
  // The window lays out its tree on the first request; the selection screen's rows come once
  // the apps were looked for.
  Pump(60'000, [&] {
    HUIANODE root = nullptr;
    if (FAILED(fromHandle(hwnd, &root)) || !root) Fail("UiaNodeFromHandle failed");
    UiaCondition always{0};
    UiaCacheRequest cache{&always, 1, nullptr, 0, nullptr, 0, 1};
    UiaFindParams params{-1, FALSE, FALSE, &always};
    SAFEARRAY *data = nullptr, *offsets = nullptr, *trees = nullptr;
    const HRESULT hr = find(root, &params, &cache, &data, &offsets, &trees);
    if (FAILED(hr) || !data) Fail("UiaFind failed: " + std::to_string(hr));
    seen.clear();
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(data, 1, &lo);
    SafeArrayGetUBound(data, 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      LONG at[2] = {i, 0};
      VARIANT v;
      VariantInit(&v);
      // Windows hands a node over as an object; Wine 8 as a handle in a 64-bit integer, which
      // the caller releases.
      if (SUCCEEDED(SafeArrayGetElement(data, at, &v)) && v.vt == VT_UNKNOWN && v.punkVal) {
        seen.push_back(read(reinterpret_cast<HUIANODE>(v.punkVal)));
      } else if (v.vt == VT_I8 && v.llVal) {
        seen.push_back(read(reinterpret_cast<HUIANODE>(v.llVal)));
        release(reinterpret_cast<HUIANODE>(v.llVal));
      }
      VariantClear(&v);
    }
    SafeArrayDestroy(data);
    if (offsets) SafeArrayDestroy(offsets);
    if (trees) SafeArrayDestroy(trees);
    release(root);
    for (const Element& e : seen) {
      if (e.type == kCheckBox && e.name.find("License Agreement") != std::string::npos) {
        return true;
      }
    }
    Sleep(200);
    return false;
  });
  std::string text;
  for (const Element& e : seen) text += std::to_string(e.type) + " \"" + e.name + "\"\n";
  std::printf("== uia\n%s", text.c_str());
  auto need = [&](LONG type, const std::string& name) {
    for (const Element& e : seen) {
      if (e.type == type && e.name == name) return;
    }
    Fail("UI Automation has no " + std::to_string(type) + " \"" + name + "\"");
  };
  need(kWindow, "Quorvex Setup");
  need(kCheckBox, "I accept the terms of the License Agreement");
  need(kCheckBox, "Cursor");
  need(kButton, "Install MCP");
  need(kButton, "Cancel");
  need(kHyperlink, "License Agreement");
  std::printf("PASS\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (argc == 3 && std::wcscmp(argv[1], L"msaa") == 0) return Msaa(argv[2]);
  if (argc == 2 && std::wcscmp(argv[1], L"uia") == 0) return Uia();
  std::printf("usage: qx-access-client msaa GO-FILE | uia\n");
  return 2;
}
