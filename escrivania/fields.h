// One field of a record: its normalisation and its checks against the layout.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "basics.h"
#include "layout.h"

namespace escrivania {

// What can be wrong with a field's value; a value may have several at once.
enum FieldProblem : std::uint32_t {
  kMissing = 1u << 0,          // required and empty
  kNotAllowed = 1u << 1,       // filled where the layout forbids it
  kNotNumeric = 1u << 2,       // a number with something other than digits and one decimal comma
  kNoDecimals = 1u << 3,       // a decimal comma in a number without decimals
  kTooManyDecimals = 1u << 4,  // more decimals than the layout allows
  kWrongLength = 1u << 5,      // not the exact length the layout asks for
  kTooLong = 1u << 6,          // longer than the layout allows
  kSeparator = 1u << 7,        // held the field separator '|', left out of the line
  kControl = 1u << 8,          // held control characters, left out of the line
  kBadDate = 1u << 9,          // not a calendar date ddmmaaaa
  kBadMonth = 1u << 10,        // not a month mmaaaa
};
inline constexpr std::uint32_t kLastFieldProblem = kBadMonth;

// Text fields without a size in the layout hold at most this many characters.
inline constexpr std::size_t kDefaultTextSize = 255;

// Classes of characters, as a value's characters are looked at while it is copied.
enum CharClass : std::uint8_t {
  kDigitChar = 1,
  kCommaChar = 2,
  kPointChar = 4,
  kPipeChar = 8,
  kControlChar = 16,
  kSlashOrDash = 32,
  kOtherChar = 64,
};

// The five bytes that Windows-1252 leaves unassigned; they stand for C1 control characters.
constexpr bool isUnassigned(int c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }
// Control characters as a line may not hold them: below 0x20, 0x7F and the unassigned bytes.
constexpr bool isControl(int c) { return c < 0x20 || c == 0x7F || isUnassigned(c); }

inline constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[static_cast<std::size_t>(c)] = c >= '0' && c <= '9'   ? kDigitChar
                                     : c == ','             ? kCommaChar
                                     : c == '.'             ? kPointChar
                                     : c == '|'             ? kPipeChar
                                     : isControl(c)         ? kControlChar
                                     : c == '/' || c == '-' ? kSlashOrDash
                                                            : kOtherChar;
  }
  return t;
}();

// The classes of characters that a value of the field cannot keep as passed.
constexpr std::uint8_t unusualFor(const layout::Field& f) {
  if (f.flags & (layout::kDate | layout::kMonth)) return static_cast<std::uint8_t>(~kDigitChar);
  if (f.type == 'N') return static_cast<std::uint8_t>(~(kDigitChar | kCommaChar));
  if (f.flags & layout::kPunctuation) return kPipeChar | kControlChar | kPointChar | kSlashOrDash;
  return kPipeChar | kControlChar;
}

// The problems of a value in its normal form, not empty, whose characters are of the classes `seen`.
std::uint32_t checkValue(const layout::Field& field, layout::Presence presence, std::string_view value,
                         std::uint8_t seen);

struct FieldOutcome {
  std::uint32_t problems;
  std::size_t length;  // of the normalised value
};

// Normalises the value v[0..n) where it lies (trims it; writes dd/mm/aaaa as ddmmaaaa; drops the
// punctuation of CNPJ, CPF, CEP and CFOP, and any '|' or control character; writes a decimal point
// as a comma) and checks it.
FieldOutcome normaliseInPlace(const layout::Field& field, layout::Presence presence, char* v, std::size_t n);

// The exact normalisation and checks of a value v[0..n), n > 0, as it was passed: normaliseInPlace
// for a value that it would change, else checkValue.
FieldOutcome checkInPlace(const layout::Field& field, layout::Presence presence, char* v, std::size_t n);

// ---------------------------------------------------------------------------------------------
// Copying a value into its line.
//
// Values are copied 16 bytes at a time, and the bytes of each block are classified as they pass.
// Most values of a file are plain digits, decimal numbers and text that need no change: the copy
// accepts those at once when the block classes show it. Any other value (and any value too long
// or too short, or filled where the layout forbids it) goes through checkInPlace, which decides.

// What each field accepts without the exact checks.
enum class QuickKind : std::uint8_t {
  Digits,   // digits only
  Text,     // no control character nor '|', no blank at either end
  Decimal,  // digits and at most one comma, between digits, followed by no more than its decimals
  None,     // dates and months: always the exact checks
};

// What a field asks of its values in one direction of the record.
struct FieldPlan {
  // A filled value of n characters passes at once when n - shortest <= span (in 32 bits, for n
  // below 16; never for a field that must not be filled).
  std::uint32_t span;
  std::uint16_t shortest;
  std::uint16_t field;  // in kFields
  QuickKind kind;
  std::uint8_t decimals;
  std::uint8_t empty;  // the problems of an empty value
  layout::Presence presence;
};

constexpr FieldPlan planOf(std::size_t field, layout::Presence presence) {
  const layout::Field& f = layout::kFields[field];
  const std::size_t limit = f.size ? f.size : (f.type == 'C' ? kDefaultTextSize : 0);
  const QuickKind kind = (f.flags & (layout::kDate | layout::kMonth)) ? QuickKind::None
                         : (f.flags & layout::kPunctuation)           ? QuickKind::Digits  // no punctuation to drop
                         : f.type == 'C'                              ? QuickKind::Text
                         : f.decimals                                 ? QuickKind::Decimal
                                                                      : QuickKind::Digits;
  const std::uint16_t shortest = f.exact ? static_cast<std::uint16_t>(limit) : std::uint16_t{1};
  const std::uint32_t longest = limit ? static_cast<std::uint32_t>(limit) : UINT32_MAX;
  const bool forbidden = presence == layout::Presence::Forbidden;
  return {forbidden ? 0 : longest - shortest,
          forbidden ? std::uint16_t{UINT16_MAX} : shortest,
          static_cast<std::uint16_t>(field),
          kind,
          f.decimals,
          presence == layout::Presence::Required ? std::uint8_t{kMissing} : std::uint8_t{0},
          presence};
}

// The plans of every field by the direction of its record: 0 unknown, 1 entry, 2 exit.
inline constexpr auto kFieldPlans = [] {
  static_assert(std::size(layout::kFields) <= UINT16_MAX);
  std::array<std::array<FieldPlan, std::size(layout::kFields)>, 3> plans{};
  for (std::size_t i = 0; i < std::size(layout::kFields); ++i) {
    const layout::Field& f = layout::kFields[i];
    plans[0][i] = planOf(i, f.undirected);
    plans[1][i] = planOf(i, f.entry);
    plans[2][i] = planOf(i, f.exit);
  }
  return plans;
}();

// Whether a value of n > 0 characters fits the lengths of the plan and may be filled at all.
constexpr bool lengthPasses(const FieldPlan& plan, std::size_t n) {
  return n >= plan.shortest && n - plan.shortest <= plan.span && plan.presence != layout::Presence::Forbidden;
}

// The same for n below 16.
constexpr bool shortLengthPasses(const FieldPlan& plan, std::uint32_t n) { return n - plan.shortest <= plan.span; }

// Whether the commas (bit i: a comma at i) of a value of n digits and commas make a decimal number
// that the plan accepts.
constexpr bool commaPasses(std::uint8_t decimals, std::uint32_t commas, std::size_t n) {
  if (commas == 0) return true;
  const auto at = static_cast<std::size_t>(std::countr_zero(commas));
  return (commas & (commas - 1)) == 0 && at > 0 && at + 1 < n && n - at - 1 <= decimals;
}

// The bits of the bytes of a value of n < 16 bytes (bit i: byte i), by n.
inline constexpr auto kValueBits = [] {
  std::array<std::uint32_t, 16> bits{};
  for (std::uint32_t n = 0; n < bits.size(); ++n) bits[n] = (1u << n) - 1u;
  return bits;
}();

// The bits of the first and last bytes of a value of 0 < n < 16 bytes, by n (none for 0).
inline constexpr auto kEdgeBits = [] {
  std::array<std::uint32_t, 16> bits{};
  for (std::uint32_t n = 1; n < bits.size(); ++n) bits[n] = 1u | 1u << (n - 1);
  return bits;
}();

// The classes of bytes that the rule below asks a value about.
enum class ByteClass : std::uint8_t { Digit, Comma, Unusual };
// Each class as a type of its own, so that asking for a class picks its test at compile time.
template <ByteClass c>
using ClassOf = std::integral_constant<ByteClass, c>;

// The one rule of a value that passes as it stands, n < 16 bytes long: nothing to change, nothing
// to tell (its length is judged apart). maskOf(ClassOf<c>{}): bit i set when byte i is of class c
// (bits from n on are ignored); edgeSpace(): whether the value begins or ends with a space (asked of texts).
template <class MaskOf, class EdgeSpace>
[[gnu::always_inline]] inline bool passesAsItStands(QuickKind kind, std::uint8_t decimals, std::uint32_t n,
                                                    MaskOf&& maskOf, EdgeSpace&& edgeSpace) {
  const std::uint32_t live = kValueBits[n & 15u];
  switch (kind) {
    case QuickKind::Digits: return (maskOf(ClassOf<ByteClass::Digit>{}) & live) == live;
    case QuickKind::Decimal: {
      const std::uint32_t commas = maskOf(ClassOf<ByteClass::Comma>{}) & live;
      return ((maskOf(ClassOf<ByteClass::Digit>{}) | commas) & live) == live && commaPasses(decimals, commas, n);
    }
    case QuickKind::Text: return (maskOf(ClassOf<ByteClass::Unusual>{}) & live) == 0 && !(n != 0 && edgeSpace());
    case QuickKind::None: return n == 0;
  }
  return false;
}

// The Portuguese text (UTF-8) of one problem of the field, whose normalised value is `value`.
std::string describeProblem(FieldProblem problem, const layout::Field& field, std::string_view value);

// The value as an error line may show it: quoted, control characters (isControl) as \xNN, long values cut
// with their length given. Bytes are kept as passed (Windows-1252).
std::string showValue(std::string_view raw, std::size_t limit = 200);

}  // namespace escrivania
