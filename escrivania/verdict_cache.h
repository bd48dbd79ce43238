// The verdicts on the coded fields of the file being written, kept so that the codes a file
// repeats are judged once.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace escrivania {

// Whether a coded field's value passes its check (kValueChecks[check]: the validator, or the value
// accepted besides), with the value of the field its validator also reads.
bool judgeValue(std::uint8_t check, std::string_view value, std::string_view second);

// The bytes of word w (of eight bytes) that belong to a value of n bytes.
constexpr std::uint64_t valueWordMask(std::size_t n, std::size_t w) {
  const std::size_t bytes = n > 8 * w ? std::min<std::size_t>(n - 8 * w, 8) : 0;
  if (bytes == 8) return ~std::uint64_t{0};
  const std::uint64_t low = (std::uint64_t{1} << (8 * bytes)) - 1;
  return std::endian::native == std::endian::little ? low : ~(~std::uint64_t{0} >> (8 * bytes));
}
// The mask of the first word by the value's length, up to 8.
inline constexpr auto kFirstWordMasks = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t n = 0; n < masks.size(); ++n) masks[n] = valueWordMask(n, 0);
  return masks;
}();

// The verdicts on coded fields already given in this file: files repeat the same codes over and
// over. A value of up to 24 bytes is its own key, read as three words from the line it lies in
// (which has room after it); two values of one slot share it, the later replacing the earlier.
class VerdictCache {
 public:
  // The value lies in a buffer with kReadable bytes after its start.
  static constexpr std::size_t kReadable = 24;

  [[gnu::always_inline]] bool judge(std::uint8_t check, std::string_view value, std::string_view second) {
    const std::size_t n = value.size();
    if (n <= 8 && second.empty()) {  // most codes: one word
      std::uint64_t word;
      std::memcpy(&word, value.data(), 8);
      word &= kFirstWordMasks[n];
      const std::uint32_t tag = tagOf(check, n);
      Entry& e = entries_[slot((word ^ tag) * 0x9E3779B97F4A7C15u)];
      if (e.key.tag == tag && e.key.words[0] == word) return e.valid;
      return remember(e, Key{{word, 0, 0}, tag}, check, value, second);
    }
    if (n > kReadable || !second.empty()) return judgeValue(check, value, second);
    Key key{{}, tagOf(check, n)};
    std::memcpy(key.words.data(), value.data(), kReadable);
    for (std::size_t w = 0; w < key.words.size(); ++w) key.words[w] &= valueWordMask(n, w);
    Entry& e = entries_[slot(((key.words[0] ^ key.tag) * 0x9E3779B97F4A7C15u) ^ (key.words[1] * 0xC2B2AE3D27D4EB4Fu) ^
                             (key.words[2] * 0x165667B19E3779F9u))];
    if (e.key.tag == key.tag && e.key.words == key.words) return e.valid;
    return remember(e, key, check, value, second);
  }
  void clear() { entries_.fill(Entry{}); }

 private:
  static constexpr std::size_t kEntryBits = 12;
  struct Key {
    std::array<std::uint64_t, 3> words;
    std::uint32_t tag;  // the validator, the value's length, and that the entry is in use
  };
  struct Entry {
    Key key{};
    bool valid = false;
  };
  static std::uint32_t tagOf(std::uint8_t check, std::size_t n) {
    return check | static_cast<std::uint32_t>(n) << 8 | std::uint32_t{1} << 16;
  }
  static std::size_t slot(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - kEntryBits)); }
  static bool remember(Entry& e, const Key& key, std::uint8_t check, std::string_view value, std::string_view second) {
    const bool valid = judgeValue(check, value, second);
    e = {key, valid};
    return valid;
  }
  std::array<Entry, std::size_t{1} << kEntryBits> entries_{};
};

}  // namespace escrivania
