#include <string>
#include <utility>

#include "internal/toolkit/text.h"

namespace quorvex::toolkit {

Shaper::~Shaper() {
  // Cached layouts keep the fonts alive; layouts still held elsewhere keep them until then.
  cache_.clear();
}

std::shared_ptr<const TextLayout> Shaper::Shape(const TextParams& p) {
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
  auto layout = shaper->Shape(p);
  Point sz = cs.Constrain(layout->size());
  if (align != TextAlign::kStart && !layout->ellipsized()) {
    // Align within the label's own width; the lines break the same since they fit in it.
    p.width = sz.x;
    p.align = align;
    layout = shaper->Shape(p);
  }
  if (ctx.ops) ctx.ops->Text(layout, {0, 0}, color);
  return {sz, sz.y - layout->baseline()};
}

}  // namespace quorvex::toolkit
