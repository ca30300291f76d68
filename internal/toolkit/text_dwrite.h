// The DirectWrite text layout behind a TextLayout. Private to the Windows backend.
#pragma once

#include <dwrite.h>

#include "internal/toolkit/text.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit {

struct TextLayout::Native {
  win::ComPtr<IDWriteTextLayout> layout;
  const Shaper::Impl* shaper = nullptr;  // kept alive by the layout's owner
};

}  // namespace quorvex::toolkit
