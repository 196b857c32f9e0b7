// The push-back key queue through which handlers steer the menus: last in, first out.
#include "myio1/keyqueue.h"

#include "console/keyboard.h"

namespace myio1 {

std::array<u16, 10> keybuf{};

i16 myungetch(u16 key) {
  for (std::size_t i = keybuf.size() - 1; i > 0; --i) keybuf[i] = keybuf[i - 1];  // slot 9's key is lost
  keybuf[0] = key;
  return 0;
}

u16 mybioskey() {
  if (keybuf[0] == 0) return static_cast<u16>(con::bioskey(0));
  u16 key = keybuf[0];
  // Move the rest forward before emptying the last slot, so that a full queue loses nothing.
  for (std::size_t i = 0; i + 1 < keybuf.size(); ++i) keybuf[i] = keybuf[i + 1];
  keybuf[keybuf.size() - 1] = 0;
  return key;
}

}  // namespace myio1
