/*
 * Draws a setup screen as a tree of small layout functions that is built anew on each frame.
 * FromAssets gathers the embedded fonts and pictures and passes them to New, which decodes them
 * once and sets the starting ticks. Frame then defines its pieces as lambdas and lays them out
 * from the top down at its end. What must last between frames, such as toggles, buttons, the busy
 * flag and the images, lives in Scene; the lambdas hold references to it and to each other, so
 * they must not be kept after Frame returns.
 */
#include "internal/toolkit/demo_scene.h"

#include <string>
#include <vector>

#include "assets/assets.h"

namespace quorvex::toolkit::demo {

namespace {

constexpr Color kInk = Rgb(0x0E1B2A), kMuted = Rgb(0x5A6B7D), kFaint = Rgb(0x8494A5),
                kAccent = Rgb(0x1B75D3), kBorder = Rgb(0xE1E9F1), kDivider = Rgb(0xEAF0F6),
                kSelected = Rgb(0xF2F8FF), kSuccess = Rgb(0x00805A), kSuccessBg = Rgb(0xE2F7EF),
                kWarn = Rgb(0xC05621), kWarnBg = Rgb(0xFFF4E5), kWhite = Rgb(0xFFFFFF),
                kPending = Rgb(0xEDF2F7), kDone = Rgb(0x00B67A), kConnector = Rgb(0xDBE7F3);

// These three arrays are read with the same index as the scene's rows and icons, so an entry
// added, removed or moved in one must be matched in the others.
const char* const kNames[] = {"Cursor", "ChatGPT", "Claude", "VS Code"};
const char* const kNotes[] = {"Most recommended \u2014 very easy setup",
                              "Easy setup \u2014 requires Codex", "Requires higher expert level",
                              "Highest expert level"};
const char* const kBlurbs[] = {"Works well with the free version, easy install, best experience",
                               "Free version is very limited, paid version works better",
                               "Works well with Code mode, Chat mode is very limited",
                               "Requires additional plugins with paid versions of AI models"};

// Fills the exact size it is given with a rounded rectangle.
Widget RoundFill(Color c, float radius_dp) {
  return [c, radius_dp](Context& ctx) {
    // The size comes from the minimum constraint, so the caller must set that to the area to be
    // covered; a zero minimum paints nothing.
    Point sz = ctx.constraints.min;
    // The radius is capped at half the shorter side, which lets a caller ask for a huge one to get
    // a pill: 999 on a 60 by 21 box becomes 10.
    float r = std::min<float>(ctx.Dp(radius_dp), std::min(sz.x, sz.y) / 2);
    ctx.ops->FillRRect(ToF({{0, 0}, sz}), Radii::All(r), c);
    return Dimensions{sz, 0};
  };
}

// Here d is in pixels, already converted from dp by the caller, unlike the sizes Picture takes.
Dimensions Dot(Context& ctx, Color c, int d) {
  ctx.ops->FillEllipse(ToF({{0, 0}, {d, d}}), c);
  return {{d, d}, 0};
}

Dimensions Picture(Context& ctx, const Image& img, float size_dp, float radius_dp) {
  // At least one pixel, so that a very small scale can't produce an empty rectangle.
  int s = std::max(1, ctx.Dp(size_dp));
  // The clip stays in force until the function returns, which is what rounds the corners of the
  // image drawn below.
  ScopedClip clip(*ctx.ops, ToF({{0, 0}, {s, s}}),
                  Radii::All(static_cast<float>(ctx.Dp(radius_dp))));
  // An empty image draws nothing but still takes up its square, so the text beside it doesn't
  // shift.
  if (!img.empty()) img.Draw(*ctx.ops, ToF({{0, 0}, {s, s}}));
  return {{s, s}, 0};
}

}  // namespace

// Icons are matched to rows by position. Surplus PNGs are ignored, and slots without one keep
// their default image.
std::unique_ptr<Scene> Scene::New(std::span<const std::span<const unsigned char>> fonts,
                                  std::span<const unsigned char> logo_png,
                                  std::span<const std::span<const unsigned char>> icon_pngs) {
  auto s = std::make_unique<Scene>();
  s->shaper = Shaper::New(fonts);
  s->logo = Image::DecodePNG(logo_png).value;
  for (size_t i = 0; i < s->icons.size() && i < icon_pngs.size(); ++i) {
    s->icons[i] = Image::DecodePNG(icon_pngs[i]).value;
  }
  // Sets only the starting state: the first and third rows begin ticked, and Frame never resets
  // them, so later clicks hold.
  s->rows[0].value = s->rows[2].value = true;
  return s;
}

void Scene::Frame(Context& ctx) {
  // Shared text style for the whole scene; it holds to one line unless the caller passes a larger
  // count.
  auto label = [this](std::string text, float sp, int weight, Color c, int lines = 1) {
    return Label{shaper, "", sp, weight, c, TextAlign::kStart, lines, false, std::move(text)};
  };
  auto chip = [&](std::string text, Color fg, Color bg) -> Widget {
    // Captured by value because the returned widget runs after this call has ended and its
    // parameters are gone.
    return [=](Context& c) {
      // Dropping the minimum lets the chip shrink to its text instead of stretching to a size its
      // parent asks for.
      c.constraints.min = {0, 0};
      return Background(c, RoundFill(bg, 999), [=](Context& c) {
        return Inset{4, 4, 7, 10}.Layout(c, [=](Context& c) {
          return Row(Alignment::kMiddle)
              .Layout(c, {
                             Rigid([=](Context& c) { return Dot(c, fg, c.Dp(6)); }),
                             Rigid(GapW(6)),
                             Rigid(label(text, 11, 700, fg)),
                         });
        });
      });
    };
  };
  // Only draws the state it is given and takes no input; the Toggle laid out around it handles the
  // click.
  auto checkbox = [](bool ticked) -> Widget {
    return [ticked](Context& c) {
      // The fixed 20 dp square matters because RoundFill takes its size from the constraints.
      return Sized(c, {c.Dp(20), c.Dp(20)}, [ticked](Context& c) {
        if (ticked) return RoundFill(kAccent, 6)(c);
        return Border{kMuted, 6, 2}.Layout(c, RoundFill(kWhite, 6));
      });
    };
  };
  auto button = [&](Clickable& k, std::string text, bool primary) -> Widget {
    // The Clickable is held by reference since its state must carry over to the next frame; the
    // text is copied because the parameter is gone by then.
    return [&k, text, primary, label](Context& c) {
      return k.Layout(c, [&](Context& c) {
        c.SetCursor(Cursor::kHand);
        // The label is recorded first, as the button's width depends on it, and replayed later so
        // that it lands on top of the fill.
        Recorded content =
            Measure(c, Constraints::Loose({c.Dp(520), c.Dp(42)}),
                    label(text, 13.5f, primary ? 700 : 600, primary ? kWhite : kInk));
        // Text plus 32 dp on each side, but no narrower than a set minimum. At scale 1, 50 px of
        // text needs 114, so a plain button is 114 wide and a primary one is raised to 136.
        Point sz{std::max(content.dims.size.x + 2 * c.Dp(32), c.Dp(primary ? 136 : 104)), c.Dp(42)};
        {
          // The fill below is given no corner radii, so this clip is what rounds it.
          ScopedClip clip(*c.ops, ToF({{0, 0}, sz}), Radii::All(static_cast<float>(c.Dp(10))));
          c.ops->FillRRect(ToF({{0, 0}, sz}), {}, primary ? kAccent : kWhite);
          // Centres the text with half of the spare space on each side: 100 px of text in a 164 px
          // button starts at 32.
          c.ops->Replay(content.macro,
                        {(sz.x - content.dims.size.x) / 2, (sz.y - content.dims.size.y) / 2});
          // Drawn last so that the fill can't cover it, and inside the edge so that the clip
          // doesn't cut it off.
          StrokeInside(*c.ops, sz, static_cast<float>(c.Dp(10)), static_cast<float>(c.Dp(1)),
                       primary ? kAccent : kBorder);
        }
        return Dimensions{sz, 0};
      });
    };
  };

  auto header = [&](Context& c) {
    return Inset{0, 22, 0, 0}.Layout(c, [&](Context& c) {
      return Row(Alignment::kMiddle)
          .Layout(
              c,
              {
                  Rigid([&](Context& c) { return Picture(c, logo, 42, 12); }),
                  Rigid(GapW(14)),
                  Flexed(
                      1,
                      [&](Context& c) {
                        return Column().Layout(
                            c,
                            {
                                Rigid(label("Quorvex", 22, 700, kInk)),
                                Rigid(label(
                                    "Local MCP server provides AI agents with secure access to a "
                                    "non-custodial wallet",
                                    14, 400, kMuted, 2)),
                            });
                      }),
              });
    });
  };
  // Spans the maximum width on offer, so it needs a bounded width from its parent.
  auto hairline = [](Context& c) {
    Point sz{c.constraints.max.x, c.Dp(1)};
    FillRect(*c.ops, {{0, 0}, sz}, kDivider);
    return Dimensions{sz, 0};
  };
  auto step = [&](int n, const char* title, bool done) -> Widget {
    return [=](Context& c) {
      return Row(Alignment::kMiddle)
          .Layout(c,
                  {
                      Rigid([=](Context& c) {
                        // The circle is listed before the number so that the number is painted
                        // over it.
                        return Stack{Direction::kCenter}.Layout(
                            c,
                            {
                                Stacked([=](Context& c) {
                                  return Dot(c, done ? kDone : kPending, c.Dp(28));
                                }),
                                Stacked(label(std::to_string(n), 12, 700, done ? kWhite : kFaint)),
                            });
                      }),
                      Rigid(GapW(8)),
                      Rigid(label(title, 13, 600, done ? kMuted : kInk)),
                  });
    };
  };
  auto connector = [](Context& c) {
    // Takes the minimum width, not the maximum as hairline does, so it is only as long as its
    // parent insists on. It depends on the Flexed slot in the stepper to give it a length.
    Point sz{c.constraints.min.x, c.Dp(2)};
    FillRect(*c.ops, {{0, 0}, sz}, kConnector);
    return Dimensions{sz, 0};
  };
  auto stepper = [&](Context& c) {
    return Inset{18, 18, 0, 0}.Layout(c, [&](Context& c) {
      // The two connectors have equal weight, so they split the width left by the three steps
      // evenly. The done flags are constants and don't follow the scene's state.
      return Row(Alignment::kMiddle)
          .Layout(c, {
                         Rigid(step(1, "Choose Environment", true)),
                         Flexed(1,
                                [&](Context& c) {
                                  return Inset{0, 0, 12, 12}.Layout(c, connector);
                                }),
                         Rigid(step(2, "Install Node.js", false)),
                         Flexed(1,
                                [&](Context& c) {
                                  return Inset{0, 0, 12, 12}.Layout(c, connector);
                                }),
                         Rigid(step(3, "Install MCP", false)),
                     });
    });
  };
  auto row = [&](int i) -> Widget {
    // The index is copied, but label, chip and checkbox are references to Frame's locals, so the
    // widget is usable only during that call.
    return [this, i, &label, &chip, &checkbox](Context& c) {
      Toggle& t = rows[i];
      // The toggle wraps the whole row, so a click on the name or blurb ticks it just as one on
      // the box does.
      return t.Layout(c, [&, i](Context& c) {
        c.SetCursor(Cursor::kHand);
        // Hovering uses the same tint as being ticked; the checkbox tells the two apart.
        Color bg = t.value || t.Hovered() ? kSelected : kWhite;
        return Background(c, RoundFill(bg, 0), [&, i](Context& c) {
          return Inset{14, 14, 16, 16}.Layout(c, [&, i](Context& c) {
            return Row(Alignment::kMiddle)
                .Layout(
                    c,
                    {
                        Rigid([&, i](Context& c) { return Picture(c, icons[i], 24, 8); }),
                        Rigid(GapW(12)),
                        Flexed(
                            1,
                            [&, i](Context& c) {
                              return Column().Layout(
                                  c,
                                  {
                                      Rigid([&, i](Context& c) {
                                        // The first two rows show their note in the success
                                        // colours and the last two in the warning colours, chosen
                                        // by index alone. The "Detected" chip is fixed text shown
                                        // in every row.
                                        return Row(Alignment::kMiddle)
                                            .Layout(
                                                c,
                                                {
                                                    Rigid(label(kNames[i], 15, 700, kInk)),
                                                    Rigid(GapW(8)),
                                                    Rigid(chip("Detected", kSuccess, kSuccessBg)),
                                                    Rigid(GapW(6)),
                                                    Rigid(i < 2 ? chip(kNotes[i], kSuccess,
                                                                       kSuccessBg)
                                                                : chip(kNotes[i], kWarn, kWarnBg)),
                                                });
                                      }),
                                      Rigid(GapH(4)),
                                      Rigid(label(kBlurbs[i], 13, 400, kMuted, 2)),
                                  });
                            }),
                        Rigid(GapW(12)),
                        Rigid(checkbox(t.value)),
                    });
          });
        });
      });
    };
  };
  auto card = [&](Context& c) {
    Point max = c.constraints.max;
    // Rows fill their background with square corners, so the first and last would poke out of the
    // border's rounded outline without this clip of the same 14 dp radius.
    ScopedClip clip(*c.ops, ToF({{0, 0}, max}), Radii::All(static_cast<float>(c.Dp(14))));
    Dimensions d = Border{kBorder, 14, 1}.Layout(c, [&](Context& c) {
      return Column().Layout(c, {
                                    Rigid(row(0)),
                                    Rigid(hairline),
                                    Rigid(row(1)),
                                    Rigid(hairline),
                                    Rigid(row(2)),
                                    Rigid(hairline),
                                    Rigid(row(3)),
                                });
    });
    return d;
  };
  auto footer = [&](Context& c) {
    return Row(Alignment::kMiddle)
        .Layout(c, {
                       Rigid([&](Context& c) {
                         // Box and text share one toggle, so clicking the sentence also changes
                         // terms.
                         return terms.Layout(c, [&](Context& c) {
                           c.SetCursor(Cursor::kHand);
                           return Row(Alignment::kMiddle)
                               .Layout(c, {
                                              Rigid(checkbox(terms.value)),
                                              Rigid(GapW(10)),
                                              Rigid(label("I accept the License Agreement", 13, 500,
                                                          kMuted)),
                                          });
                         });
                       }),
                       Flexed(1,
                              [&](Context& c) {
                                // The flexible slot is there whether or not the spinner is, which
                                // keeps the buttons at the far end when busy changes.
                                if (!busy) return Empty(c);
                                return Center(c, [](Context& c) {
                                  return Sized(c, {c.Dp(22), c.Dp(22)}, Spinner{kAccent});
                                });
                              }),
                       Rigid(button(cancel, "Cancel", false)),
                       Rigid(GapW(12)),
                       Rigid(button(install, "Install MCP", true)),
                   });
  };

  // Must come first, since everything after it is painted over this background.
  Fill(ctx, kWhite);
  Inset{28, 24, 32, 32}.Layout(ctx, [&](Context& c) {
    // Only the card is flexible, so it takes the height the other parts leave and the footer stays
    // at the bottom.
    return Column().Layout(c, {
                                  Rigid(header),
                                  Rigid(hairline),
                                  Rigid(stepper),
                                  Flexed(1, card),
                                  Rigid(GapH(18)),
                                  Rigid(footer),
                              });
  });
}

std::unique_ptr<Scene> Scene::FromAssets() {
  std::vector<std::span<const unsigned char>> fonts;
  // The spans only point at the embedded bytes; nothing is copied here.
  for (const auto& b : assets::ManropeFonts()) fonts.emplace_back(b.data, b.size);
  std::vector<std::span<const unsigned char>> icons;
  // The order must follow kNames: codex.png is second because it is the picture for the "ChatGPT"
  // row.
  for (const char* n : {"cursor.png", "codex.png", "claude.png", "vscode.png"}) {
    assets::Blob b = assets::Image(n);
    icons.emplace_back(b.data, b.size);
  }
  assets::Blob logo = assets::Image("logo.png");
  return New(fonts, {logo.data, logo.size}, icons);
}

}  // namespace quorvex::toolkit::demo
