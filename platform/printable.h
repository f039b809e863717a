// platform/printable.h: the length of a run of printable ASCII, taken eight bytes
// at a time; the screen model and the echo of input lines both scan with it.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace calc::platform {

/// How many of the first `size` bytes of data are printable ASCII (0x20 to 0x7E),
/// up to the first that is not. Inline: it runs for every byte written, read and echoed.
inline std::size_t printable_run(const char* data, std::size_t size) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte from 0x80 shows in its top bit, one below 0x20
    // borrows into it when 0x20 is taken away, 0x7F carries into it when 1 is
    // added. A borrow or carry runs only upwards from a byte that is flagged itself,
    // so the lowest flag is the first byte that is not printable.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    const auto flags_of = [](std::uint64_t w) { return (w | (w - 0x20 * ones) | (w + ones)) & tops; };
    const auto first_flag = [](std::uint64_t flags) {
      return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
    };
    if (size >= 8) {
      for (; n + 8 <= size; n += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + n, sizeof w);
        if (const std::uint64_t flags = flags_of(w); flags != 0) return n + first_flag(flags);
      }
      if (n == size) return n;
      // The last bytes: the data's last eight, shifted down past those tested
      // already; the NUL bytes shifted in stop the run where the data ends.
      std::uint64_t w;
      std::memcpy(&w, data + size - 8, sizeof w);
      return n + first_flag(flags_of(w >> (8 * (8 - (size - n)))));
    }
  }
  while (n < size && static_cast<unsigned char>(data[n] - 0x20) < 0x5F) ++n;
  return n;
}

/// Of bytes that are all printable ASCII, CR or LF, what the cursor's column comes
/// from: the count of those after the last CR that are not LFs, and whether there
/// was a CR (else the count goes on from where the cursor stood).
struct PlainTail {
  std::size_t filled = 0;
  bool after_cr = false;
  bool operator==(const PlainTail&) const = default;
};

/// The tail of such bytes, counted back from the end.
inline PlainTail plain_tail(const char* data, std::size_t size) {
  PlainTail tail;
  while (size > 0) {
    const char c = data[--size];
    if (c == '\r') {
      tail.after_cr = true;
      break;
    }
    if (c != '\n') ++tail.filled;
  }
  return tail;
}

}  // namespace calc::platform
