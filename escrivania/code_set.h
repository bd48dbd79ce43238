// The codes of one table of block 0 (participants, units, items...) as a file declares them, and a
// fast hash of short texts that the rules between records share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace escrivania {

// Two independent 64-bit hashes of a text, eight bytes at a time. Texts that differ give different
// pairs but with a chance of about 2^-128.
struct TextHash {
  std::uint64_t a, b;
};
inline std::uint64_t finishHash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdu;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53u;
  x ^= x >> 33;
  return x;
}
inline TextHash hashText(std::string_view v, TextHash seed = {0x243F6A8885A308D3u, 0x13198A2E03707344u}) {
  std::uint64_t a = seed.a ^ (v.size() * 0x9E3779B97F4A7C15u), b = seed.b + v.size();
  const char* p = v.data();
  std::size_t n = v.size();
  const auto take = [&](std::uint64_t w) {
    a = (a ^ w) * 0x9E3779B97F4A7C15u;
    a ^= a >> 29;
    b = (b + w) * 0xD6E8FEB86659FD93u;
    b = (b << 23) | (b >> 41);
  };
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    take(w);
  }
  if (n > 0) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    take(w);
  }
  return {finishHash(a), finishHash(b ^ a)};
}

// The codes of one table, in the order they were declared, each with the line that declared it,
// whether a record referred to it, the parts of the table it belongs to and the records under it
// that exempt it from being unused. Each code lives once, in one buffer beside its marks (24 bytes
// and its text); an index of 8-byte slots, at most half full, finds it: about 50 bytes a code.
class CodeSet {
 public:
  struct Entry {
    std::uint64_t line;
    std::uint32_t parts;
    std::uint32_t keyLength;
    std::uint32_t writtenLength;  // the text as the line wrote it, when not the key itself
    std::uint8_t children;
    bool used;
  };
  // An entry's place in the buffer: it stays the entry's as codes are added.
  using Ref = std::uint32_t;
  static constexpr Ref kNone = UINT32_MAX;

  // The entry of `key`, added (with `written` as the text to show, when it differs) when new; and
  // whether it was added.
  std::pair<Ref, bool> insert(std::string_view key, std::string_view written);
  Ref find(std::string_view key) const { return find(key, hashText(key).a); }
  // Asks the processor to bring the index slot of `key` near: a table of many codes is found in
  // memory rather than in the caches, and the line's forming is time enough to fetch it.
  void prefetch(std::string_view key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[(hashText(key).a >> 32) & (slots_.size() - 1)]);
  }

  Entry& entry(Ref r) { return *std::launder(reinterpret_cast<Entry*>(&buffer_[r])); }
  const Entry& entry(Ref r) const { return *std::launder(reinterpret_cast<const Entry*>(&buffer_[r])); }
  std::string_view key(Ref r) const {
    return {reinterpret_cast<const char*>(&buffer_[r + kEntryWords]), entry(r).keyLength};
  }
  // The code as its line wrote it.
  std::string_view written(Ref r) const {
    const Entry& e = entry(r);
    if (e.writtenLength == 0) return key(r);
    return {reinterpret_cast<const char*>(&buffer_[r + kEntryWords]) + e.keyLength, e.writtenLength};
  }
  // Calls f(ref) for every code, in the order they were declared.
  template <typename F>
  void forEach(F&& f) const {
    for (std::size_t r = 0; r < buffer_.size(); r += wordsOf(entry(static_cast<Ref>(r)))) f(static_cast<Ref>(r));
  }
  std::size_t size() const { return count_; }
  // The bytes the codes take: buffer and index.
  std::size_t bytes() const { return buffer_.capacity() * 8 + slots_.capacity() * 8; }

 private:
  static constexpr std::size_t kEntryWords = sizeof(Entry) / 8;
  static_assert(sizeof(Entry) % 8 == 0);
  static std::size_t wordsOf(const Entry& e) { return kEntryWords + (e.keyLength + e.writtenLength + 7) / 8; }
  Ref find(std::string_view key, std::uint64_t hash) const;
  // Puts a slot (see slotOf) in the index, which has room for it.
  void place(std::uint64_t slot);

  std::vector<std::uint64_t> buffer_;  // each entry, then its key and written text, to a whole word
  std::vector<std::uint64_t> slots_;   // the hash's high 32 bits (where it goes), the entry's place + 1; 0: free
  std::size_t count_ = 0;
};

}  // namespace escrivania
