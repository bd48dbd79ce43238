// A formed line's values read as machine words, for comparing a value with the same field of
// another line: a short value reads the line's bytes before it (a value never starts a line:
// "|REC|" comes first).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "record_line.h"

namespace escrivania {

// A value of up to kLongest bytes as two words and its length: two such values are equal when
// their forms are. A longer value has no form (its words are zero).
struct ShortValue {
  static constexpr std::size_t kLongest = 16;
  std::uint64_t a = 0, b = 0;
  std::size_t size = 0;
  bool operator==(const ShortValue&) const = default;
};

inline ShortValue shortValue(std::string_view v) {
  ShortValue s{0, 0, v.size()};
  const char* p = v.data();
  const std::size_t n = v.size();
  if (n > ShortValue::kLongest) return s;
  if (n >= 8) {
    // The first eight bytes and the last eight, which overlap below sixteen.
    std::memcpy(&s.a, p, 8);
    std::memcpy(&s.b, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    s.a = first | std::uint64_t{last} << 32;
  } else if (n > 0) {
    const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    s.a = byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  }
  return s;
}

// Masks that keep the top n bytes of a word, by n up to 8.
inline constexpr auto kTopBytes = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 1; n < masks.size(); ++n) masks[n] = ~std::uint64_t{0} << (64 - 8 * n);
  return masks;
}();

// The form of a field's value (empty past the line's fields) for comparing it with the same field
// of another line: a value of up to eight bytes as those bytes, read as one word ending where the
// value ends (the line's bytes before it are there to read) with the bytes before the value masked
// off; a longer one as shortValue gives it.
inline ShortValue fieldForm(const Line& line, std::size_t field) {
  if (field >= line.fieldCount) return {};
  const std::size_t start = line.starts[field], end = line.starts[field + 1] - 1, n = end - start;
  if (n > 8) return shortValue({line.text + start, n});
  std::uint64_t a = 0;
  if (std::endian::native == std::endian::little && end >= 8) {
    std::memcpy(&a, line.text + end - 8, 8);
    a &= kTopBytes[n];
  } else if (n > 0) {
    std::memcpy(&a, line.text + start, n);
    if (std::endian::native == std::endian::little) a <<= 64 - 8 * n;
  }
  return {a, 0, n};
}

}  // namespace escrivania
