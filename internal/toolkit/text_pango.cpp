#include "internal/toolkit/text.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "internal/base/unique_fd.h"
#include "internal/toolkit/text_pango.h"

namespace quorvex::toolkit {

namespace {

// The font bytes as a sealed anonymous file, so fontconfig can open it by path.
Result<UniqueFd> MemFile(std::span<const unsigned char> bytes) {
  UniqueFd fd(memfd_create("qx-font", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (fd.get() < 0) return {UniqueFd(), SysError(errno, "memfd_create")};
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {UniqueFd(), SysError(errno, "write font")};
    }
    off += static_cast<size_t>(n);
  }
  fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return {std::move(fd), {}};
}

std::string FdPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Removes system fonts of the embedded families from the configuration, so a face we
// carry is never passed over for a closer weight of a system-wide copy.
void DropSystemCopies(FcConfig* cfg, const FcFontSet* app) {
  std::vector<std::string> families;
  for (int i = 0; i < app->nfont; ++i) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(app->fonts[i], FC_FAMILY, 0, &f) == FcResultMatch) {
      families.emplace_back(reinterpret_cast<const char*>(f));
    }
  }
  FcFontSet* sys = FcConfigGetFonts(cfg, FcSetSystem);
  if (!sys || families.empty()) return;
  int kept = 0;
  for (int i = 0; i < sys->nfont; ++i) {
    bool ours = false;
    FcChar8* f = nullptr;
    for (int k = 0; !ours && FcPatternGetString(sys->fonts[i], FC_FAMILY, k, &f) == FcResultMatch;
         ++k) {
      for (const auto& fam : families) ours = ours || fam == reinterpret_cast<const char*>(f);
    }
    if (ours) {
      FcPatternDestroy(sys->fonts[i]);
    } else {
      sys->fonts[kept++] = sys->fonts[i];
    }
  }
  sys->nfont = kept;
}

}  // namespace

struct Shaper::Impl {
  std::vector<UniqueFd> files;
  std::vector<std::string> paths;  // per file given to New, "" for one that did not load
  FcConfig* config = nullptr;
  PangoFontMap* fontmap = nullptr;
  PangoContext* context = nullptr;
  std::string family;

  PangoLayout* NewLayout(const std::string& text, const TextParams& p, int max_lines) const;

  ~Impl() {
    if (context) g_object_unref(context);
    if (fontmap) {
      // Fonts and the map refer to each other; shutting the map down breaks the cycle so
      // the map and its fontconfig configuration are freed.
      pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(fontmap));
      // The map does not release its configuration when it is finalized; let go of it here.
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontmap), nullptr);
      g_object_unref(fontmap);
    }
    if (config) FcConfigDestroy(config);
  }
};

TextLayout::TextLayout(std::unique_ptr<Native> native, std::shared_ptr<const void> owner)
    : owner_(std::move(owner)), native_(std::move(native)) {}
TextLayout::~TextLayout() = default;

TextLayout::Native::~Native() {
  if (layout) g_object_unref(layout);
}

int TextLayout::unknownGlyphs() const {
  return pango_layout_get_unknown_glyphs_count(native_->layout);
}

std::vector<std::string> TextLayout::Fonts() const {
  std::vector<std::string> fonts;
  const auto* im = static_cast<const Shaper::Impl*>(owner_.get());
  PangoLayoutIter* it = pango_layout_get_iter(native_->layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    PangoFont* font = run->item->analysis.font;
    if (!font || !PANGO_IS_FC_FONT(font)) continue;
    FcPattern* pat = nullptr;
    g_object_get(font, "pattern", &pat, nullptr);
    FcChar8* file = nullptr;
    std::string name = "system";
    if (pat && FcPatternGetString(pat, FC_FILE, 0, &file) == FcResultMatch) {
      std::string f(reinterpret_cast<const char*>(file));
      FcChar8* family = nullptr;
      if (FcPatternGetString(pat, FC_FAMILY, 0, &family) == FcResultMatch) {
        name = reinterpret_cast<const char*>(family);
      }
      for (size_t i = 0; im && i < im->paths.size(); ++i) {
        if (!im->paths[i].empty() && im->paths[i] == f) name = "embedded:" + std::to_string(i);
      }
    }
    if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) fonts.push_back(name);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return fonts;
}

Shaper::Shaper() : impl_(std::make_shared<Impl>()) {}

std::shared_ptr<Shaper> Shaper::New(std::span<const std::span<const unsigned char>> fonts) {
  std::shared_ptr<Shaper> sh(new Shaper());
  Impl& im = *sh->impl_;
  // The system configuration and fonts stay loaded: they are the fallback.
  im.config = FcInitLoadConfigAndFonts();
  std::vector<std::string> paths;
  im.paths.resize(fonts.size());
  for (size_t i = 0; i < fonts.size(); ++i) {
    auto file = MemFile(fonts[i]);
    if (file.err) {
      if (sh->error_.ok()) sh->error_ = file.err;
      continue;
    }
    std::string path = FdPath(file.value.get());
    if (!FcConfigAppFontAddFile(im.config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      continue;  // not a font fontconfig can read
    }
    paths.push_back(path);
    im.paths[i] = path;
    im.files.push_back(std::move(file.value));
  }
  // Our copies must win over a system-wide install of the same family, which fontconfig
  // may otherwise prefer on ties.
  if (FcFontSet* app = FcConfigGetFonts(im.config, FcSetApplication)) {
    for (int i = 0; i < app->nfont; ++i) {
      FcPatternDel(app->fonts[i], FC_FONTVERSION);
      FcPatternAddInteger(app->fonts[i], FC_FONTVERSION, INT_MAX);
    }
    for (const std::string& path : paths) {
      for (int i = 0; i < app->nfont && sh->family_.empty(); ++i) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(app->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            path == reinterpret_cast<const char*>(file) &&
            FcPatternGetString(app->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
          sh->family_ = reinterpret_cast<const char*>(family);
        }
      }
      if (!sh->family_.empty()) break;
    }
    sh->faces_ = app->nfont;
    DropSystemCopies(im.config, app);
  }

  // Pango's first font map loads fontconfig's default configuration on a thread of its own
  // and waits for it before any font is matched: a second parse of every system config
  // file and cache on the way to the first frame. With ours current, that load finds a
  // configuration and returns at once. Nothing else in the process uses fontconfig.
  FcConfigSetCurrent(im.config);
  im.fontmap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(im.fontmap), im.config);
  im.context = pango_font_map_create_context(im.fontmap);
  // Unhinted metrics and fractional positions keep text the same size at every scale.
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(im.context, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_round_glyph_positions(im.context, FALSE);
  im.family = sh->family_;
  return sh;
}

PangoLayout* Shaper::Impl::NewLayout(const std::string& text, const TextParams& p,
                                     int max_lines) const {
  PangoLayout* l = pango_layout_new(context);
  pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
  PangoFontDescription* fd = pango_font_description_new();
  std::string family(p.family.empty() ? std::string_view(this->family) : p.family);
  pango_font_description_set_family(fd, family.empty() ? "sans-serif" : family.c_str());
  pango_font_description_set_weight(fd, static_cast<PangoWeight>(p.weight));
  pango_font_description_set_style(fd, PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(fd, p.sizePx * PANGO_SCALE);
  pango_layout_set_font_description(l, fd);
  pango_font_description_free(fd);
  if (p.tabularFigures) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum 1"));
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
  }

  int width = p.width;
  PangoAlignment align = p.align == TextAlign::kMiddle ? PANGO_ALIGN_CENTER
                         : p.align == TextAlign::kEnd  ? PANGO_ALIGN_RIGHT
                                                       : PANGO_ALIGN_LEFT;
  constexpr int kMaxWidth = INT_MAX / PANGO_SCALE / 2;  // beyond it Pango units overflow
  if (width < 0 && max_lines > 0) {
    // Pango applies a line limit only to a layout with a width.
    width = kMaxWidth;
    align = PANGO_ALIGN_LEFT;
  }
  width = std::min(width, kMaxWidth);
  if (width >= 0) {
    pango_layout_set_width(l, width * PANGO_SCALE);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  }
  if (max_lines > 0) {
    pango_layout_set_height(l, -max_lines);
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_alignment(l, align);
  return l;
}

namespace {

bool HasBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Line feeds (and CR LF, CR) as line separators: Pango counts a line limit per paragraph,
// and separators keep the text one paragraph.
std::string Separators(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] == '\n' || s[i] == '\r') {
      out += "\u2028";
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::unique_ptr<TextLayout> Shaper::Lay(const TextParams& p) {
  const Impl& im = *impl_;

  PangoLayout* l = nullptr;
  bool cut = false;
  if (p.maxLines > 0 && HasBreak(p.text)) {
    // Pango would fold every line past the limit into the last one and show the breaks as
    // symbols; instead keep the lines before the last one as they are and end the last
    // kept line with "…" where more text follows.
    std::string text(p.text);
    PangoLayout* full = im.NewLayout(text, p, 0);
    if (pango_layout_get_line_count(full) <= p.maxLines) {
      l = full;
    } else {
      PangoLayoutLine* last = pango_layout_get_line_readonly(full, p.maxLines - 1);
      std::string_view sv(text);
      std::string kept = Separators(sv.substr(0, last->start_index));
      kept.append(TrimRight(sv.substr(last->start_index, last->length)));
      kept += "\u2026";
      g_object_unref(full);
      l = im.NewLayout(kept, p, p.maxLines);
      cut = true;
    }
  } else {
    l = im.NewLayout(std::string(p.text), p, p.maxLines);
  }

  auto native = std::make_unique<TextLayout::Native>();
  native->layout = l;
  std::unique_ptr<TextLayout> tl(new TextLayout(std::move(native), impl_));
  PangoRectangle ink, logical;
  pango_layout_get_extents(l, &ink, &logical);
  // Pango reports the full layout width for an ellipsized line: measure the lines.
  int natural = 0;
  for (GSList* it = pango_layout_get_lines_readonly(l); it; it = it->next) {
    PangoRectangle lr;
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(it->data), nullptr, &lr);
    natural = std::max(natural, lr.width);
  }
  auto px_up = [](int units) {
    return static_cast<int>(std::ceil(units / double(PANGO_SCALE) - 1e-3));
  };
  tl->size_ = {px_up(natural), px_up(logical.height)};
  tl->baseline_ = static_cast<int>(std::lround(pango_layout_get_baseline(l) / double(PANGO_SCALE)));
  tl->lines_ = pango_layout_get_line_count(l);
  tl->ellipsized_ = cut || pango_layout_is_ellipsized(l);
  tl->ink_width_ = px_up(ink.width);
  return tl;
}

}  // namespace quorvex::toolkit
