// The Pango layout behind a TextLayout. Private to the Linux backend.
#pragma once

#include "internal/toolkit/text.h"

typedef struct _PangoLayout PangoLayout;

namespace quorvex::toolkit {

struct TextLayout::Native {
  PangoLayout* layout = nullptr;  // owned
  Native() = default;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native();
};

}  // namespace quorvex::toolkit
