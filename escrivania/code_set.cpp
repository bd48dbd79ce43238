#include "code_set.h"

#include <algorithm>
#include <bit>
#include <new>

namespace escrivania {

namespace {
constexpr std::uint64_t kFree = 0;
// A slot keeps the hash's high 32 bits, which also choose where the code is placed: the index grows
// without hashing its codes again.
std::uint64_t slotOf(std::uint64_t hash, CodeSet::Ref r) { return (hash >> 32 << 32) | (std::uint64_t{r} + 1); }
}  // namespace

CodeSet::Ref CodeSet::find(std::string_view key, std::uint64_t hash) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash >> 32) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == kFree) return kNone;
    if ((slot >> 32) != (hash >> 32)) continue;
    const auto r = static_cast<Ref>((slot & 0xFFFFFFFFu) - 1);
    if (this->key(r) == key) return r;
  }
}

void CodeSet::place(std::uint64_t slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(slot >> 32) & mask;
  while (slots_[i] != kFree) i = (i + 1) & mask;
  slots_[i] = slot;
}

std::pair<CodeSet::Ref, bool> CodeSet::insert(std::string_view key, std::string_view written) {
  const std::uint64_t hash = hashText(key).a;
  if (const Ref found = find(key, hash); found != kNone) return {found, false};
  if (written == key) written = {};
  const Entry fresh{0, 0, static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(written.size()), 0, false};
  const std::size_t at = buffer_.size();
  if (at + wordsOf(fresh) >= kNone) return {kNone, false};  // past what a place can name: not kept
  buffer_.resize(at + wordsOf(fresh), 0);
  const auto r = static_cast<Ref>(at);
  new (&buffer_[at]) Entry(fresh);
  auto* text = reinterpret_cast<char*>(&buffer_[at + kEntryWords]);
  std::memcpy(text, key.data(), key.size());
  if (!written.empty()) std::memcpy(text + key.size(), written.data(), written.size());
  ++count_;
  if (2 * count_ > slots_.size()) {
    // Grown to keep it at most half full.
    std::vector<std::uint64_t> old(std::bit_ceil(std::max<std::size_t>(64, 4 * count_)), kFree);
    old.swap(slots_);
    for (const std::uint64_t slot : old)
      if (slot != kFree) place(slot);
  }
  place(slotOf(hash, r));
  return {r, true};
}

}  // namespace escrivania
