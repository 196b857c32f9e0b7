// Small integer types shared by every layer: the program works in 8-bit screen positions and 16-bit statuses.
#pragma once
#include <cstdint>

namespace con {
using u8 = std::uint8_t;
using i16 = std::int16_t;
using u16 = std::uint16_t;
}  // namespace con
