// quorvex-smoke-probe WIDTH HEIGHT [SELECT.png]: what the smoke test of the real program needs
// to know about its window of WIDTH x HEIGHT pixels, worked out by laying the same screens out
// headlessly with the applications detected in the same environment (same HOME and PATH), and
// with the state each one is in (a run after an installation shows them connected).
// With SELECT.png it also writes the first screen as drawn at that size, for comparing with
// a screenshot of the real window.
//
// Prints
//   click NAME X Y                 the middle of a control: terms, install, finish
//   state NAME X Y RRGGBB ...      the colours a few telling pixels have on one screen:
//                                  select, ticked, node, progress, done
// The pixels are the same five on every screen, so the screens tell each other apart. A screen
// that shows text the probe cannot foresee (the MCP server's answer, or why it did not start)
// names only the pixels that text cannot reach.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/toolkit/headless.h"
#include "internal/ui/theme.h"
#include "internal/ui/window.h"

namespace {

namespace tk = quorvex::toolkit;
namespace ui = quorvex::ui;

struct areaFinder : tk::OpVisitor {
  const void* tag = nullptr;
  tk::Color fill{};
  bool byColour = false;
  std::vector<tk::RectF> found;
  void Visit(const tk::Ops::Op& op, const tk::Affine& tf) override {
    const bool hit = byColour ? op.kind == tk::Ops::Kind::kFillRRect && op.color == fill
                              : op.kind == tk::Ops::Kind::kArea && op.tag == tag;
    if (hit) found.push_back({tf.Apply(op.rect.min), tf.Apply(op.rect.max)});
  }
};

class probe {
 public:
  probe(int w, int h, std::vector<ui::Option> opts)
      : w_(w), h_(h), scale_(float(w) / 760.0f), opts_(std::move(opts)) {}

  // The apps' states as the wizard reads them once its first screen is up, read here once.
  void ReadStates(quorvex::workflow::Workflow& wf) {
    ui::Host host;
    host.Ready(opts_);
    wf.onStates(host);
    std::lock_guard lock(host.mu);
    for (const auto& r : host.rows) links_.push_back({r->opt.ID, r->link});
  }

  // Lays out one frame of a Host prepared by setup and hands it to use.
  void Frame(const std::function<void(ui::Host&)>& setup,
             const std::function<void(ui::Host&, tk::HeadlessWindow&)>& use) {
    ui::Host host;
    host.Ready(opts_);
    for (const auto& [id, link] : links_) host.SetLink(id, link);
    setup(host);
    tk::HeadlessWindow win(w_, h_, scale_, ui::pageBg);
    win.SetTime(std::chrono::steady_clock::time_point(std::chrono::milliseconds(250)));
    ui::frameLoop frame(win, host, hooks_, theme_);
    win.Frame(std::ref(frame));
    use(host, win);
  }

  static std::vector<tk::RectF> Areas(const tk::Ops& ops, const void* tag) {
    areaFinder f;
    f.tag = tag;
    tk::Walk(ops, f);
    return f.found;
  }
  static std::vector<tk::RectF> Fills(const tk::Ops& ops, tk::Color c) {
    areaFinder f;
    f.fill = c;
    f.byColour = true;
    tk::Walk(ops, f);
    return f.found;
  }

  float scale() const { return scale_; }

 private:
  int w_, h_;
  float scale_;
  std::vector<ui::Option> opts_;
  std::vector<std::pair<std::string, ui::LinkState>> links_;
  ui::Theme theme_ = ui::newTheme();
  ui::Hooks hooks_;
};

struct point {
  int x = -1, y = -1;
};

point middle(const tk::RectF& r) {
  return {int(std::lround((r.min.x + r.max.x) / 2)), int(std::lround((r.min.y + r.max.y) / 2))};
}
// A pixel just inside the left edge of r, halfway down: the fill, clear of the label.
point leftInside(const tk::RectF& r, float scale) {
  return {int(r.min.x + std::ceil(4 * scale)), int(std::lround((r.min.y + r.max.y) / 2))};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: quorvex-smoke-probe WIDTH HEIGHT [SELECT.png]\n");
    return 2;
  }
  const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
  if (w <= 0 || h <= 0) return 2;
  quorvex::workflow::Ops ops = quorvex::workflow::RealOps();
  ops.Refresh();
  probe p(w, h, quorvex::workflow::optionsFrom(ops.DetectAll()));
  quorvex::workflow::Workflow wf(ops);
  p.ReadStates(wf);
  std::vector<std::string> ids;

  auto ticked = [&ids](ui::Host& host) {
    host.terms.value = true;
    std::lock_guard lock(host.mu);
    ids = host.selectedIDs();
  };
  auto installing = [&](ui::Host& host) {
    host.StartInstall(ids);
    host.SetProgress(8, "Downloading MCP package\u2026");
  };
  auto done = [&](ui::Host& host) {
    installing(host);
    host.Done(ids);
  };

  // The telling pixels: the Install button's fill, the Finish button's fill, the right end of
  // the progress bar, and the left edges of the first and the last job card.
  point install, finish, bar, firstCard, lastCard;
  p.Frame(ticked, [&](ui::Host& host, tk::HeadlessWindow& win) {
    auto a = probe::Areas(win.ops(), &host.install);
    auto t = probe::Areas(win.ops(), &host.terms.click);
    if (a.empty() || t.empty()) return;
    install = leftInside(a[0], p.scale());
    std::printf("click terms %d %d\n", middle(t[0]).x, middle(t[0]).y);
    std::printf("click install %d %d\n", middle(a[0]).x, middle(a[0]).y);
  });
  p.Frame(installing, [&](ui::Host&, tk::HeadlessWindow& win) {
    auto track = probe::Fills(win.ops(), ui::track);
    auto cards = probe::Fills(win.ops(), ui::cardBg);
    if (track.empty() || cards.empty()) return;
    bar = {int(track[0].max.x - std::ceil(4 * p.scale())), middle(track[0]).y};
    firstCard = leftInside(cards.front(), p.scale());
    lastCard = leftInside(cards.back(), p.scale());
  });
  p.Frame(done, [&](ui::Host& host, tk::HeadlessWindow& win) {
    auto a = probe::Areas(win.ops(), &host.finish);
    if (a.empty()) return;
    finish = leftInside(a[0], p.scale());
    std::printf("click finish %d %d\n", middle(a[0]).x, middle(a[0]).y);
  });
  const point telling[] = {install, finish, bar, firstCard, lastCard};
  for (const point& t : telling) {
    if (t.x < 0) {
      std::fprintf(stderr, "quorvex-smoke-probe: a screen did not lay out as expected\n");
      return 1;
    }
  }

  // Prints the pixels of telling whose colour is the same in every variant of one screen;
  // false when that drops the one pixel the screen is known by (telling[keep]).
  using setupFn = std::function<void(ui::Host&)>;
  auto state = [&](const char* name, const std::vector<setupFn>& variants, size_t keep = 0) {
    std::vector<std::vector<tk::Color>> seen;
    bool ok = true;
    for (const setupFn& setup : variants) {
      p.Frame(setup, [&](ui::Host&, tk::HeadlessWindow& win) {
        std::vector<tk::Color> colours;
        for (const point& t : telling) colours.push_back(win.surface().Pixel(t.x, t.y));
        seen.push_back(colours);
      });
    }
    std::printf("state %s", name);
    for (size_t i = 0; i < std::size(telling); ++i) {
      const tk::Color c = seen[0][i];
      bool same = true;
      for (const auto& colours : seen) same = same && colours[i] == c;
      if (same) std::printf(" %d %d %02X%02X%02X", telling[i].x, telling[i].y, c.r, c.g, c.b);
      if (!same && i == keep) ok = false;
    }
    std::printf("\n");
    return ok;
  };
  // The completion screen as the server check may leave it: no line yet, the answer, or a
  // failure long enough to wrap.
  auto checked = [&](bool ok, std::string line) {
    return [&, ok, line](ui::Host& host) {
      done(host);
      host.SetServerCheck(ok, line);
    };
  };
  state("select", {[](ui::Host&) {}});
  if (argc == 4) {
    quorvex::Error err;
    p.Frame([](ui::Host&) {},
            [&](ui::Host&, tk::HeadlessWindow& win) { err = win.surface().WritePNG(argv[3]); });
    if (err) {
      std::fprintf(stderr, "quorvex-smoke-probe: %s\n", err.text().c_str());
      return 1;
    }
  }
  state("ticked", {ticked});
  state("node", {[](ui::Host& host) { host.NodeInstalling(12, "Checking Node.js\u2026"); }});
  state("progress", {installing});
  const std::string failed =
      "The MCP server did not start: the server stopped reading its input (write to child: "
      "Broken pipe); npm ERR! code E404 npm ERR! 404 Not Found - GET https://registry.npmjs.org/";
  const size_t finishPixel = 1;
  if (!state(
          "done",
          {done, checked(true, "Quorvex MCP 1.4.2 answered with 12 tools"), checked(false, failed)},
          finishPixel)) {
    std::fprintf(stderr, "quorvex-smoke-probe: the server check's line covers the Finish button\n");
    return 1;
  }
  return 0;
}
