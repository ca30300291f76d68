// Every screen whole at the window sizes a user can give it: no text drawn over other text,
// nothing outside the window, no two controls on top of each other, at the minimum and the
// default size and scales 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "internal/toolkit/headless.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/ui/ui_testutil.h"
#include "internal/ui/window.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using Kind = tk::Ops::Kind;

std::vector<Option> apps(std::vector<std::string> found) {
  const char* ids[] = {"cursor", "codex", "claude", "vscode"};
  const char* names[] = {"Cursor", "ChatGPT", "Claude", "VS Code"};
  std::vector<Option> out;
  for (int i = 0; i < 4; ++i) {
    const bool f = std::find(found.begin(), found.end(), ids[i]) != found.end();
    out.push_back({ids[i], names[i], "https://example.test", f, true});
  }
  return out;
}

const std::vector<std::string> kAll = {"cursor", "codex", "claude", "vscode"};

// The four, then eleven more apps found, as the catalogue's apps configured through a file
// are shown: a line of what is written, desktop apps openable, command-line apps with their
// command and prompt.
std::vector<Option> manyApps() {
  std::vector<Option> out = apps(kAll);
  const char* names[] = {"Windsurf",  "Gemini CLI", "GitHub Copilot CLI", "Cline",
                         "Roo Code",  "Zed",        "OpenCode",           "Kiro",
                         "LM Studio", "Continue",   "Qwen Code"};
  for (int i = 0; i < 11; ++i) {
    Option o{"app" + std::to_string(i), names[i], "https://example.test", true, i % 3 == 0};
    o.ListedWhenMissing = false;
    o.Blurb = std::string("Adds Quorvex to ") + names[i] + "\u2019s MCP servers";
    if (i % 3 == 1) {
      o.Command = "cmd" + std::to_string(i);
      o.Prompt = "Read the Quorvex agent kit to learn the tools.";
    }
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<std::string> idsOf(const std::vector<Option>& opts) {
  std::vector<std::string> out;
  for (const Option& o : opts) out.push_back(o.ID);
  return out;
}

void done(Host& h, std::vector<std::string> ids, std::vector<std::string> reopen) {
  h.Ready(apps(kAll));
  h.StartInstall(ids);
  for (const auto& id : ids) h.SetAgentJob(id, jobDone);
  h.Done(reopen);
}

struct state {
  const char* name;
  std::function<void(Host&)> setup;
};

const state kStates[] = {
    {"select none found, warning",
     [](Host& h) {
       h.Ready(apps({}));
       h.Warn(
           "open https://code.visualstudio.com/download: xdg-open: exit status 3: no method "
           "available for opening the address, and no browser was found on the search path");
     }},
    {"select all found", [](Host& h) { h.Ready(apps(kAll)); }},
    {"node failed with an error",
     [](Host& h) {
       h.Ready(apps(kAll));
       h.NodeFailed();
       h.SetHint("open https://nodejs.org/en/download: exec: \"xdg-open\": not found");
     }},
    {"install, every job failed",
     [](Host& h) {
       h.Ready(apps(kAll));
       h.StartInstall(kAll);
       for (const auto& id : kAll) h.SetAgentJob(id, jobFailed);
       h.SetProgress(95, "Installing\u2026");
     }},
    {"done, four opened, hint",
     [](Host& h) {
       done(h, kAll, kAll);
       for (const auto& id : kAll) h.MarkOpened(id);
       h.SetHint("Opened Claude. Start a new chat so MCP tools load.");
     }},
    {"done, three",
     [](Host& h) {
       done(h, {"cursor", "codex", "claude"}, {"cursor", "codex", "claude"});
     }},
    {"done, one, partial failure",
     [](Host& h) {
       done(h, kAll, {"vscode"});
       h.SetHint(
           "Failed to install: Cursor, ChatGPT, Claude. write /home/user/.cursor/mcp.json: "
           "permission denied");
     }},
    // The longest check line the workflow makes (cut at 160 characters) with "Copy details"
    // in the bar, under four cards and a hint; and the error screen with a failed check.
    {"done, four, hint, failed server check",
     [](Host& h) {
       done(h, kAll, kAll);
       h.SetHint("Opened Claude. Start a new chat so MCP tools load.");
       const std::string line = "The MCP server did not start: " + std::string(160, 'x') + "\u2026";
       h.SetServerCheck(false, line, line + " and more");
     }},
    {"error with a failed server check",
     [](Host& h) {
       h.jobs = {{"cursor", "Cursor", jobFailed}};
       h.SetServerCheck(false, "The MCP server did not start: Error: Cannot find module 'x'",
                        "The MCP server did not start: Error: Cannot find module 'x'\n  at x.js");
       h.phase = phaseError;
       h.err = "write /home/user/.cursor/mcp.json: permission denied";
     }},
    {"error of eight lines",
     [](Host& h) {
       h.phase = phaseError;
       h.jobs = {{"claude", "Claude", jobFailed}};
       h.err = "claude plugin install: exit status 1:";
       for (int i = 1; i <= 7; ++i) h.err += "\nnpm ERR! line " + std::to_string(i);
     }},
    {"select, fifteen apps", [](Host& h) { h.Ready(manyApps()); }},
    {"install, fifteen apps",
     [](Host& h) {
       h.Ready(manyApps());
       h.StartInstall(idsOf(manyApps()));
       h.SetAgentJob("app3", jobRunning);
     }},
    {"done, fifteen apps with command cards",
     [](Host& h) {
       std::vector<std::string> open;
       for (const Option& o : manyApps()) {
         if (o.CanOpen) open.push_back(o.ID);
       }
       h.Ready(manyApps());
       h.StartInstall(idsOf(manyApps()));
       for (const std::string& id : idsOf(manyApps())) h.SetAgentJob(id, jobDone);
       h.Done(open);
     }},
    {"licence",
     [](Host& h) {
       h.Ready(apps(kAll));
       h.openLicense();
     }},
    {"selection with the apps' states",
     [](Host& h) {
       h.Ready(apps(kAll));
       h.SetLink("cursor", linkConnected);
       h.SetLink("codex", linkRepair);
     }},
    {"removal dialog with its outcomes",
     [](Host& h) {
       h.Ready(apps(kAll));
       h.SetLink("cursor", linkConnected);
       h.SetLink("codex", linkRepair);
       h.SetLink("claude", linkConnected);
       h.openRemove();
       h.SetRemoved("cursor", true, "");
       h.SetRemoved("codex", false,
                    "codex plugin marketplace remove quorvex: exit status 1: marketplace "
                    "`quorvex` is not configured or installed");
     }},
};

// What a frame shows: the box of every text and every click area, cut by the clips
// around them, in window pixels.
struct shown {
  std::vector<std::pair<std::string, tk::RectF>> texts;
  std::vector<tk::RectF> clicks, images, cards;  // cards: the cardBg fills
};

tk::RectF cut(tk::RectF a, tk::RectF b) {
  return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
          {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}
bool empty(tk::RectF r) {
  return r.max.x <= r.min.x || r.max.y <= r.min.y;
}

shown read(const tk::Ops& ops) {
  struct visitor : tk::OpVisitor {
    const tk::Ops& ops;
    shown out;
    std::vector<tk::RectF> clips{{{-1e9f, -1e9f}, {1e9f, 1e9f}}};
    explicit visitor(const tk::Ops& o) : ops(o) {}
    void Visit(const tk::Ops::Op& op, const tk::Affine& tf) override {
      const auto frame = [&](tk::RectF r) { return tk::RectF{tf.Apply(r.min), tf.Apply(r.max)}; };
      switch (op.kind) {
        case Kind::kPushClipRect:
        case Kind::kPushClipRRect:
          clips.push_back(cut(clips.back(), frame(op.rect)));
          break;
        case Kind::kPopClip:
          if (clips.size() > 1) clips.pop_back();
          break;
        case Kind::kText: {
          const tk::Point size = ops.text(op.begin)->size();
          const tk::PointF o = tf.Apply(op.rect.min);
          const tk::RectF r = cut(clips.back(), {o, {o.x + size.x, o.y + size.y}});
          if (!empty(r)) out.texts.push_back({testing::TextOf(ops, op), r});
          break;
        }
        case Kind::kImage: {
          const tk::RectF r = cut(clips.back(), frame(op.rect));
          if (!empty(r)) out.images.push_back(r);
          break;
        }
        case Kind::kFillRRect:
          if (op.color == cardBg) out.cards.push_back(cut(clips.back(), frame(op.rect)));
          break;
        case Kind::kArea:
          if (op.area == tk::AreaKind::kClick) {
            const tk::RectF r = cut(clips.back(), frame(op.rect));
            if (!empty(r)) out.clicks.push_back(r);
          }
          break;
        default:
          break;
      }
    }
  } v(ops);
  tk::Walk(ops, v);
  return v.out;
}

// The focused control's whole area, that area cut by the clips around it, and the fades
// (page-coloured, partly clear fills) drawn after it, in window pixels.
struct sight {
  tk::RectF whole, shown;
  std::vector<tk::RectF> fades;
};
sight focusedSight(const tk::Ops& ops, const void* tag) {
  struct visitor : tk::OpVisitor {
    const void* tag;
    bool found = false;
    sight out;
    std::vector<tk::RectF> clips{{{-1e9f, -1e9f}, {1e9f, 1e9f}}};
    void Visit(const tk::Ops::Op& op, const tk::Affine& tf) override {
      const tk::RectF r{tf.Apply(op.rect.min), tf.Apply(op.rect.max)};
      if (op.kind == Kind::kPushClipRect || op.kind == Kind::kPushClipRRect) {
        clips.push_back(cut(clips.back(), r));
      } else if (op.kind == Kind::kPopClip && clips.size() > 1) {
        clips.pop_back();
      } else if (op.kind == Kind::kArea && op.tag == tag && !found) {
        found = true;
        out.whole = r;
        out.shown = cut(clips.back(), r);
      } else if (op.kind == Kind::kFillRRect && found && op.color.a < 255 &&
                 tk::Color{op.color.r, op.color.g, op.color.b, 255} == pageBg) {
        out.fades.push_back(cut(clips.back(), r));
      }
    }
  } v;
  v.tag = tag;
  tk::Walk(ops, v);
  return v.out;
}

TEST(Fit, NoScreenOverlapsOrLeavesTheWindowAtAnyAllowedSize) {
  const Theme& th = testing::theme();
  for (const state& st : kStates) {
    for (tk::Point dp : {tk::Point{640, 600}, tk::Point{760, 700}}) {
      for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(std::string(st.name) + " at " + std::to_string(dp.x) + "x" +
                     std::to_string(dp.y) + " scale " + std::to_string(int(scale)));
        Host h;
        st.setup(h);
        const Hooks hooks;
        tk::WindowOptions o = windowOptions();
        o.widthDp = float(dp.x);
        o.heightDp = float(dp.y);
        tk::HeadlessWindow win(o, scale);
        frameLoop loop(win, h, hooks, th);
        win.Frame(std::ref(loop));
        const shown s = read(win.ops());
        const tk::RectF window{{0, 0}, {dp.x * scale, dp.y * scale}};
        ASSERT_FALSE(s.texts.empty());
        // The licence and removal dialogs lie over the screen by design.
        const bool dialog = h.licenseOpen || h.removeOpen;
        for (size_t i = 0; i < s.texts.size(); ++i) {
          const auto& [text, r] = s.texts[i];
          EXPECT_EQ(cut(r, window).min, r.min) << text;
          EXPECT_EQ(cut(r, window).max, r.max) << text;
          for (size_t k = i + 1; k < s.texts.size(); ++k) {
            if (dialog) break;
            EXPECT_TRUE(empty(cut(r, s.texts[k].second)))
                << "\"" << text << "\" and \"" << s.texts[k].first << "\"";
          }
        }
        for (const auto& [text, r] : s.texts) {
          for (const tk::RectF& img : s.images) {
            if (dialog) break;
            EXPECT_TRUE(empty(cut(r, img))) << "\"" << text << "\" over a picture";
          }
        }
        for (const tk::RectF& c : s.clicks) {
          for (const tk::RectF& card : s.cards) {
            if (dialog || empty(cut(c, card))) continue;
            EXPECT_TRUE(cut(c, card).min == c.min && cut(c, card).max == c.max)
                << "a control sticks out of its card";
          }
        }
        for (size_t i = 0; i < s.clicks.size(); ++i) {
          EXPECT_TRUE(cut(s.clicks[i], window).min == s.clicks[i].min &&
                      cut(s.clicks[i], window).max == s.clicks[i].max);
          if (dialog) continue;
          for (size_t k = i + 1; k < s.clicks.size(); ++k)
            EXPECT_TRUE(empty(cut(s.clicks[i], s.clicks[k]))) << i << " and " << k;
        }
      }
    }
  }
}

// Tab walks every control of a screen at the smallest window; each one it lands on is shown
// whole: inside the clips around it and clear of the fades at a scrolled list's edges. Shift
// and Tab walk back up the same way.
TEST(Fit, KeyboardFocusScrollsEachControlIntoView) {
  const Theme& th = testing::theme();
  bool anyScrolled = false;
  for (const state& st : kStates) {
    for (float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(std::string(st.name) + " scale " + std::to_string(int(scale)));
      Host h;
      st.setup(h);
      const Hooks hooks;
      tk::WindowOptions o = windowOptions();
      o.widthDp = 640;
      o.heightDp = 600;
      tk::HeadlessWindow win(o, scale);
      frameLoop loop(win, h, hooks, th);
      win.Frame(std::ref(loop));
      std::vector<const void*> controls;
      for (const auto& p : testing::WalkedOf(win.ops(), Kind::kArea))
        if (p.op.focusable &&
            std::find(controls.begin(), controls.end(), p.op.tag) == controls.end())
          controls.push_back(p.op.tag);
      // The install screen while it runs has no control at all.
      for (bool back : {false, true}) {
        for (size_t n = 0; n < controls.size(); ++n) {
          win.Key({tk::KeyEvent::Key::kTab, back});
          win.Frame(std::ref(loop));
          const void* focused = nullptr;
          for (const void* c : controls)
            if (win.input().Focused(c)) focused = c;
          ASSERT_TRUE(focused) << "step " << n;
          const auto [whole, cutRect, fades] = focusedSight(win.ops(), focused);
          EXPECT_EQ(cutRect.min, whole.min) << "step " << n;
          EXPECT_EQ(cutRect.max, whole.max) << "step " << n;
          for (const tk::RectF& f : fades) EXPECT_TRUE(empty(cut(whole, f))) << "step " << n;
          for (const tk::List* l : {&h.selectList, &h.nodeFailedList, &h.doneList})
            anyScrolled = anyScrolled || l->extent.scroll > 0;
        }
      }
    }
  }
  // The smallest window must make some list scroll, or the walk above proves nothing.
  EXPECT_TRUE(anyScrolled);
}

}  // namespace
}  // namespace quorvex::ui
