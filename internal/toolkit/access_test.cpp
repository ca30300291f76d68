#include "internal/toolkit/access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/toolkit/headless.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/state.h"
#include "internal/toolkit/widgets.h"

namespace quorvex::toolkit {
namespace {

// A box of the given height that says what it is.
Widget Box(int h, Semantics s) {
  // Captures by value, because the widget runs after Box has returned. It takes the full width
  // offered.
  return [h, s](Context& c) {
    return Node(c, s, [h](Context& in) { return Dimensions{{in.constraints.max.x, h}, 0}; });
  };
}

// Returns the first node of that name, or null. The tests use the result directly, so they must
// ask for names that are in the tree.
const AccessNode* Named(const AccessTree& t, const std::string& name) {
  for (const AccessNode& n : t.nodes()) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

TEST(AccessTree, ControlsListsAndEvents) {
  HeadlessWindow win(200, 100);
  win.ListenSemantics("Test");
  Clickable ok, off;
  Toggle box;
  List list;
  // The frame function captures this by reference, so changing it between frames moves the
  // progress bar.
  int pct = 10;
  auto frame = [&](Context& ctx) {
    Column().Layout(
        ctx, {
                 Rigid([&](Context& c) {
                   return ok.Layout(c, [](Context& in) {
                     Describe(in, Describing(Role::kButton, "OK"));
                     return Gap(in, 40, 20);
                   });
                 }),
                 Rigid([&](Context& c) {
                   // A disabled copy of the context goes to this one button; its neighbours keep
                   // the enabled one.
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
                 Rigid([&](Context& c) {
                   Semantics bar = Describing(Role::kProgressBar, "Progress");
                   bar.fields |= Semantics::kValue;
                   bar.value = float(pct);
                   bar.maxValue = 100;
                   return Box(4, bar)(c);
                 }),
                 Flexed(1,
                        [&](Context& c) {
                          // The fixed rows take 20 + 20 + 20 + 4 = 64 of the 100 px, which leaves
                          // 36. At 30 px each, item 1 spans 30 to 60 and shows in part, while item
                          // 2 starts at 60, out of view.
                          return list.Layout(c, 5, [](Context& e, int i) {
                            return Box(30, Describing(Role::kText, "item " + std::to_string(i)))(e);
                          });
                        }),
             });
  };
  win.Frame(frame);
  // A copy, since the next frame changes the window's tree and the old ids are still needed.
  const AccessTree first = win.tree();
  // Masking both flags checks two things at once: focusable is set and disabled is not.
  EXPECT_EQ(Named(first, "OK")->states & (kStateFocusable | kStateDisabled), kStateFocusable);
  EXPECT_TRUE(Named(first, "Off")->states & kStateDisabled);
  EXPECT_EQ(DefaultAction(*Named(first, "Off")), "");
  EXPECT_EQ(DefaultAction(*Named(first, "Box")), "check");
  // The list's view is 36 px: its first two elements show, the rest are there offscreen.
  EXPECT_FALSE(Named(first, "item 0")->states & kStateOffscreen);
  EXPECT_TRUE(Named(first, "item 4")->states & kStateOffscreen);
  EXPECT_EQ(Named(first, "item 4")->role, Role::kListItem);  // a text-only item reads as one

  // Ticked, focused by Tab, value moved: the ids stay, and each change is one event.
  ASSERT_TRUE(win.input().Activate(Named(first, "Box")->target));
  // Ticking the box did not move the focus, so the first Tab lands on the first button.
  win.Key({KeyEvent::Key::kTab});
  pct = 50;
  win.Frame(frame);
  const AccessTree& next = win.tree();
  // An assertion that stops the test, as the loop below indexes both trees by the same i.
  ASSERT_EQ(next.nodes().size(), first.nodes().size());
  for (size_t i = 0; i < next.nodes().size(); ++i)
    EXPECT_EQ(next.nodes()[i].id, first.nodes()[i].id);
  auto raised = [&](AccessEvent::Kind k, const char* name) {
    for (const AccessEvent& e : win.events()) {
      if (e.kind == k && e.id == Named(next, name)->id) return true;
    }
    return false;
  };
  EXPECT_TRUE(raised(AccessEvent::Kind::kStates, "Box"));
  EXPECT_TRUE(raised(AccessEvent::Kind::kFocus, "OK"));
  EXPECT_TRUE(raised(AccessEvent::Kind::kValue, "Progress"));
  // The exact count rules out repeated events and events for nodes that did not change.
  EXPECT_EQ(win.events().size(), 3u);

  // Nothing changed: nothing to say.
  win.Frame(frame);
  EXPECT_TRUE(win.events().empty());
}

// Status lines, alerts and regions marked live are announced when they appear or change,
// once, with their text; a frame without news announces nothing.
TEST(AccessTree, LiveRegionsAnnounceWhatTheySay) {
  HeadlessWindow win(200, 200);
  win.ListenSemantics("Test");
  std::string status = "Checking Node.js\u2026", alert;
  bool banner = false;
  uint64_t statusKey = 1;
  auto frame = [&](Context& ctx) {
    Column().Layout(ctx, {
                             Rigid([&](Context& c) {
                               Semantics st = Describing(Role::kStatus, status);
                               st.fields |= Semantics::kKey;
                               st.key = statusKey;
                               return Box(10, st)(c);
                             }),
                             Rigid([&](Context& c) {
                               if (alert.empty()) return Dimensions{};
                               return Box(10, Describing(Role::kAlert, alert))(c);
                             }),
                             Rigid([&](Context& c) {
                               if (!banner) return Dimensions{};
                               Semantics g = Describing(Role::kGroup);
                               g.states |= kStateLive;
                               return Node(c, g, [](Context& in) {
                                 return Column().Layout(
                                     in, {Rigid(Box(10, Describing(Role::kHeading, "Done"))),
                                          Rigid(Box(10, Describing(Role::kText, "All set.")))});
                               });
                             }),
                         });
  };
  auto lives = [&] {
    std::vector<std::string> out;
    for (const AccessEvent& e : win.events()) {
      if (e.kind == AccessEvent::Kind::kLive) out.push_back((e.assertive ? "!" : "") + e.text);
    }
    return out;
  };
  using V = std::vector<std::string>;
  win.Frame(frame);
  EXPECT_EQ(lives(), V{}) << "the first tree: nothing has changed yet";
  status = "Downloading MCP package\u2026";
  win.Frame(frame);
  EXPECT_EQ(lives(), V{"Downloading MCP package\u2026"});
  win.Frame(frame);
  EXPECT_EQ(lives(), V{});
  statusKey = 2;  // the same line laid out anew (another screen's): no news
  win.Frame(frame);
  EXPECT_EQ(lives(), V{});
  alert = "Cursor is not installed";
  banner = true;
  win.Frame(frame);
  EXPECT_EQ(lives(), (V{"!Cursor is not installed", "Done All set."}));
}

TEST(AccessTree, EscapeClicksTheTopmostCancelArea) {
  HeadlessWindow win(100, 100);
  Clickable below, close;
  close.cancel = true;
  auto frame = [&](Context& ctx) {
    // Both areas cover the same spot; the one laid out later is on top.
    below.Layout(ctx, [](Context& c) { return Gap(c, 10, 10); });
    close.Layout(ctx, [](Context& c) { return Gap(c, 10, 10); });
  };
  win.Frame(frame);
  win.Key({KeyEvent::Key::kEscape});
  EXPECT_FALSE(below.Clicked());
  EXPECT_TRUE(close.Clicked());
}

TEST(AccessTree, WithoutAListenerNoSemanticOps) {
  HeadlessWindow win(100, 100);
  Clickable c;
  win.Frame([&](Context& ctx) {
    // The button is described as usual; what matters is that nothing of it reaches the op list.
    c.Layout(ctx, [](Context& in) {
      Describe(in, Describing(Role::kButton, "OK"));
      return Gap(in, 10, 10);
    });
  });
  for (const Ops::Op& op : win.ops().ops()) {
    EXPECT_NE(op.kind, Ops::Kind::kNode);
    EXPECT_NE(op.kind, Ops::Kind::kDescribe);
  }
}

}  // namespace
}  // namespace quorvex::toolkit
