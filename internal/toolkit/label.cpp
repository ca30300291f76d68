#include <string>
#include <utility>

#include "internal/toolkit/text.h"
#include "internal/toolkit/utf8.h"

namespace quorvex::toolkit {

Shaper::~Shaper() {
  // Cached layouts keep the fonts alive; layouts still held elsewhere keep them until then.
  cache_.clear();
}

std::shared_ptr<const TextLayout> Shaper::Shape(const TextParams& params) {
  // Shapers complain about ill-formed text and draw boxes for it.
  std::string cleaned;
  TextParams p = params;
  if (!IsCleanUtf8(p.text)) {
    cleaned = CleanUtf8(p.text);
    p.text = cleaned;
  }
  std::string key;
  key.reserve(p.text.size() + p.family.size() + 32);
  key.append(p.text).push_back('\0');
  key.append(p.family).push_back('\0');
  key += std::to_string(p.sizePx) + '/' + std::to_string(p.weight) + '/' + std::to_string(p.width) +
         '/' + std::to_string(p.maxLines) + '/' + std::to_string(static_cast<int>(p.align)) + '/' +
         (p.tabularFigures ? "t" : "p");
  ++clock_;
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.used = clock_;
    return it->second.layout;
  }
  std::unique_ptr<TextLayout> tl = Lay(p);
  tl->text_ = std::string(p.text);
  tl->weight_ = p.weight;
  std::shared_ptr<const TextLayout> layout(std::move(tl));
  if (cache_.size() >= kCacheCap) {
    // Forget the older half: long-lived labels are used every frame and stay.
    const uint64_t cutoff = clock_ - kCacheCap / 2;
    std::erase_if(cache_, [cutoff](const auto& kv) { return kv.second.used < cutoff; });
  }
  cache_.emplace(std::move(key), Entry{layout, clock_});
  return layout;
}

Dimensions Label::Layout(Context& ctx) const {
  if (!shaper) return {ctx.constraints.min, 0};
  const Constraints cs = ctx.constraints;
  TextParams p;
  p.text = text;
  p.family = family;
  p.sizePx = ctx.SpF(sizeSp);
  p.weight = weight;
  p.width = cs.max.x;
  p.maxLines = maxLines;
  p.tabularFigures = tabularFigures;
  auto layout = shaper->Shape(p);
  Point sz = cs.Constrain(layout->size());
  PointF origin{0, 0};
  constexpr int kAlignWithin = 1 << 16;  // beyond it shifting back would lose precision
  if (align != TextAlign::kStart && !layout->ellipsized()) {
    // Align within the label's own width; the lines break the same since they fit in it.
    p.width = sz.x;
    p.align = align;
    layout = shaper->Shape(p);
  } else if (align != TextAlign::kStart && p.width >= sz.x && p.width <= kAlignWithin) {
    // A cut text is shaped again at the same width, so it breaks and cuts exactly as
    // measured, aligned within that width; then it is moved back into the label's own.
    p.align = align;
    layout = shaper->Shape(p);
    const float spare = static_cast<float>(p.width - sz.x);
    origin.x = align == TextAlign::kMiddle ? -spare / 2 : -spare;
  }
  if (ctx.ops) ctx.ops->Text(layout, origin, color);
  return {sz, sz.y - layout->baseline()};
}

}  // namespace quorvex::toolkit
