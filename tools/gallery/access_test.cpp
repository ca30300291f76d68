// What a screen reader is given, over every gallery state: every control the keyboard reaches
// has a role and a name, keeps its id from frame to frame, and shows a focus ring clear of
// the texts with at least 3:1 contrast to what was there; and the events the window raises
// as the wizard moves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "internal/toolkit/access.h"
#include "internal/toolkit/headless.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/theme.h"
#include "internal/ui/window.h"
#include "tools/gallery/gallery.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;

struct rig {
  explicit rig(const std::function<void(Host&)>& setup, float scale = 1, float wDp = 760,
               float hDp = 700)
      : win(tk::WindowOptions{"", wDp, hDp, 0, 0, pageBg}, scale),
        frame(win, host, hooks, newTheme()) {
    if (setup) setup(host);
    win.ListenSemantics(kWindowTitle);
    win.SetTime(std::chrono::steady_clock::time_point(std::chrono::milliseconds(250)));
    step();
  }
  void step() { win.Frame(std::ref(frame)); }
  const tk::AccessNode* named(const std::string& name) const {
    for (const tk::AccessNode& n : win.tree().nodes()) {
      if (n.name == name) return &n;
    }
    return nullptr;
  }
  bool raised(tk::AccessEvent::Kind k, const tk::AccessNode* n) const {
    return n && std::any_of(win.events().begin(), win.events().end(),
                            [&](const tk::AccessEvent& e) { return e.kind == k && e.id == n->id; });
  }
  Host host;
  Hooks hooks;
  tk::HeadlessWindow win;
  frameLoop frame;
};

double luminance(uint32_t argb) {
  auto lin = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((argb >> 16) & 255) + 0.7152 * lin((argb >> 8) & 255) +
         0.0722 * lin(argb & 255);
}

double contrast(uint32_t a, uint32_t b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Where the frame drew its focus ring (the outer edge of the stroke), and its texts' ink.
struct drawn : tk::OpVisitor {
  std::vector<tk::RectF> rings, texts;
  const tk::Ops* ops = nullptr;
  tk::RectF window;
  float scale = 1;
  void Visit(const tk::Ops::Op& op, const tk::Affine& tf) override {
    const tk::RectF r{tf.Apply(op.rect.min), tf.Apply(op.rect.max)};
    if (op.kind == tk::Ops::Kind::kFillRRect && r.min.x <= window.min.x &&
        r.min.y <= window.min.y && r.max.x >= window.max.x && r.max.y >= window.max.y) {
      texts.clear();  // a backdrop over the window: what lies beneath is out of play
    } else if (op.kind == tk::Ops::Kind::kStrokeRRect && op.color == tk::kFocusRing) {
      const float h = op.width / 2;
      rings.push_back({tf.Apply({op.rect.min.x - h, op.rect.min.y - h}),
                       tf.Apply({op.rect.max.x + h, op.rect.max.y + h})});
    } else if (op.kind == tk::Ops::Kind::kPushClipRect ||
               op.kind == tk::Ops::Kind::kPushClipRRect) {
      clips.push_back(cut(clips.empty() ? r : clips.back(), r));
    } else if (op.kind == tk::Ops::Kind::kPopClip && !clips.empty()) {
      clips.pop_back();
    } else if (op.kind == tk::Ops::Kind::kText) {
      const auto& t = ops->text(op.begin);
      tk::RectF box{tf.Apply(op.rect.min),
                    tf.Apply({op.rect.min.x + t->inkWidth(), op.rect.min.y + t->size().y})};
      if (!clips.empty()) box = cut(box, clips.back());  // only what shows
      // A sentence given no room still draws its "…" beside the control that took the room
      // (a very long app name); that lone ellipsis is the layout's matter, not the ring's.
      const bool lone = t->ellipsized() && t->lines() == 1 && t->inkWidth() < 12 * scale;
      if (!lone && box.max.x > box.min.x && box.max.y > box.min.y) texts.push_back(box);
    }
  }
  static tk::RectF cut(tk::RectF a, tk::RectF b) {
    return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
            {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
  }
  std::vector<tk::RectF> clips;
};

bool overlaps(tk::RectF a, tk::RectF b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The band a ring's stroke covers (2 px or more wide) meets the text's box.
bool ringOverText(tk::RectF ring, float w, tk::RectF text) {
  const tk::RectF inner{{ring.min.x + w, ring.min.y + w}, {ring.max.x - w, ring.max.y - w}};
  const bool inside = text.min.x >= inner.min.x && text.max.x <= inner.max.x &&
                      text.min.y >= inner.min.y && text.max.y <= inner.max.y;
  return overlaps(ring, text) && !inside;
}

TEST(GalleryAccess, FocusableControlsAreNamedStableAndPlainlyFocused) {
  for (const auto& [scale, w, h] : {std::tuple{1.0f, 760.0f, 700.0f}, {2.0f, 640.0f, 600.0f}}) {
    for (const gallery::State& st : gallery::States()) {
      if (!st.focus.empty()) continue;  // the same states, focused below
      SCOPED_TRACE(st.screen + "-" + st.state + " at " + std::to_string(scale));
      rig r(st.setup, scale, st.widthDp > 0 ? st.widthDp : w, st.heightDp > 0 ? st.heightDp : h);
      const tk::AccessTree first = r.win.tree();
      r.step();
      std::vector<uint64_t> a, b;
      for (const auto& n : first.nodes()) a.push_back(n.id);
      for (const auto& n : r.win.tree().nodes()) b.push_back(n.id);
      EXPECT_EQ(a, b) << "ids changed between two frames of the same state";
      EXPECT_EQ(std::set<uint64_t>(b.begin(), b.end()).size(), b.size()) << "ids repeat";

      int focusable = 0;
      for (const tk::AccessNode& n : r.win.tree().nodes()) {
        if (!(n.states & tk::kStateFocusable)) continue;
        ++focusable;
        EXPECT_FALSE(n.name.empty()) << tk::RoleName(n.role) << " without a name";
        EXPECT_NE(n.role, tk::Role::kNone);
        EXPECT_NE(n.role, tk::Role::kText);
        // A section of text is a stop to read, with nothing to do.
        if (n.role != tk::Role::kListItem) {
          EXPECT_FALSE(tk::DefaultAction(n).empty()) << n.name;
        }
      }
      const tk::Surface& shown = r.win.surface();
      const std::vector<uint32_t> before(shown.data(),
                                         shown.data() + size_t(shown.width()) * shown.height());
      // Tab round the whole focus order: each stop is a named node in view with a ring.
      for (int i = 0; i < focusable; ++i) {
        r.win.Key({tk::KeyEvent::Key::kTab});
        r.step();
        r.step();  // a control scrolled into view is drawn in place in the next frame
        const tk::AccessNode* f = r.win.tree().Focused();
        ASSERT_NE(f, nullptr) << "Tab " << i + 1 << " landed on something a reader cannot see";
        SCOPED_TRACE(f->name);
        EXPECT_FALSE(f->states & tk::kStateOffscreen);
        // A licence section a reader reads: no ring over its text (see license.cpp).
        if (f->role == tk::Role::kListItem) continue;
        drawn d;
        d.ops = &r.win.ops();
        d.window = r.win.tree().root().bounds;
        d.scale = scale;
        tk::Walk(r.win.ops(), d);
        ASSERT_EQ(d.rings.size(), 1u);
        const float rw = std::max(1.0f, std::round(2 * scale));
        for (const tk::RectF& t : d.texts) {
          EXPECT_FALSE(ringOverText(d.rings[0], rw, t))
              << "ring " << d.rings[0].min.x << "," << d.rings[0].min.y << " over a text at "
              << t.min.x << "," << t.min.y;
        }
        // Pixels the ring changed, at 3:1 or more against what was there: about as many as
        // a 2 px line round the control covers (less the rounded corners' cut).
        {
          const tk::Surface& now = r.win.surface();
          const uint32_t* after = now.data();
          int strong = 0;
          for (size_t p = 0; p < before.size(); ++p) {
            if (after[p] != before[p] && contrast(after[p], before[p]) >= 3) {
              ++strong;
            }
          }
          const double perimeter = 2 * (f->bounds.Dx() + f->bounds.Dy());
          EXPECT_GE(strong, 0.8 * 2 * std::floor(scale) * perimeter) << "a faint focus ring";
        }
      }
    }
  }
}

TEST(GalleryAccess, EventsOfTheJourney) {
  rig r([](Host& h) {
    h.Ready(gallery::Options({"cursor", "claude"}));
    h.terms.value = true;
  });
  // A tick through the tree's own action, as an assistive client does it.
  const tk::AccessNode* cursor = r.named("Cursor");
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(tk::DefaultAction(*cursor), "uncheck");
  ASSERT_TRUE(r.win.input().Activate(cursor->target));
  r.step();
  cursor = r.named("Cursor");
  EXPECT_FALSE(cursor->states & tk::kStateChecked);
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kStates, cursor));

  // Focus moved by Tab.
  r.win.Key({tk::KeyEvent::Key::kTab});
  r.step();
  const tk::AccessNode* f = r.win.tree().Focused();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kFocus, f));
  r.step();
  EXPECT_TRUE(r.win.events().empty()) << "a frame with no change raised events";

  // The progress screen: a new pane, then the value moving.
  r.host.StartInstall({"claude"});
  r.step();
  const tk::AccessNode* pane = nullptr;
  for (const tk::AccessNode& n : r.win.tree().nodes()) {
    if (n.role == tk::Role::kPane) pane = &n;
  }
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->name, "Install MCP");
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kScreen, pane));
  r.host.SetProgress(40, "Writing configuration files\u2026");
  r.step();
  const tk::AccessNode* bar = r.named("Progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role, tk::Role::kProgressBar);
  EXPECT_EQ(bar->value, 40);
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kValue, bar));

  // Every application failed: the error screen, its text an alert.
  r.host.Fail(Error("write config: permission denied"));
  r.step();
  const tk::AccessNode* alert = nullptr;
  for (const tk::AccessNode& n : r.win.tree().nodes()) {
    if (n.role == tk::Role::kAlert) alert = &n;
  }
  ASSERT_NE(alert, nullptr);
  EXPECT_NE(alert->name.find("permission denied"), std::string::npos) << alert->name;
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kAlert, alert));
  EXPECT_TRUE(r.raised(tk::AccessEvent::Kind::kScreen, r.named("Installation failed")));
}

TEST(GalleryAccess, EscapeClosesTheLicenceDialogAndNothingBehindItIsThere) {
  rig r([](Host& h) {
    h.Ready(gallery::Options({"cursor"}));
    h.openLicense();
  });
  const tk::AccessNode* dialog = r.named("License Agreement");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->role, tk::Role::kDialog);
  EXPECT_EQ(r.named("Install MCP"), nullptr) << "the screen behind the dialog is in the tree";
  // The focus order is the dialog's: the cross ("Close dialog"), the sections, "Close";
  // never the backdrop.
  for (int i = 0; i < 20; ++i) {
    r.win.Key({tk::KeyEvent::Key::kTab});
    r.step();
    const tk::AccessNode* f = r.win.tree().Focused();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->name == "Close dialog" || f->name == "Close" ||
                (f->role == tk::Role::kListItem && !f->name.empty()))
        << f->name;
  }
  r.win.Key({tk::KeyEvent::Key::kEscape});
  r.step();
  {
    std::lock_guard lock(r.host.mu);
    EXPECT_FALSE(r.host.licenseOpen);
  }
  r.step();
  EXPECT_NE(r.named("Install MCP"), nullptr);
  // Escape with no dialog does nothing.
  r.win.Key({tk::KeyEvent::Key::kEscape});
  r.step();
  EXPECT_EQ(r.host.phase, phaseSelect);
}

// What a screen-reader user meets: the licence read section by section with the arrows and
// Page keys, the dialog taking the focus and giving it back, and a missing app's button read
// with the row's status and hint.
TEST(GalleryAccess, TheLicenceReadsByKeysAndRowsSayWhyTheyAreMissing) {
  rig r([](Host& h) { h.Ready(gallery::Options({"claude"})); });
  r.win.input().SetAssistive(true);
  r.step();
  r.step();
  const tk::AccessNode* download = r.named("Download Cursor");
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(download->description, "Undetected. Download Cursor first to install Quorvex MCP");

  // The link opens the dialog: its first control has the focus, "Close dialog".
  ASSERT_TRUE(r.win.input().Focus(r.named("License Agreement")->target));
  r.step();
  r.win.Key({tk::KeyEvent::Key::kEnter});
  r.step();
  r.step();
  auto focused = [&] {
    const tk::AccessNode* f = r.win.tree().Focused();
    return f ? f->name.substr(0, f->name.find(' ')) : std::string("(none)");
  };
  EXPECT_EQ(focused(), "Close") << r.win.tree().Focused()->name;
  EXPECT_EQ(r.win.tree().Focused()->name, "Close dialog");
  // Into the text: each key a section, read in full, brought into view.
  struct Step {
    tk::KeyEvent::Key key;
    const char* section;
  };
  const Step steps[] = {
      {tk::KeyEvent::Key::kTab, "1."},  {tk::KeyEvent::Key::kDown, "2."},
      {tk::KeyEvent::Key::kEnd, "14."}, {tk::KeyEvent::Key::kUp, "13."},
      {tk::KeyEvent::Key::kHome, "1."}, {tk::KeyEvent::Key::kPageDown, ""},
  };
  for (const Step& st : steps) {
    r.win.Key({st.key});
    r.step();
    r.step();
    const tk::AccessNode* f = r.win.tree().Focused();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->role, tk::Role::kListItem);
    EXPECT_FALSE(f->states & tk::kStateOffscreen) << f->name.substr(0, 40);
    if (*st.section) {
      EXPECT_EQ(focused(), st.section);
    } else {
      EXPECT_NE(focused(), "1.") << "Page Down stayed on the first section";
    }
  }
  // Escape closes it: the focus is back on the link.
  r.win.Key({tk::KeyEvent::Key::kEscape});
  r.step();
  r.step();
  ASSERT_NE(r.win.tree().Focused(), nullptr);
  EXPECT_EQ(r.win.tree().Focused()->name, "License Agreement");
}

// The removal dialog is modal as the licence's: its first control takes the focus when it
// opens, Tab stays inside it, and Escape gives the focus back to "Remove Quorvex".
TEST(GalleryAccess, TheRemovalDialogTakesTheFocusAndGivesItBack) {
  rig r([](Host& h) {
    h.Ready(gallery::Options({"cursor", "claude"}));
    h.SetLink("cursor", linkConnected);
  });
  r.win.input().SetAssistive(true);
  r.step();
  r.step();
  const tk::AccessNode* opener = r.named("Remove Quorvex");
  ASSERT_NE(opener, nullptr);
  ASSERT_TRUE(r.win.input().Focus(opener->target));
  r.step();
  r.win.Key({tk::KeyEvent::Key::kEnter});
  r.step();
  r.step();
  const tk::AccessNode* f = r.win.tree().Focused();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name, "Cursor") << "the dialog's first control, its first app";
  for (int i = 0; i < 6; ++i) {
    r.win.Key({tk::KeyEvent::Key::kTab});
    r.step();
    f = r.win.tree().Focused();
    ASSERT_NE(f, nullptr);
    // The dialog's own controls: the one app that holds Quorvex, Remove and its Cancel.
    EXPECT_TRUE(f->name == "Cursor" || f->name == "Remove" || f->name == "Cancel")
        << "Tab reached the screen behind: " << f->name;
  }
  r.win.Key({tk::KeyEvent::Key::kEscape});
  r.step();
  r.step();
  ASSERT_NE(r.win.tree().Focused(), nullptr);
  EXPECT_EQ(r.win.tree().Focused()->name, "Remove Quorvex");
}

}  // namespace
}  // namespace quorvex::ui
