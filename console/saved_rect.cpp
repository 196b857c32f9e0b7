#include "console/saved_rect.h"

#include <algorithm>

#include "console/conio.h"

namespace con {

SavedRect::SavedRect(int left, int top, int right, int bottom, int cells)
    : left_(left), top_(top), right_(right), bottom_(bottom) {
  int w = right - left + 1, h = bottom - top + 1;
  int n = std::max(cells, (w > 0 && h > 0) ? w * h : 0);
  buf_ = zalloc_owned<unsigned char>(static_cast<std::size_t>(std::max(n, 1)) * 2);
  if (buf_) gettext(left_, top_, right_, bottom_, buf_.get());
}

void SavedRect::restore() {
  if (buf_) puttext(left_, top_, right_, bottom_, buf_.get());
}

}  // namespace con
