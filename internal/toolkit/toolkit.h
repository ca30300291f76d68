// The toolkit: a small immediate-mode GUI (SDL2, cairo and Pango on Linux; Win32,
// Direct2D, DirectWrite and WIC on Windows).
//
// Every frame rebuilds the whole picture: a frame function lays out widgets (callables
// Dimensions(Context&)) that draw into the frame's op list; only interaction state
// (state.h: Clickable, Toggle, List) persists, owned by the caller. Clicks recorded while a
// frame is laid out are read with Clicked() at the start of the next frame.
//
// Example (a window with a title and a button):
//
//   namespace tk = quorvex::toolkit;
//   auto shaper = tk::Shaper::New(fonts);
//   tk::Clickable ok;
//   auto win = tk::OpenWindow({.title = "Demo", .widthDp = 400, .heightDp = 300});
//   if (win.err) return 1;
//   quorvex::Error err = win.value->Run([&](tk::Context& ctx) {
//     if (ok.Clicked()) win.value->Close();
//     tk::Fill(ctx, tk::Rgb(0xFFFFFF));
//     tk::Inset::All(24).Layout(ctx, [&](tk::Context& c) {
//       return tk::Column().Layout(c, {
//           tk::Rigid(tk::Label{shaper, "", 22, 700, tk::Rgb(0x0E1B2A), {}, 1, false, "Hello"}),
//           tk::Rigid(tk::GapH(12)),
//           tk::Rigid([&](tk::Context& c) {
//             return ok.Layout(c, [&](tk::Context& c) {
//               c.SetCursor(tk::Cursor::kHand);
//               return tk::Background(c,
//                   [](tk::Context& c) {
//                     c.ops->FillRRect(tk::ToF({{}, c.constraints.min}),
//                                      tk::Radii::All(c.DpF(10)), tk::Rgb(0x1B75D3));
//                     return tk::Dimensions{c.constraints.min};
//                   },
//                   [&](tk::Context& c) {
//                     return tk::Inset::Sym(10, 24).Layout(c, tk::Label{...});
//                   });
//             });
//           }),
//       });
//     });
//   });
//
// Headers: geom.h, color.h (values); ops.h (display list, recording); layout.h (Context,
// Flex, Stack, Inset, Align, Background, Gap); state.h (Clickable, Toggle, List);
// input.h (event routing); text.h (Shaper, Label); image.h; widgets.h (Fill, Border,
// Spinner); render.h (pixels); window.h (the window); headless.h (in-process window).
#pragma once

#include "internal/toolkit/color.h"
#include "internal/toolkit/geom.h"
#include "internal/toolkit/headless.h"
#include "internal/toolkit/image.h"
#include "internal/toolkit/input.h"
#include "internal/toolkit/layout.h"
#include "internal/toolkit/ops.h"
#include "internal/toolkit/render.h"
#include "internal/toolkit/state.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/toolkit/window.h"
