#include "internal/ui/images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "internal/agents/agents.h"
#include "internal/ui/theme.h"
#include "internal/ui/ui_testutil.h"
#include "internal/ui/window.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using testing::Canvas;
using Kind = tk::Ops::Kind;

tk::Image solid(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 200);
  return tk::Image::FromRGBA(w, h, px, w * 4);
}

TEST(DrawPNG, FitsTheImageIntoTheSquareAndCentresIt) {
  struct Case {
    int w, h;
    float sizeDp, scale;
    tk::RectF want;
  };
  const Case cases[] = {
      {126, 126, 42, 1, {{0, 0}, {42, 42}}},           // a third: fills the square exactly
      {48, 24, 48, 1, {{0, 12}, {48, 36}}},            // equal bands above and below
      {24, 48, 42, 1.5, {{15.75f, 0}, {47.25f, 63}}},  // 63 px square, bands left and right
  };
  for (const Case& c : cases) {
    Canvas cv(c.scale);
    tk::Dimensions d = drawPNG(solid(c.w, c.h), c.sizeDp, cv.ctx);
    const float s = float(cv.ctx.Dp(c.sizeDp));
    EXPECT_EQ(d.size, (tk::Point{int(s), int(s)}));
    auto clips = cv.Of(Kind::kPushClipRect);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].rect, (tk::RectF{{0, 0}, {s, s}}));
    auto images = cv.Of(Kind::kImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FLOAT_EQ(images[0].rect.min.x, c.want.min.x);
    EXPECT_FLOAT_EQ(images[0].rect.min.y, c.want.min.y);
    EXPECT_FLOAT_EQ(images[0].rect.max.x, c.want.max.x);
    EXPECT_FLOAT_EQ(images[0].rect.max.y, c.want.max.y);
    EXPECT_EQ(cv.Of(Kind::kPopClip).size(), 1u);
  }
}

TEST(DrawPNG, AnEmptyImageKeepsItsSquareAndPaintsNothing) {
  Canvas cv(1);
  EXPECT_EQ(drawPNG(tk::Image(), 42, cv.ctx).size, (tk::Point{42, 42}));
  EXPECT_TRUE(cv.Of(Kind::kImage).empty());
  Canvas tiny(1);
  EXPECT_EQ(drawPNG(tk::Image(), 0.2f, tiny.ctx).size, (tk::Point{1, 1}));
}

TEST(DecodePNG, DamagedBytesGiveTheEmptyImage) {
  assets::Blob logo = assets::Image("logo.png");
  ASSERT_NE(logo.data, nullptr);
  std::vector<unsigned char> truncated(logo.data, logo.data + logo.size / 2);
  std::vector<unsigned char> garbage(300, 0x5A);
  EXPECT_TRUE(decodePNG(truncated).empty());
  EXPECT_TRUE(decodePNG(garbage).empty());
  EXPECT_TRUE(decodePNG({}).empty());
  tk::Image ok = decodePNG({logo.data, logo.size});
  EXPECT_EQ(ok.width(), 126);
  EXPECT_EQ(ok.height(), 126);
}

TEST(LoadImages, DecodesEveryImageAtItsSize) {
  loadImages();
  loadImages();
  const std::pair<const tk::Image*, int> want[] = {
      {&logoImage, 126},    {&cursorIcon, 256},  {&claudeIcon, 256}, {&vscodeIcon, 256},
      {&codexIcon, 256},    {&downloadIcon, 48}, {&checkedBox, 60},  {&successTile, 45},
      {&installedTick, 39}, {&queuedRing, 39},
  };
  for (auto [img, px] : want) {
    EXPECT_EQ(img->width(), px);
    EXPECT_EQ(img->height(), px);
  }
}

TEST(AgentIcon, RoundsSmallIconsByEightDpAndLargeOnesByTwelve) {
  const Theme th;
  struct Case {
    const char* id;
    float sizeDp, scale, wantRadius;
  };
  for (const Case& c :
       {Case{"cursor", 24, 1, 8}, Case{"claude", 56, 1, 12}, Case{"vscode", 40, 1, 12},
        Case{"codex", 24, 1.5, 12}, Case{"codex", 56, 1.5, 18}}) {
    Canvas cv(c.scale);
    const int s = cv.ctx.Dp(c.sizeDp);
    EXPECT_EQ(agentIcon(th, c.id, c.sizeDp, cv.ctx).size, (tk::Point{s, s})) << c.id;
    auto rounded = cv.Of(Kind::kPushClipRRect);
    ASSERT_EQ(rounded.size(), 1u) << c.id;
    EXPECT_EQ(rounded[0].rect, (tk::RectF{{0, 0}, {float(s), float(s)}}));
    EXPECT_EQ(rounded[0].radii.tl, c.wantRadius) << c.id << " " << c.sizeDp;
    EXPECT_EQ(cv.Of(Kind::kImage).size(), 1u);
  }
}

TEST(AgentIcon, AnUnknownIDKeepsItsPlaceAndDrawsNothing) {
  const Theme th;
  for (const char* id : {"", "Cursor", "cursor ", "Windsurf", "logo"}) {
    EXPECT_EQ(iconFor(id), nullptr) << id;
    for (float size : {24.0f, 56.0f}) {
      Canvas cv(1);
      EXPECT_EQ(agentIcon(th, id, size, cv.ctx).size, (tk::Point{int(size), int(size)}));
      EXPECT_TRUE(cv.ops.ops().empty());
    }
  }
  EXPECT_EQ(iconFor("cursor"), &cursorIcon);
  EXPECT_EQ(iconFor("codex"), &codexIcon);
}

// Every app of the catalogue has its own tile: 256 px, its corners cut away (transparent
// round the 56 px radius), the tile itself opaque up to its edges.
TEST(AgentIcon, EveryCatalogueAppHasItsOwnTile) {
  loadImages();
  const std::vector<std::string> ids = agents::IDs();
  ASSERT_GE(ids.size(), 15u);
  using Px = std::pair<int, int>;
  const Px cutAway[] = {{2, 2}, {253, 2}, {2, 253}, {253, 253}};
  const Px onTile[] = {{0, 128}, {255, 128}, {128, 0}, {128, 255}, {128, 128}};
  std::set<std::vector<uint32_t>> drawings;
  for (const std::string& id : ids) {
    const tk::Image* img = iconFor(id);
    ASSERT_NE(img, nullptr) << id;
    ASSERT_EQ(img->width(), 256) << id;
    ASSERT_EQ(img->height(), 256) << id;
    const uint32_t* px = img->data()->pixels();
    auto alpha = [&](Px p) { return px[size_t(p.second) * 256 + size_t(p.first)] >> 24; };
    for (Px p : cutAway) EXPECT_EQ(alpha(p), 0u) << id << " at " << p.first << "," << p.second;
    for (Px p : onTile) EXPECT_EQ(alpha(p), 255u) << id << " at " << p.first << "," << p.second;
    EXPECT_TRUE(drawings.emplace(px, px + 256 * 256).second) << id << " looks like another app";
  }
}

// A damaged logo leaves its 42 dp place in the header empty; the texts stay where they were.
TEST(LogoMark, ADamagedLogoKeepsTheHeaderLayout) {
  const Theme th = newTheme();
  auto headerTexts = [&] {
    Canvas cv(1, {{696, 0}, {696, 600}});
    tk::Dimensions d = header(th, cv.ctx);
    std::vector<tk::RectF> at;
    for (auto& p : cv.Drawn(Kind::kText)) at.push_back(p.FrameRect());
    return std::tuple{d, at, cv.Drawn(Kind::kImage).size()};
  };
  loadImages();
  auto [d0, texts0, images0] = headerTexts();
  EXPECT_EQ(images0, 1u);
  const tk::Image kept = logoImage;
  assets::Blob logo = assets::Image("logo.png");
  logoImage = decodePNG(std::vector<unsigned char>(logo.data, logo.data + 100));
  auto [d1, texts1, images1] = headerTexts();
  logoImage = kept;
  EXPECT_EQ(images1, 0u);
  EXPECT_EQ(d1, d0);
  ASSERT_EQ(texts1.size(), 2u);
  EXPECT_EQ(texts1, texts0);
  EXPECT_GE(texts1[0].min.x, 42 + 14);
}

}  // namespace
}  // namespace quorvex::ui
