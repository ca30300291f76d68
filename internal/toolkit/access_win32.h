// Publishing the accessibility tree (access.h) to Windows screen readers, through MSAA
// (IAccessible, access_msaa.cpp) and UI Automation (providers, access_uia.cpp). Windows-only;
// used by the Win32 window.
//
// The window builds the tree only once a client has asked for an object (WM_GETOBJECT): from
// then on each frame builds it, and Update compares it with the last one and raises the
// events. The objects handed out hold the shared AccessModel and a node id, never a node:
// an object whose node left the tree, or whose window is gone, answers with an error instead
// of reading freed memory.
//
// The window's thread joined COM's multithreaded apartment (for Direct2D and WIC), so calls
// from another process arrive on COM's own threads. Every method therefore runs its body on
// the window's thread: directly when called there, otherwise through a message sent to the
// window (AccessModel::Call), so the tree and the input router are only touched where the
// frames run.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "internal/toolkit/access.h"

namespace quorvex::toolkit::win {

// The message that carries a call to the window's thread (AccessModel::Call); the window
// hands its lParam to AccessModel::RunCall.
constexpr UINT kAccessCallMessage = WM_APP + 3;

class AccessModel {
 public:
  // Actions on a node's interaction state: its default action, or taking keyboard focus.
  // Both run on the window's thread and ask for a frame.
  using ActFn = std::function<void(const void* target)>;
  // Moving a scroll area (a node that scrolls: its target) without the focus: bringing rect,
  // relative to the area's node in the current tree, into view; or scrolling by px (positive
  // towards the content's end) from the current tree's position, added to what was asked
  // since or, with replace, in place of it. Both run on the window's thread and ask for a frame.
  using RevealFn = std::function<void(const void* scroller, RectF rect)>;
  using ScrollFn = std::function<void(const void* scroller, float px, bool replace)>;
  AccessModel(HWND hwnd, ActFn activate, ActFn focus, RevealFn reveal = {}, ScrollFn scroll = {});

  HWND hwnd() const { return hwnd_; }
  const AccessTree& tree() const { return tree_; }

  // Runs fn on the window's thread; false (fn not run) once the window is gone.
  bool Call(const std::function<void()>& fn);
  static void RunCall(LPARAM l);

  // The MSAA child id of a node: negative, and stable for as long as the node stays in the
  // tree. Events name nodes by it; any object takes it where a child is asked for.
  LONG ChildId(uint64_t id);
  // The node a (negative) child id names in the current tree; null when it names none.
  const AccessNode* ByChildId(LONG child) const;
  const AccessNode* Parent(const AccessNode& n) const;
  // The node's bounds in screen pixels.
  RECT ScreenRect(const AccessNode& n) const;
  // The deepest node under n holding the screen point, n itself, or null when n does not.
  const AccessNode* HitTest(const AccessNode& n, POINT screen) const;
  bool Contains(const AccessNode& ancestor, const AccessNode& n) const;

  void Activate(const AccessNode& n) { activate_(n.target); }
  void Focus(const AccessNode& n) { focus_(n.target); }
  // The innermost node around n that scrolls; null when none does.
  const AccessNode* ScrollArea(const AccessNode& n) const;
  // Brings n into view in its scroll area; false when it is in none.
  bool Reveal(const AccessNode& n);
  // Scrolls the scroll area n by px (ScrollFn); false when n does not scroll.
  bool ScrollBy(const AccessNode& n, float px, bool replace = false);

  // Takes the frame's tree and gives back the one it replaces; child ids of nodes that left
  // are dropped.
  AccessTree SetTree(AccessTree tree);
  // The window is being destroyed: every object answers with an error from now on.
  void Disconnect() { alive_.store(false); }
  bool alive() const { return alive_.load(); }

 private:
  struct PendingCall;
  HWND hwnd_;
  DWORD thread_;
  ActFn activate_, focus_;
  RevealFn reveal_;
  ScrollFn scroll_;
  std::atomic<bool> alive_{true};
  AccessTree tree_;
  std::unordered_map<uint64_t, LONG> child_ids_;
  std::unordered_map<LONG, uint64_t> by_child_;
  LONG next_child_ = -1;
};

// OLE Automation's strings, variants and arrays, from System32's oleaut32.dll on first use: a
// program that no screen reader asks never loads it.
BSTR NewBstr(const std::wstring& s);
void ClearVariant(VARIANT* v);
inline void EmptyVariant(VARIANT* v) {
  *v = VARIANT{};
  v->vt = VT_EMPTY;
}
SAFEARRAY* NewI4Array(const LONG* values, LONG count);

// MSAA. The IAccessible of node id (the root is the window's client object).
HRESULT NewMsaaObject(const std::shared_ptr<AccessModel>& model, uint64_t id, REFIID iid,
                      void** out);
// MSAA's role and state bits for a node, and its value text ("" for none).
LONG MsaaRole(const AccessNode& n);
LONG MsaaState(const AccessNode& n);
std::wstring MsaaValue(const AccessNode& n);

// UI Automation. The provider of node id (the root is the fragment root).
HRESULT NewUiaProvider(const std::shared_ptr<AccessModel>& model, uint64_t id, REFIID iid,
                       void** out);
LONG UiaControlType(const AccessNode& n);

// What the window keeps: the model once a client asked, the DLLs' entry points, the last
// tree's events. All on the window's thread.
class AccessBridge {
 public:
  AccessBridge(HWND hwnd, AccessModel::ActFn activate, AccessModel::ActFn focus,
               AccessModel::RevealFn reveal = {}, AccessModel::ScrollFn scroll = {});
  ~AccessBridge();
  AccessBridge(const AccessBridge&) = delete;
  AccessBridge& operator=(const AccessBridge&) = delete;

  // Answers WM_GETOBJECT for the client object (MSAA) and the UI Automation root; false for
  // any other object (the window's default handling answers those).
  bool GetObject(WPARAM w, LPARAM l, LRESULT* out);
  // Takes the frame's tree and raises the events of what changed since the last one (none
  // for the first).
  void Update(AccessTree tree);
  // The window is being destroyed.
  void Disconnect();
  const std::shared_ptr<AccessModel>& model() const { return model_; }

 private:
  struct Api;
  void RaiseUia(const AccessTree& before, const std::vector<AccessEvent>& events);
  std::shared_ptr<AccessModel> model_;
  std::unique_ptr<Api> api_;
  bool uia_asked_ = false;
  bool first_ = true;  // the first tree is what the client will find, not a change
};

}  // namespace quorvex::toolkit::win
