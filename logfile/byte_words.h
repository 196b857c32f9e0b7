// Tests on eight bytes at once, for the scans that run over every line of every file: which bytes of a
// word are zero, equal to a given byte or no ASCII digit. Each test is exact for every byte (no carry
// crosses from one byte into the next), so a mask names precisely the bytes that pass.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace logfile::words {

inline constexpr std::uint64_t repeat(unsigned char b) {
  return 0x0101010101010101ull * b;
}

// Eight bytes from p, in memory order as the machine loads them.
inline std::uint64_t load(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of every byte of w below b (b at most 0x80), and no other bit.
inline constexpr std::uint64_t bytes_below(std::uint64_t w, unsigned char b) {
  return ~(((w & repeat(0x7F)) + repeat(static_cast<unsigned char>(0x80 - b))) | w) & repeat(0x80);
}

// The high bit of every byte of w that is zero.
inline constexpr std::uint64_t zero_bytes(std::uint64_t w) {
  return bytes_below(w, 1);
}

// The high bit of every byte of w that equals b.
inline constexpr std::uint64_t bytes_equal(std::uint64_t w, unsigned char b) {
  return zero_bytes(w ^ repeat(b));
}

// The high bit of every byte of w that is not an ASCII digit.
inline constexpr std::uint64_t non_digits(std::uint64_t w) {
  constexpr std::uint64_t high = repeat(0x80);
  const std::uint64_t x = w | high;  // each byte at least 0x80, so no subtraction borrows from the next
  return (~(x - repeat('0')) | (x - repeat('9' + 1)) | w) & high;
}

// The place in memory (0 to 7) of the first byte a mask from the tests above names; mask not zero.
inline int first_byte(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(mask) / 8;
  else
    return std::countl_zero(mask) / 8;
}

}  // namespace logfile::words
