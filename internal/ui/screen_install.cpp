#include <algorithm>
#include <cstdio>
#include <vector>

#include "internal/toolkit/ops.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/ui/chips.h"
#include "internal/ui/images.h"
#include "internal/ui/screen_parts.h"
#include "internal/ui/screens.h"
#include "internal/ui/scroll.h"
#include "internal/ui/shapes.h"

namespace quorvex::ui {

namespace tk = toolkit;

namespace {

constexpr float kCardHeightDp = 45;
constexpr float kIconDp = 13;

// The label points to a string literal in lookOf, so it needs no owner.
struct stateLook {
  const char* label;
  Color color;
};

stateLook lookOf(JobState s) {
  switch (s) {
    case jobRunning:
      return {"Writing config", accent};
    case jobDone:
      return {"Installed", success};
    case jobFailed:
      return {"Failed", danger};
    // Any state without a case of its own is shown as queued; the icon switch in jobStatus has the
    // same fallback, so icon and label agree.
    default:
      return {"Queued", inkFaint};
  }
}

}  // namespace

tk::Dimensions progressHeader(const Theme& th, int pct, const std::string& status,
                              tk::Context& ctx) {
  char digits[16];
  // The buffer has room for any 32-bit int: "-2147483648%" is 12 characters plus the terminator.
  std::snprintf(digits, sizeof digits, "%d%%", pct);
  tk::Label big = lbl(th, 44, 800, ink, digits);
  big.maxLines = 1;
  // Digits of equal width keep the number from jittering as it counts.
  big.tabularFigures = true;
  // The widest value's room from the start, so the status line and the bar stay put while
  // the number grows.
  tk::Label widest = big;
  widest.text = "100%";
  tk::Context measure = ctx;
  // Without an operation list this pass only measures, so "100%" is never painted.
  measure.ops = nullptr;
  measure.constraints = tk::Constraints::Loose(ctx.constraints.max);
  const int bigWidth = widest.Layout(measure).size.x;
  auto number = [&](tk::Context& c) {
    // The reserved width is capped by what is offered, so min cannot exceed max: if "100%"
    // measures 110 px, "7%" also takes 110 px, but only 90 px where no more is available.
    c.constraints.min.x = std::min(bigWidth, c.constraints.max.x);
    return big.Layout(c);
  };
  tk::Label line = lbl(th, 14, 400, inkMuted, status);
  line.maxLines = 1;
  auto side = [&](tk::Context& c) {
    return tk::Column().Layout(
        c, {
               tk::Rigid([&](tk::Context& s) {
                 return tk::Node(s, tk::Describing(tk::Role::kStatus), line);
               }),
               tk::Rigid(tk::GapH(9)),
               tk::Rigid([pct](tk::Context& cc) {
                 // The bottom inset lifts the bar a little, because kEnd lines up the lower edges
                 // of this column and the large number.
                 return tk::Inset{0, 5, 0, 0}.Layout(cc, [pct](tk::Context& b) {
                   tk::Semantics bar = tk::Describing(tk::Role::kProgressBar, "Progress");
                   // Marks the value as present in the semantics node, so that value and maxValue
                   // are reported with it.
                   bar.fields |= tk::Semantics::kValue;
                   // Keeps the reported value inside the bar's range: 120 is reported as 100.
                   bar.value = float(std::clamp(pct, 0, 100));
                   bar.maxValue = 100;
                   return tk::Node(b, bar, [pct](tk::Context& p) { return progressBar(pct, p); });
                 });
               }),
           });
  };
  return tk::Row(tk::Alignment::kEnd)
      .Layout(ctx, {tk::Rigid(number), tk::Rigid(tk::GapW(18)), tk::Flexed(1, side)});
}

tk::Dimensions jobStatus(const Theme& th, JobState state, const std::string& note,
                         tk::Context& ctx) {
  loadImages();
  const stateLook look = lookOf(state);
  tk::Label text = lbl(th, 11.5f, 700, look.color, note.empty() ? look.label : note);
  text.maxLines = 1;
  auto icon = [state](tk::Context& c) -> tk::Dimensions {
    switch (state) {
      case jobRunning: {
        const int s = c.Dp(kIconDp);
        return tk::Sized(c, {s, s}, tk::Spinner{accent});
      }
      case jobDone:
        return drawPNG(installedTick, kIconDp, c);
      case jobFailed:
        return crossGlyph(danger, 9, c);
      default:
        return drawPNG(queuedRing, kIconDp, c);
    }
  };
  tk::Context c = ctx;
  c.constraints.min = {0, 0};  // hugs its content wherever it is placed
  return tk::Row(tk::Alignment::kMiddle)
      .Layout(c, {tk::Rigid(icon), tk::Rigid(tk::GapW(7)), tk::Rigid(text)});
}

tk::Dimensions jobCard(const Theme& th, const jobRow& job, const std::string& note,
                       tk::Context& ctx) {
  tk::Label name = lbl(th, 14, 600, ink, job.Name);
  name.maxLines = 1;
  tk::Context c = ctx;
  c.constraints.min.x = c.constraints.max.x;
  // A minimum height from the caller would stretch the content and spoil the centring below, which
  // needs its natural height.
  c.constraints.min.y = 0;
  // Recorded rather than drawn at once, because its height must be known before it can be placed
  // and the panel has to be painted beneath it.
  const tk::Recorded content = tk::Measure(c, c.constraints, [&](tk::Context& cc) {
    return tk::Inset{13, 13, 14, 14}.Layout(cc, [&](tk::Context& in) {
      return tk::Row(tk::Alignment::kMiddle)
          .Layout(in,
                  {
                      tk::Flexed(1, name),
                      tk::Rigid([&](tk::Context& s) { return jobStatus(th, job.State, note, s); }),
                  });
    });
  });
  // The panel is 45 dp high whatever the content; the content is centred on it.
  const tk::Point size{content.dims.size.x, ctx.Dp(kCardHeightDp)};
  // Read as one line that changes: the name, then the state.
  return tk::Node(ctx, tk::Describing(tk::Role::kStatus), [&](tk::Context& n) {
    tk::Context bg = n;
    bg.constraints = tk::Constraints::Exact(size);
    roundFill(cardBg, 12, bg);
    // Replayed after the fill so that it lies on top. Content 41 px high on a 45 px panel starts
    // at 2; at 49 px it starts at -2 and overhangs equally above and below.
    n.ops->Replay(content.macro, {0, (size.y - content.dims.size.y) / 2});
    return tk::Dimensions{n.constraints.Constrain(size), 0};
  });
}

tk::Dimensions screenInstall(const Theme& th, Host& h, tk::Context& ctx) {
  int pct = 0;
  std::string status;
  std::vector<jobRow> jobs;
  {
    std::lock_guard lock(h.mu);
    pct = h.progress;
    status = h.status;
    jobs = h.jobs;
  }
  // However many apps there are, the header stays and the cards scroll under it.
  const std::string noNote;
  std::vector<tk::Widget> cards;
  cards.reserve(2 * jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (i > 0) cards.push_back(tk::GapH(10));
    cards.push_back(
        [&th, &job = jobs[i], &noNote](tk::Context& c) { return jobCard(th, job, noNote, c); });
  }
  // When another job starts running and the cards overflow, they scroll so that it shows
  // with the one before it above it; in between, the user's scrolling stands.
  int running = -1;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].State == jobRunning) running = static_cast<int>(i);
  }
  if (running >= 0 && running != h.installFollowed) {
    h.installFollowed = running;
    if (h.installList.extent.total > h.installList.extent.view) {
      h.installList.position = {std::max(0, 2 * running - 2), 0, false};
    }
  }
  auto list = [&](tk::Context& c) {
    h.installList.role = tk::Role::kScrollPane;  // a screen's overflow, not a list of things
    scrollColumn(h.installList, cards, kMarginBarDp, c);
    return tk::Dimensions{c.constraints.max, 0};
  };
  return tk::Column().Layout(
      ctx, {tk::Rigid([&](tk::Context& c) { return progressHeader(th, pct, status, c); }),
            tk::Rigid(tk::GapH(32)), tk::Flexed(1, list)});
}

}  // namespace quorvex::ui
