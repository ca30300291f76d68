// Temporary definitions so callers link while the real ones are written.
#include "internal/toolkit/headless.h"
#include "internal/toolkit/image.h"
#include "internal/toolkit/input.h"
#include "internal/toolkit/render_cairo.h"
#include "internal/toolkit/text.h"
#include "internal/toolkit/widgets.h"
#include "internal/toolkit/window.h"

namespace quorvex::toolkit {

// Runs the content in the caller's own context, so the result has exactly the content's size and
// baseline, with nothing added to the ops here.
Dimensions Clickable::Layout(Context& ctx, const Widget& content) {
  return content(ctx);
}
void Clickable::Update(Context&) {}
// Goes through the click member rather than calling content directly, so a toggle measures the
// same as a Clickable around that content.
Dimensions Toggle::Layout(Context& ctx, const Widget& content) {
  return click.Layout(ctx, content);
}
// The item callback is not called. The list takes the smallest size its constraints allow, with
// baseline 0.
Dimensions List::Layout(Context& ctx, int, const std::function<Dimensions(Context&, int)>&) {
  return {ctx.constraints.min, 0};
}

bool Input::Pointer(const PointerEvent&) {
  return false;
}
bool Input::Key(const KeyEvent&) {
  return false;
}
bool Input::EndFrame(const Ops&) {
  return false;
}
int Input::TakeClicks(const void*) {
  return 0;
}
float Input::TakeScroll(const void*) {
  return 0;
}

TextLayout::~TextLayout() = default;
Shaper::Shaper() = default;
Shaper::~Shaper() = default;
struct Shaper::Impl {};
// The constructor is private, so std::make_shared could not reach it; a member function can call
// new directly.
std::shared_ptr<Shaper> Shaper::New(std::span<const std::span<const unsigned char>>) {
  return std::shared_ptr<Shaper>(new Shaper());
}
// Null for any params, so a caller must test the pointer before using it.
std::shared_ptr<const TextLayout> Shaper::Shape(const TextParams&) {
  return nullptr;
}
Dimensions Label::Layout(Context& ctx) const {
  return {ctx.constraints.min, 0};
}

ImageData::~ImageData() = default;
// Pairs an empty Image with an Error; callers have to look at the error before the value.
Result<Image> Image::DecodePNG(std::span<const unsigned char>) {
  return {{}, Error("stub")};
}
Image Image::FromRGBA(int, int, std::span<const uint8_t>, int) {
  return {};
}
void Image::Draw(Ops&, RectF, uint8_t) const {}

void Fill(Context&, Color) {}
void FillRect(Ops&, Rect, Color) {}
Dimensions Border::Layout(Context& ctx, const Widget& content) const {
  return content(ctx);
}
void StrokeInside(Ops&, Point, float, float, Color) {}
Dimensions Spinner::Layout(Context& ctx) const {
  return {ctx.constraints.min, 0};
}
void BlockPointer(Context&, Point) {}

void Render(cairo_t*, const Ops&, Color) {}
Surface::Surface(int, int) {}
Surface::Surface(unsigned char*, int, int, int) {}
Surface::~Surface() = default;
Surface::Surface(Surface&&) noexcept {}
Surface& Surface::operator=(Surface&&) noexcept {
  return *this;
}
int Surface::width() const {
  return 0;
}
int Surface::height() const {
  return 0;
}
Color Surface::Pixel(int, int) const {
  return {};
}
Error Surface::WritePNG(const std::string&) const {
  return Error("stub");
}
Surface RenderImage(const Ops&, int, int, Color) {
  return {};
}

// Gives a null window together with the error, so the pointer must not be used unless the error
// was checked.
Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowOptions&) {
  return {nullptr, Error("stub")};
}

HeadlessWindow::HeadlessWindow(int w, int h, float s, Color bg)
    : width_(w), height_(h), px_per_dp_(s), px_per_sp_(s), background_(bg) {}
// Converts dp to pixels, then delegates. The int casts drop the fraction: 101 dp at scale 1.5 is
// 151.5, which becomes 151 pixels.
HeadlessWindow::HeadlessWindow(const WindowOptions& o, float s)
    : HeadlessWindow(int(o.widthDp * s), int(o.heightDp * s), s, o.background) {}
void HeadlessWindow::Resize(int w, int h) {
  width_ = w;
  height_ = h;
}
// Sets the dp and sp scales apart from each other, where the constructors give both the same
// value. The pixel size stays as it is.
void HeadlessWindow::SetScale(float d, float s) {
  px_per_dp_ = d;
  px_per_sp_ = s;
}
void HeadlessWindow::Pointer(const PointerEvent&) {}
void HeadlessWindow::Key(const KeyEvent&) {}
void HeadlessWindow::Move(PointF) {}
void HeadlessWindow::Click(PointF) {}
void HeadlessWindow::Frame(const FrameFn&) {}
int HeadlessWindow::frames() const {
  return 0;
}
void HeadlessWindow::Invalidate() {}
void HeadlessWindow::Close() {}
void HeadlessWindow::Destroy(Error) {}
void HeadlessWindow::Post(const PointerEvent&) {}
void HeadlessWindow::Post(const KeyEvent&) {}
// Returns a default Error at once, without calling the frame function.
Error HeadlessWindow::Run(const FrameFn&) {
  return {};
}
// Answers false immediately, whatever the count and timeout.
bool HeadlessWindow::WaitFrames(int, std::chrono::milliseconds) {
  return false;
}

}  // namespace quorvex::toolkit
