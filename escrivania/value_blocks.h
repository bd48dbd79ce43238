// Values copied and judged 16 bytes at a time: the SSE2 classes of a block's bytes, values read
// through the aligned blocks that hold them, the one-pass line and the one-block copy of a field.
// Included only where values are copied (fields.cpp, record_line.cpp and the test of this code):
// the feature macros below decide how.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define ESC_SSE2 1
#endif

#include "fields.h"

namespace escrivania {

// Bit i of each mask tells about byte i of a block of 16.
struct Chunk {
  std::uint32_t end;      // zero bytes
  std::uint32_t digit;    // '0' to '9'
  std::uint32_t comma;    // ','
  std::uint32_t unusual;  // control characters (isControl) and '|'
  std::uint32_t space;    // ' '
};

// Copies the 16 bytes at src to dst and classifies them, one at a time.
inline Chunk copyChunkPortable(char* dst, const char* src) {
  Chunk c{};
  for (unsigned i = 0; i < 16; ++i) {
    const auto b = static_cast<unsigned char>(src[i]);
    dst[i] = src[i];
    c.end |= static_cast<std::uint32_t>(b == 0) << i;
    c.digit |= static_cast<std::uint32_t>(b >= '0' && b <= '9') << i;
    c.comma |= static_cast<std::uint32_t>(b == ',') << i;
    c.unusual |= static_cast<std::uint32_t>(isControl(b) || b == '|') << i;
    c.space |= static_cast<std::uint32_t>(b == ' ') << i;
  }
  return c;
}

#ifdef ESC_SSE2
namespace sse2 {
inline std::uint32_t mask(__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); }
inline std::uint32_t ends(__m128i v) { return mask(_mm_cmpeq_epi8(v, _mm_setzero_si128())); }
// Each byte of the block that is a digit, as 0xFF.
inline __m128i digitBytes(__m128i v) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(9)), shifted);
}
inline __m128i commaBytes(__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(',')); }
inline __m128i byteIs(__m128i v, int b) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))); }
// Windows-1252's unassigned bytes, which count as control characters (isControl).
inline __m128i unassignedBytes(__m128i v) {
  // 0x8D and 0x8F differ in one bit.
  return _mm_or_si128(_mm_or_si128(byteIs(v, 0x81), byteIs(v, 0x90)),
                      _mm_or_si128(byteIs(v, 0x9D), byteIs(_mm_or_si128(v, _mm_set1_epi8(2)), 0x8F)));
}
// Control characters (isControl) and '|'.
inline __m128i unusualBytes(__m128i v) {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  return _mm_or_si128(_mm_or_si128(control, unassignedBytes(v)), _mm_or_si128(byteIs(v, 0x7F), byteIs(v, '|')));
}
inline std::uint32_t digits(__m128i v) { return mask(digitBytes(v)); }
inline std::uint32_t commas(__m128i v) { return mask(commaBytes(v)); }
inline std::uint32_t spaces(__m128i v) { return mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))); }
inline std::uint32_t unusual(__m128i v) { return mask(unusualBytes(v)); }
// The bits of `live` that unusual(v) sets. A value without bytes of 0x80 and above (the usual case)
// skips the unassigned ones; the bytes outside `live` decide nothing.
inline std::uint32_t unusualIn(__m128i v, std::uint32_t live) {
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  std::uint32_t m = mask(_mm_or_si128(control, _mm_or_si128(byteIs(v, 0x7F), byteIs(v, '|'))));
  if ((mask(v) & live) != 0) m |= mask(unassignedBytes(v));
  return m & live;
}
inline Chunk classify(__m128i v) { return {ends(v), digits(v), commas(v), unusual(v), spaces(v)}; }
}  // namespace sse2
#endif

// The same, all 16 at once where the processor can.
inline Chunk copyChunk(char* dst, const char* src) {
#ifdef ESC_SSE2
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
  return sse2::classify(v);
#else
  return copyChunkPortable(dst, src);
#endif
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define ESC_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define ESC_CHECKED_MEMORY 1
#endif
#endif

// Without SSE2 (the 32-bit Windows build), a value is read in unaligned blocks of 16 bytes that may
// go past its zero byte (those bytes are then ignored) but never into the next page of memory, so
// it cannot fault. Builds that check every memory access read values only up to their zero.
#if !defined(ESC_CHECKED_MEMORY) && !defined(ESC_SSE2)
inline constexpr std::uintptr_t kPageSize = 4096;
inline bool blockReadable(const char* p) {
  return (reinterpret_cast<std::uintptr_t>(p) & (kPageSize - 1)) <= kPageSize - 16;
}
#endif

struct CopiedField {
  std::uint32_t problems;
  std::size_t length;  // of the normalised value written at `out`
  bool fits;           // false when the value passed was longer than `room`
};

// The outcome of checkInPlace for a value v[0..n) already copied (empty when n is 0).
CopiedField checkCopied(const FieldPlan& plan, char* v, std::size_t n);

// Copies the zero-ended value (null: empty) to out[0..room), normalises it and checks it against
// the field, with the outcome of checkInPlace: block by block, near the end of a page or of the
// room too.
CopiedField copyFieldInBlocks(const FieldPlan& plan, const char* value, char* out, std::size_t room);

#if defined(ESC_SSE2) && !defined(ESC_CHECKED_MEMORY)
// Values are read a block of 16 bytes at a time, past their end.
#define ESC_BLOCK_VALUES 1
#endif

#ifdef ESC_SSE2
// Whether a value shorter than 16 bytes, held in v (its zero byte the lowest bit of `end`), passes
// the plan in that direction as it is: no change to make, no problem to tell.
inline bool quickPasses(const FieldPlan& plan, __m128i v, std::uint32_t end) {
  // Bits past the zero may stand for bytes of no meaning: only the count of zeros below the first
  // set bit is taken from `end`, so that nothing depends on them.
  const auto n = static_cast<std::uint32_t>(std::countr_zero(end));
  const auto maskOf = [&](auto c) __attribute__((always_inline)) {
    if constexpr (c() == ByteClass::Digit) return sse2::digits(v);
    if constexpr (c() == ByteClass::Comma) return sse2::commas(v);
    if constexpr (c() == ByteClass::Unusual) return sse2::unusualIn(v, kValueBits[n & 15u]);
  };
  const auto edgeSpace = [&]() __attribute__((always_inline)) { return (sse2::spaces(v) & kEdgeBits[n & 15u]) != 0; };
  return plan.kind != QuickKind::None && passesAsItStands(plan.kind, plan.decimals, n, maskOf, edgeSpace) &&
         shortLengthPasses(plan, n);
}
#endif

#ifdef ESC_SSE2
// ---------------------------------------------------------------------------------------------
// Forming a whole line in one pass.
//
// Most lines need nothing but copying: every value short, already in its normal form and right for
// its field. formQuickly writes such a line in one tight pass that can only accept. At the first
// value that needs a change, a closer look or an error report it gives up, and the line is formed
// field by field (copyField) instead, which decides.

// A field's plan as that pass reads it.
struct LinePlan {
  std::uint16_t lengths;  // bit n (n < 16): a value of n characters may pass (bit 0: left empty)
  QuickKind kind;         // None: only an empty value may pass
  std::uint8_t decimals;
};

constexpr LinePlan linePlanOf(const FieldPlan& plan) {
  LinePlan p{plan.presence == layout::Presence::Required ? std::uint16_t{0} : std::uint16_t{1}, plan.kind,
             plan.decimals};
  for (std::uint16_t n = 1; n < 16; ++n)
    if (plan.kind != QuickKind::None && lengthPasses(plan, n)) p.lengths |= static_cast<std::uint16_t>(1u << n);
  return p;
}

// The line plans of every field by the direction of its record, as kFieldPlans.
inline constexpr auto kLinePlans = [] {
  std::array<std::array<LinePlan, std::size(layout::kFields)>, 3> plans{};
  for (std::size_t side = 0; side < 3; ++side)
    for (std::size_t i = 0; i < std::size(layout::kFields); ++i) plans[side][i] = linePlanOf(kFieldPlans[side][i]);
  return plans;
}();

#ifndef ESC_CHECKED_MEMORY
// The 16 bytes from byte `skip` (0 to 15) of the 32 bytes a then b, without touching memory. Each
// 64-bit half of the result is put together from the halves of a, b and (high half of a, low half
// of b) shifted by t = 8 * skip bits; a shift by 64 bits or more, or by a negative count (taken as
// a huge one), gives zero, which drops the halves that do not take part.
inline __m128i bytesFrom(__m128i a, __m128i b, std::size_t skip) {
  const __m128i middle = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
  const auto t = static_cast<int>(skip * 8);
  const auto by = [](int bits) __attribute__((always_inline)) { return _mm_cvtsi32_si128(bits); };
  const __m128i first = _mm_or_si128(_mm_srl_epi64(a, by(t)), _mm_sll_epi64(middle, by(64 - t)));
  const __m128i second = _mm_or_si128(_mm_srl_epi64(middle, by(t - 64)), _mm_sll_epi64(b, by(128 - t)));
  return _mm_or_si128(first, second);
}

// The same 16 bytes through the processor's byte shuffle (pshufb, of SSSE3): bytes skip..15 of a
// to places 0..15-skip, bytes 0..skip-1 of b to the places after them, each by a mask of its own.
// Written as one instruction of assembly, so that nothing else needs SSSE3; run only where the
// processor has it (shufflesBytes).
struct ShuffleMasks {
  alignas(16) std::array<std::uint8_t, 16> first;
  alignas(16) std::array<std::uint8_t, 16> second;
};
inline constexpr auto kShuffleMasks = [] {
  std::array<ShuffleMasks, 16> masks{};
  for (std::size_t skip = 0; skip < 16; ++skip) {
    for (std::size_t i = 0; i < 16; ++i) {
      // A mask byte with its high bit set gives zero.
      masks[skip].first[i] = i + skip < 16 ? static_cast<std::uint8_t>(i + skip) : std::uint8_t{0x80};
      masks[skip].second[i] = i + skip >= 16 ? static_cast<std::uint8_t>(i + skip - 16) : std::uint8_t{0x80};
    }
  }
  return masks;
}();
[[gnu::always_inline]] inline __m128i shuffledBy(__m128i v, const std::array<std::uint8_t, 16>& mask) {
  __asm__("pshufb %1, %0" : "+x"(v) : "m"(mask));
  return v;
}
inline __m128i bytesFromShuffled(__m128i a, __m128i b, std::size_t skip) {
  const ShuffleMasks& masks = kShuffleMasks[skip];
  return _mm_or_si128(shuffledBy(a, masks.first), shuffledBy(b, masks.second));
}

// Whether this processor has the byte shuffle (SSSE3); asked once.
bool shufflesBytes();
#endif

// The first 16 bytes of a value at p, up to its zero byte at least (bytes after it are of no
// meaning), and in n its length when it is below 16 (else 16): through aligned blocks, which never
// reach into another page, or, in builds that check every memory access, byte by byte up to the
// zero. Memory checkers take the bytes of an aligned block that lie past the value's end as loaded
// but undefined; nothing is decided by them. A value whose zero byte lies in its first aligned
// block (most short values) needs neither the next block nor a second look for its end. kShuffle:
// the bytes put in place by the byte shuffle (only where shufflesBytes()).
__m128i loadValueBlockSlowly(const char* p);
template <bool kShuffle = false>
[[gnu::always_inline]] inline __m128i loadShortValue(const char* p, std::uint32_t& n) {
#ifndef ESC_CHECKED_MEMORY
  const std::size_t skip = reinterpret_cast<std::uintptr_t>(p) & 15;
  const auto* base = reinterpret_cast<const __m128i*>(p - skip);
  const __m128i a = _mm_load_si128(base);
  if (const std::uint32_t rest = sse2::ends(a) >> skip) {
    n = static_cast<std::uint32_t>(std::countr_zero(rest));
    if constexpr (kShuffle)
      return shuffledBy(a, kShuffleMasks[skip].first);
    else
      return bytesFrom(a, a, skip);
  }
  // The next block only when the value goes on into it.
  const __m128i b = _mm_load_si128(base + 1);
  const __m128i v = kShuffle ? bytesFromShuffled(a, b, skip) : bytesFrom(a, b, skip);
#else
  const __m128i v = loadValueBlockSlowly(p);
#endif
  n = static_cast<std::uint32_t>(std::countr_zero(sse2::ends(v) | (1u << 16)));
  return v;
}

// The same bytes, for a reader that looks for the value's end itself.
inline __m128i loadValueBlock(const char* p) {
  std::uint32_t n;
  return loadShortValue(p, n);
}

// Writes the values (null: empty) of the fields with these plans into line[at..): each value, then
// '|'. Returns where the fields end, when every value passes its field as it is: the line needs no
// change and has nothing to tell. Returns 0 when some value needs the exact way; the bytes written
// are then to be formed again. starts[i]: where field i begins; starts[count]: where the fields end.
// Writes nothing at or past line[room - 2], which is kept for the line's CR LF. kShuffle: values
// put in place by the byte shuffle (only where shufflesBytes()).
template <bool kShuffle = false>
[[gnu::always_inline]] inline std::size_t formQuickly(const LinePlan* plans, const char* const* values,
                                                      std::size_t count, char* line, std::size_t at, std::size_t room,
                                                      std::size_t* starts) {
  // Each value passing takes at most one block of 16 bytes, with its '|'.
  if (room < at + 2 || (room - 2 - at) / 16 < count) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    starts[i] = at;
    const LinePlan& plan = plans[i];
    const char* const p = values[i];
    if (p == nullptr) {
      if (!(plan.lengths & 1u)) return 0;
      line[at++] = '|';
      continue;
    }
    // The value's first 16 bytes, read through the aligned blocks that hold them, never past its zero.
    std::uint32_t n;
    const __m128i v = loadShortValue<kShuffle>(p, n);
    if (n >= 16 || !((plan.lengths >> n) & 1u)) return 0;
    const auto maskOf = [&](auto c) __attribute__((always_inline)) {
      if constexpr (c() == ByteClass::Digit) return sse2::digits(v);
      if constexpr (c() == ByteClass::Comma) return sse2::commas(v);
      if constexpr (c() == ByteClass::Unusual) return sse2::unusualIn(v, kValueBits[n & 15u]);
    };
    const auto edgeSpace = [&]() __attribute__((always_inline)) { return (sse2::spaces(v) & kEdgeBits[n & 15u]) != 0; };
    if (!passesAsItStands(plan.kind, plan.decimals, n, maskOf, edgeSpace)) return 0;
    // All 16 bytes: those past the value are written over by the '|' and what follows, or lie past
    // the line's end.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + at), v);
    line[at + n] = '|';
    at += n + 1;
  }
  starts[count] = at;
  return at;
}
#endif

// Copies the zero-ended value (null: empty) of a field to out[0..room), normalises it and checks it
// against the field's plan, with the outcome of checkInPlace: its length and problems. False when
// the value passed is longer than `room`. `block`: room is at least 16.
inline bool copyField(const FieldPlan& plan, const char* value, char* out, std::size_t room, bool block,
                      std::size_t& length, std::uint32_t& problems) {
  if (value == nullptr) {
    length = 0;
    problems = plan.empty;
    return true;
  }
#ifdef ESC_BLOCK_VALUES
  // The usual value, shorter than 16 bytes: copied and judged in one block.
  if (block) {
    const __m128i v = loadValueBlock(value);
    if (const std::uint32_t end = sse2::ends(v)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
      length = static_cast<std::size_t>(std::countr_zero(end));
      problems = 0;
      if (quickPasses(plan, v, end)) return true;
      const CopiedField r = checkCopied(plan, out, length);
      length = r.length;
      problems = r.problems;
      return true;
    }
  }
#else
  (void)block;
#endif
  const CopiedField r = copyFieldInBlocks(plan, value, out, room);
  length = r.length;
  problems = r.problems;
  return r.fits;
}

}  // namespace escrivania
