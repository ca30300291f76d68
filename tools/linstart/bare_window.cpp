// qx-bare-window: the least an SDL2 + cairo + Pango program does to show a window of the
// wizard's size with one drawn frame holding one line of text. The Linux start-up benchmark
// (linstart-bench.sh) times it beside quorvex-setup, so that what the stack itself costs
// (loading the libraries, the X connection, fontconfig's set-up, the first shaped line) can
// be told apart from the wizard's own start.
//
// It draws the way the toolkit does (a software renderer, a streaming texture wrapped by a
// cairo image surface, the window shown between its first frame's copy and present), with
// Pango's default font map and the system's sans-serif face.
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace {

constexpr int kWidth = 760, kHeight = 700;

void draw(unsigned char* pixels, int pitch) {
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, kWidth, kHeight, pitch);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0x0E / 255.0, 0x1B / 255.0, 0x2A / 255.0);
  cairo_move_to(cr, 32, 28);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("sans-serif 14px");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, "Bare Window", -1);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win =
      SDL_CreateWindow("Bare Window", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                       kHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!win) return 1;
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!ren) return 1;
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       kWidth, kHeight);
  if (!tex) return 1;
  bool shown = false, need = true;
  for (;;) {
    if (need) {
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return 1;
      draw(static_cast<unsigned char*>(pixels), pitch);
      SDL_UnlockTexture(tex);
      SDL_RenderCopy(ren, tex, nullptr, nullptr);
      if (!shown) SDL_ShowWindow(win);
      SDL_RenderPresent(ren);
      shown = true;
      need = false;
    }
    SDL_Event ev;
    if (SDL_WaitEvent(&ev) != 1) return 1;
    if (ev.type == SDL_QUIT) break;
    if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                       ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      need = true;
    }
  }
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
