// A rectangle of screen cells copied out on construction and copied back by restore(); the buffer is freed
// by the destructor, however the routine that owns it ends.
#pragma once
#include "console/alloc.h"
#include "console/types.h"

namespace con {

class SavedRect {
 public:
  // Allocates (right-left+1)*(bottom-top+1) cells, or `cells` when that is given and larger, and copies the
  // rectangle into it.
  SavedRect(int left, int top, int right, int bottom, int cells = 0);
  SavedRect(const SavedRect&) = delete;
  SavedRect& operator=(const SavedRect&) = delete;
  bool ok() const { return buf_ != nullptr; }  // false when the buffer could not be allocated
  void restore();                              // copies the cells back; nothing when !ok()
  void* data() const { return buf_.get(); }

 private:
  int left_, top_, right_, bottom_;
  owned<unsigned char> buf_;
};

}  // namespace con
