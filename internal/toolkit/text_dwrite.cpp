// Text through DirectWrite: the embedded faces as an in-memory font set, the system's fonts
// as fallback, and line limits done here (DirectWrite has no vertical trimming under Wine).
#include <dwrite_3.h>

#include <iterator>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "internal/base/utf.h"
#include "internal/toolkit/font_file.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/text_dwrite.h"

namespace quorvex::toolkit {

using win::ComPtr;

// Shared by the Shaper and, through owner_, by each TextLayout that Lay makes, so the factory and
// loader stay up until the last of them is gone.
struct Shaper::Impl {
  ComPtr<IDWriteFactory> factory;
  ComPtr<IDWriteInMemoryFontFileLoader> loader;  // registered with factory while alive
  ComPtr<IDWriteFontCollection1> embedded;       // null when no file was usable
  // The index is the caller's file index. A skipped file that comes before an accepted one has an
  // empty key.
  std::vector<std::vector<unsigned char>> keys;  // reference keys of the files, in order
  ComPtr<IDWriteTypography> tabular;
  ComPtr<IDWriteFontFallback> fallback;  // null: DirectWrite's own
  std::wstring family;

  ~Impl() {
    // The collection reads its files through the loader, so it is released before the loader is
    // unregistered.
    embedded.Reset();
    if (factory && loader) factory->UnregisterFontFileLoader(loader.Get());
  }
};

// The owner is the shaper's Impl. Since owner_ is declared before native_, native_ is destroyed
// first, while the Impl its shaper pointer refers to still exists.
TextLayout::TextLayout(std::unique_ptr<Native> native, std::shared_ptr<const void> owner)
    : owner_(std::move(owner)), native_(std::move(native)) {}
TextLayout::~TextLayout() = default;

namespace {

// Walks a layout's glyph runs without drawing them.
class RunWalker : public IDWriteTextRenderer {
 public:
  explicit RunWalker(const Shaper::Impl& impl) : impl_(impl) {}

  int unknown = 0;
  std::vector<std::string> fonts;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) ||
        iid == __uuidof(IDWriteTextRenderer)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the caller's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // This and the next two methods give neutral answers: the walker looks at glyph indices and font
  // faces, not at positions.
  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* out) override {
    *out = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
    *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* out) override {
    *out = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT, FLOAT, DWRITE_MEASURING_MODE,
                                         const DWRITE_GLYPH_RUN* run,
                                         const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown*) override {
    // Glyph index 0 is the font's "missing glyph" in OpenType, so each one counts as a character
    // that could not be drawn.
    for (UINT32 i = 0; i < run->glyphCount; ++i) unknown += run->glyphIndices[i] == 0;
    std::string name = FontOf(run->fontFace);
    // Keeps each name once, in order of first use.
    if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) fonts.push_back(name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*,
                                          IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*,
                                              IUnknown*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                             IUnknown*) override {
    return S_OK;
  }

 private:
  // "embedded:N" for the N-th file handed to the shaper, else the system font's family.
  std::string FontOf(IDWriteFontFace* face) const {
    // Passed in as the room in the output: one file.
    UINT32 n = 1;
    ComPtr<IDWriteFontFile> file;
    if (SUCCEEDED(face->GetFiles(&n, file.GetAddressOf())) && file) {
      ComPtr<IDWriteFontFileLoader> loader;
      const void* key = nullptr;
      UINT32 size = 0;
      // A reference key has meaning only to the loader that issued it, so the loader is compared
      // before the key bytes are.
      if (SUCCEEDED(file->GetLoader(&loader)) && impl_.loader &&
          loader.Get() == static_cast<IDWriteFontFileLoader*>(impl_.loader.Get()) &&
          SUCCEEDED(file->GetReferenceKey(&key, &size))) {
        for (size_t i = 0; i < impl_.keys.size(); ++i) {
          if (impl_.keys[i].size() == size && std::memcmp(impl_.keys[i].data(), key, size) == 0) {
            return "embedded:" + std::to_string(i);
          }
        }
      }
    }
    ComPtr<IDWriteFontCollection> sys;
    ComPtr<IDWriteFont> font;
    ComPtr<IDWriteFontFamily> family;
    ComPtr<IDWriteLocalizedStrings> names;
    UINT32 len = 0;
    // Each call needs the pointer obtained by the one before it. The chain stops at the first
    // failure, and the face is then reported as plain "system".
    if (FAILED(impl_.factory->GetSystemFontCollection(&sys)) ||
        FAILED(sys->GetFontFromFontFace(face, &font)) || FAILED(font->GetFontFamily(&family)) ||
        FAILED(family->GetFamilyNames(&names)) || FAILED(names->GetStringLength(0, &len))) {
      return "system";
    }
    // GetStringLength leaves out the terminator but GetString writes it, hence one extra unit that
    // is cut off again afterwards.
    std::wstring w(len + 1, L'\0');
    names->GetString(0, w.data(), len + 1);
    w.resize(len);
    // Three bytes per UTF-16 unit is enough: a single unit needs at most 3 in UTF-8, and a
    // surrogate pair needs 4 for its two units.
    std::string out(w.size() * 3, '\0');
    int k = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(),
                                static_cast<int>(out.size()), nullptr, nullptr);
    // A failed conversion returns 0 and so yields an empty name.
    out.resize(k > 0 ? k : 0);
    return out;
  }

  const Shaper::Impl& impl_;
};

// Line feeds as DirectWrite's paragraph breaks; CR LF and lone CR count as one.
std::wstring Breaks(std::wstring s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\r') {
      // Drops the CR and lets the next pass copy the LF. "a\r\nb" gives one break, "a\r\r\nb"
      // gives two.
      if (i + 1 < s.size() && s[i + 1] == L'\n') continue;
      out += L'\n';
    } else {
      out += s[i];
    }
  }
  return out;
}

// Used before "…" is appended, so the ellipsis sits against the last word and a kept line break
// cannot push it onto a line of its own.
std::wstring TrimRight(std::wstring s) {
  while (!s.empty() && (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\n')) s.pop_back();
  return s;
}

// Layout box side where there is no limit: the height in every case, and the width when text does
// not wrap.
constexpr float kUnbounded = 1e6f;

// The system's fallback, then any character at all from a few families most systems have:
// Wine's own table leaves out scripts its fonts do cover (Cyrillic, Greek, ...).
ComPtr<IDWriteFontFallback> Fallback(IDWriteFactory* f) {
  ComPtr<IDWriteFactory2> f2;
  ComPtr<IDWriteFontFallbackBuilder> b;
  ComPtr<IDWriteFontFallback> sys, out;
  // Without IDWriteFactory2 there is no builder. The null result makes Lay leave the format's
  // fallback alone.
  if (FAILED(f->QueryInterface(IID_PPV_ARGS(&f2))) || FAILED(f2->CreateFontFallbackBuilder(&b))) {
    return nullptr;
  }
  // Added before the catch-all so the system's own choices come first. Failing to get them is
  // tolerated; the catch-all is then the whole fallback.
  if (SUCCEEDED(f2->GetSystemFontFallback(&sys))) b->AddMappings(sys.Get());
  const DWRITE_UNICODE_RANGE all{0x0, 0x10FFFF};
  const wchar_t* families[] = {L"Segoe UI",        L"Tahoma",         L"Arial",
                               L"Microsoft YaHei", L"Meiryo",         L"Malgun Gothic",
                               L"Segoe UI Symbol", L"Segoe UI Emoji", L"DejaVu Sans"};
  if (FAILED(b->AddMapping(&all, 1, families, static_cast<UINT32>(std::size(families)), nullptr,
                           nullptr, nullptr, 1)) ||
      FAILED(b->CreateFontFallback(&out))) {
    return nullptr;
  }
  return out;
}

// The family to set text in when no embedded face loaded: the system's UI face, or the
// first family the system has (a bare Wine prefix has no Segoe UI).
std::wstring SystemFamily(IDWriteFactory* f) {
  ComPtr<IDWriteFontCollection> sys;
  if (FAILED(f->GetSystemFontCollection(&sys))) return L"Segoe UI";
  for (const wchar_t* name : {L"Segoe UI", L"Tahoma", L"Arial", L"DejaVu Sans"}) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    // A family that is not installed still counts as a successful call, so exists has to be tested
    // as well.
    if (SUCCEEDED(sys->FindFamilyName(name, &index, &exists)) && exists) return name;
  }
  ComPtr<IDWriteFontFamily> family;
  ComPtr<IDWriteLocalizedStrings> names;
  UINT32 len = 0;
  if (sys->GetFontFamilyCount() == 0 || FAILED(sys->GetFontFamily(0, &family)) ||
      FAILED(family->GetFamilyNames(&names)) || FAILED(names->GetStringLength(0, &len))) {
    return L"Segoe UI";
  }
  std::wstring name(len + 1, L'\0');
  names->GetString(0, name.data(), len + 1);
  name.resize(len);
  return name;
}

}  // namespace

// impl_ is set from the start, which lets New and Lay dereference it without a check.
Shaper::Shaper() : impl_(std::make_shared<Impl>()) {}

std::shared_ptr<Shaper> Shaper::New(std::span<const std::span<const unsigned char>> fonts) {
  std::shared_ptr<Shaper> sh(new Shaper());
  Impl& im = *sh->impl_;
  using CreateFactoryFn = HRESULT(WINAPI*)(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);
  CreateFactoryFn create = nullptr;
  // DirectWrite is looked up at run time. If that or the factory fails, the caller still gets a
  // shaper, with error_ set; Lay then sees the null factory and returns layouts without content.
  HRESULT hr = win::SystemProc(L"dwrite.dll", "DWriteCreateFactory", &create);
  if (SUCCEEDED(hr)) {
    hr = create(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                reinterpret_cast<IUnknown**>(im.factory.GetAddressOf()));
  }
  if (FAILED(hr)) {
    sh->error_ = win::HrError("create DirectWrite factory", hr);
    return sh;
  }
  DWRITE_FONT_FEATURE tnum{DWRITE_FONT_FEATURE_TAG_TABULAR_FIGURES, 1};
  // Optional: if this fails, tabular stays null and digits keep their normal widths.
  if (SUCCEEDED(im.factory->CreateTypography(&im.tabular))) im.tabular->AddFontFeature(tnum);

  im.fallback = Fallback(im.factory.Get());

  ComPtr<IDWriteFactory5> f5;
  ComPtr<IDWriteFontSetBuilder1> builder;
  if (!fonts.empty()) {
    hr = im.factory.As(&f5);
    if (SUCCEEDED(hr)) hr = f5->CreateInMemoryFontFileLoader(&im.loader);
    if (SUCCEEDED(hr)) hr = im.factory->RegisterFontFileLoader(im.loader.Get());
    // The destructor unregisters whatever loader is set, so one that was not registered must be
    // cleared here. If only the builder below fails, the loader stays set and is unregistered
    // later.
    if (FAILED(hr)) im.loader.Reset();
    if (SUCCEEDED(hr)) hr = f5->CreateFontSetBuilder(&builder);
    // The builder is null after a failure, so the loop below does not run and text is set in a
    // system family.
    if (FAILED(hr)) sh->error_ = win::HrError("embedded fonts", hr);
  }
  for (size_t i = 0; builder && i < fonts.size(); ++i) {
    std::span<const unsigned char> bytes = fonts[i];
    std::vector<FontFace> parsed = ParseFontFile(bytes);
    // Skipping a file, here or below, leaves error_ untouched.
    if (parsed.empty()) continue;  // not a font
    ComPtr<IDWriteFontFile> file;
    // No owner: the loader keeps its own copy of the bytes.
    hr = im.loader->CreateInMemoryFontFileReference(
        im.factory.Get(), bytes.data(), static_cast<UINT32>(bytes.size()), nullptr, &file);
    BOOL supported = FALSE;
    DWRITE_FONT_FILE_TYPE file_type;
    DWRITE_FONT_FACE_TYPE face_type;
    UINT32 faces = 0;
    if (SUCCEEDED(hr)) hr = file->Analyze(&supported, &file_type, &face_type, &faces);
    if (FAILED(hr) || !supported) continue;
    if (FAILED(builder->AddFontFile(file.Get()))) continue;
    const void* key = nullptr;
    UINT32 key_size = 0;
    std::vector<unsigned char> k;
    if (SUCCEEDED(file->GetReferenceKey(&key, &key_size))) {
      k.assign(static_cast<const unsigned char*>(key),
               static_cast<const unsigned char*>(key) + key_size);
    }
    // Index keys by the caller's file order, so "embedded:N" names the N-th file given.
    if (im.keys.size() < i) im.keys.resize(i);
    // If files 0 and 1 were skipped and file 2 is accepted, the resize adds two empty keys and
    // this one lands at index 2. It is pushed even when the key could not be read, so later files
    // keep their places.
    im.keys.push_back(std::move(k));
    // The first accepted file names the default family.
    if (sh->family_.empty()) sh->family_ = parsed.front().family;
    sh->faces_ += static_cast<int>(faces);
  }
  if (builder && sh->faces_ > 0) {
    ComPtr<IDWriteFontSet> set;
    hr = builder->CreateFontSet(&set);
    if (SUCCEEDED(hr)) hr = f5->CreateFontCollectionFromFontSet(set.Get(), &im.embedded);
    // Undoes what the loop recorded, so the shaper looks as if no file had been usable and the
    // step below picks a system family.
    if (FAILED(hr)) {
      sh->error_ = win::HrError("embedded fonts", hr);
      sh->family_.clear();
      sh->faces_ = 0;
      im.embedded.Reset();
    }
  }
  // im.family is the name used for shaping and gets a system family when needed; family_ stays
  // empty then, telling callers that no embedded face loaded.
  if (!sh->family_.empty()) {
    im.family = Widen(sh->family_);
  } else {
    im.family = SystemFamily(im.factory.Get());
  }
  return sh;
}

namespace {

// One trial layout with its line metrics. layout is null when DirectWrite could not create it.
struct Laid {
  ComPtr<IDWriteTextLayout> layout;
  UINT32 lines = 0;
  std::vector<DWRITE_LINE_METRICS> metrics;
};

}  // namespace

// Lays out the whole text first and returns that if it fits the line limit. Otherwise it searches
// for the longest beginning that still fits with "…" added. Each return goes through done, so the
// result is never null, though its native layout may be.
std::unique_ptr<TextLayout> Shaper::Lay(const TextParams& p) {
  Impl& im = *impl_;
  auto native = std::make_unique<TextLayout::Native>();
  native->shaper = &im;
  // Moves native into the result, so it can be called only once per Lay.
  auto done = [&](ComPtr<IDWriteTextLayout> l, bool cut) {
    native->layout = l;
    std::unique_ptr<TextLayout> tl(new TextLayout(std::move(native), impl_));
    // Without a layout the size and line counts stay 0.
    if (!l) return tl;
    DWRITE_TEXT_METRICS m{};
    l->GetMetrics(&m);
    UINT32 count = 0;
    // Called without a buffer just to learn the count. The call reports the buffer as too small,
    // which is expected and ignored.
    l->GetLineMetrics(nullptr, 0, &count);
    std::vector<DWRITE_LINE_METRICS> lines(count);
    if (count > 0) l->GetLineMetrics(lines.data(), count, &count);
    // Rounds up but forgives float noise: 20.0005 stays 20, while 20.01 becomes 21.
    auto up = [](float v) { return static_cast<int>(std::ceil(v - 1e-3f)); };
    // Trailing spaces count, as a label followed by another must keep its space.
    tl->size_ = {up(m.widthIncludingTrailingWhitespace), up(m.height)};
    // A cut text fills the width it was cut to, as Pango reports it.
    if (cut && p.width >= 0) tl->size_.x = std::max(tl->size_.x, p.width);
    tl->baseline_ = lines.empty() ? 0 : static_cast<int>(std::lround(lines[0].baseline));
    tl->lines_ = static_cast<int>(m.lineCount);
    tl->ellipsized_ = cut;
    DWRITE_OVERHANG_METRICS o{};
    // Overhangs are measured from the layout box and are negative where the ink stays inside it. A
    // box 100 wide with left -10 and right -30 has 60 pixels of ink.
    if (SUCCEEDED(l->GetOverhangMetrics(&o))) {
      tl->ink_width_ = std::max(0, up(l->GetMaxWidth() + o.left + o.right));
    } else {
      tl->ink_width_ = tl->size_.x;
    }
    return tl;
  };
  if (!im.factory) return done(nullptr, false);

  std::wstring family = p.family.empty() ? im.family : Widen(p.family);
  ComPtr<IDWriteTextFormat> format;
  // The embedded collection for its own family; any other family from the system.
  IDWriteFontCollection* collection =
      im.embedded && family == Widen(family_) ? im.embedded.Get() : nullptr;
  // DirectWrite rejects weights outside 1 to 999.
  const int weight = std::clamp(p.weight, 1, 999);
  // The floor on the size keeps a zero or negative sizePx from reaching DirectWrite.
  HRESULT hr = im.factory->CreateTextFormat(
      family.c_str(), collection, static_cast<DWRITE_FONT_WEIGHT>(weight), DWRITE_FONT_STYLE_NORMAL,
      DWRITE_FONT_STRETCH_NORMAL, std::max(p.sizePx, 0.01f), L"en-us", &format);
  if (FAILED(hr)) return done(nullptr, false);
  if (im.fallback) {
    ComPtr<IDWriteTextFormat1> format1;
    if (SUCCEEDED(format.As(&format1))) format1->SetFontFallback(im.fallback.Get());
  }
  const bool wrap = p.width >= 0;
  format->SetWordWrapping(wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
  // Unwrapped text is always leading: its box is kUnbounded wide, and centring or trailing in it
  // would move the text far away from the origin.
  format->SetTextAlignment(!wrap || p.align == TextAlign::kStart ? DWRITE_TEXT_ALIGNMENT_LEADING
                           : p.align == TextAlign::kMiddle       ? DWRITE_TEXT_ALIGNMENT_CENTER
                                                                 : DWRITE_TEXT_ALIGNMENT_TRAILING);
  // The cap of 4194304 is below 2^24, so the width converts to float exactly.
  const float width = wrap ? static_cast<float>(std::min(p.width, 1 << 22)) : kUnbounded;

  auto lay = [&](const std::wstring& text) {
    Laid out;
    if (FAILED(im.factory->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()),
                                            format.Get(), width, kUnbounded, &out.layout))) {
      return out;
    }
    // Set before the metrics are read, since tabular digits can change widths and with them the
    // line breaks.
    if (p.tabularFigures && im.tabular) {
      out.layout->SetTypography(im.tabular.Get(), {0, static_cast<UINT32>(text.size())});
    }
    out.layout->GetLineMetrics(nullptr, 0, &out.lines);
    out.metrics.resize(out.lines);
    if (out.lines > 0) out.layout->GetLineMetrics(out.metrics.data(), out.lines, &out.lines);
    return out;
  };

  const std::wstring text = Breaks(Widen(p.text));
  Laid full = lay(text);
  // A failed layout also leaves here and becomes an empty result.
  if (p.maxLines <= 0 || full.lines <= static_cast<UINT32>(p.maxLines) || !full.layout) {
    return done(full.layout, false);
  }
  // Keep what the first maxLines lines hold, then give up characters from the end until
  // the kept text and "…" fit in maxLines lines.
  size_t end = 0;
  // Line lengths are in UTF-16 units and include trailing spaces and breaks, so their sum is an
  // index into text. full.lines is greater than maxLines here, which keeps i in range.
  for (int i = 0; i < p.maxLines; ++i) end += full.metrics[i].length;
  auto cut = [&](size_t n) {
    // A low surrogate at n means the cut would split a pair, so the whole pair is dropped.
    if (n > 0 && n < text.size() && IS_LOW_SURROGATE(text[n])) --n;  // whole characters
    return TrimRight(text.substr(0, n)) + L"\u2026";
  };
  size_t lo = 0, hi = end;  // lo always fits (the ellipsis alone is taken as fitting)
  // Makes sure there is a layout to return even if no character fits beside the ellipsis.
  Laid best = lay(cut(0));
  while (lo < hi) {
    // Rounds up so that the loop ends: with lo 3 and hi 4, mid is 4, and either lo becomes 4 or hi
    // becomes 3. Rounding down would try 3 again forever.
    const size_t mid = (lo + hi + 1) / 2;
    Laid t = lay(cut(mid));
    if (t.layout && t.lines <= static_cast<UINT32>(p.maxLines)) {
      lo = mid;
      // Kept in step with lo, so the winning text needs no further layout after the loop.
      best = std::move(t);
    } else {
      hi = mid - 1;
    }
  }
  return done(best.layout, true);
}

int TextLayout::unknownGlyphs() const {
  if (!native_->layout || !native_->shaper) return 0;
  RunWalker w(*native_->shaper);
  // Draw passes each glyph run to the walker. Nothing is painted, so the null context and the
  // origin do not matter. The walk is repeated on each call.
  native_->layout->Draw(nullptr, &w, 0, 0);
  return w.unknown;
}

// Names come in the order the walk meets the fonts. Without a layout the list is empty.
std::vector<std::string> TextLayout::Fonts() const {
  if (!native_->layout || !native_->shaper) return {};
  RunWalker w(*native_->shaper);
  native_->layout->Draw(nullptr, &w, 0, 0);
  return w.fonts;
}

}  // namespace quorvex::toolkit
