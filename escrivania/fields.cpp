/*
 * Checks and cleans field values before they are written. normaliseInPlace trims blanks and drops
 * separators and control characters; in punctuation fields it also drops points, slashes and
 * dashes. It then removes date slashes and turns a lone decimal point into a comma. checkValue
 * sets problem bits for presence, dates, numbers and length. copyFieldInBlocks copies a
 * zero-terminated value into the output 16 bytes at a time and classifies each block; it takes the
 * exact path only when the block-level quick test cannot pass the value. describeProblem and
 * showValue put problems and values into words for the error file.
 */
#include "fields.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "basics.h"
#include "value_blocks.h"

namespace escrivania {
namespace {

using layout::Field;
using layout::kFields;
using layout::Presence;

bool validDate(std::string_view v) { return dateOf(v).has_value(); }
bool validMonth(std::string_view v) { return monthOf(v).has_value(); }

std::string digitsOf(std::size_t n) { return std::to_string(n); }

// "dd/mm/aaaa" (or "mm/aaaa" for a month) loses its slashes; anything else stays as it is.
std::size_t dropDateSlashes(char* v, std::size_t n, bool month) {
  // Only the exact slashed forms are rewritten: a date must be 10 bytes and a month 7. Anything
  // else goes unchanged to the date check.
  const std::size_t size = month ? 7 : 10;
  if (n != size) return n;
  for (std::size_t i = 0; i < size; ++i) {
    const bool slash = month ? i == 2 : (i == 2 || i == 5);
    if (slash ? v[i] != '/' : !isDigit(v[i])) return n;
  }
  // Trace "31/12/2020": closing the second slash gives "31/122020", and closing the first gives
  // "31122020". 10 - 2 = 8 bytes are kept, and the bytes past the new length are stale.
  if (!month) std::memmove(v + 5, v + 6, 4);
  std::memmove(v + 2, v + 3, n - 3);
  return n - (month ? 1 : 2);
}

// Digits with at most one decimal comma between digits, and no more decimals than allowed.
std::uint32_t checkNumber(std::string_view v, std::uint8_t decimals) {
  std::size_t comma = std::string_view::npos;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (isDigit(v[i])) continue;
    if (v[i] != ',' || comma != std::string_view::npos) return kNotNumeric;
    comma = i;
  }
  // Examples with 2 decimals: "125" and "12,50" pass, while ",5", "5," and "1,,2" are not numeric.
  // "1,234" has too many decimals. With 0 decimals, any well-placed comma gives kNoDecimals.
  if (comma == std::string_view::npos) return 0;
  if (comma == 0 || comma + 1 == v.size()) return kNotNumeric;
  if (decimals == 0) return kNoDecimals;
  return v.size() - comma - 1 > decimals ? std::uint32_t{kTooManyDecimals} : 0u;
}

// ORs the class bits of every byte, so one pass tells which kinds of character appear.
std::uint8_t classesOf(std::string_view v) {
  std::uint8_t seen = 0;
  for (const char c : v) seen |= kCharClasses[static_cast<unsigned char>(c)];
  return seen;
}

}  // namespace

std::uint32_t checkValue(const Field& field, Presence presence, std::string_view value, std::uint8_t seen) {
  // Forbidden is flagged here, and the value's other problems are still added. Required is only
  // reported by the callers, when the value ends up empty.
  std::uint32_t problems = presence == Presence::Forbidden ? std::uint32_t{kNotAllowed} : 0u;
  // Dates and months return early: their form alone decides, and neither the number rules nor the
  // length rules apply.
  if (field.flags & layout::kDate) return problems | (validDate(value) ? 0u : std::uint32_t{kBadDate});
  if (field.flags & layout::kMonth) return problems | (validMonth(value) ? 0u : std::uint32_t{kBadMonth});
  // A value of nothing but digits skips the number check, which could find nothing in it.
  if (field.type == 'N' && seen != kDigitChar) problems |= checkNumber(value, field.decimals);
  // A size of 0 means no limit, except for text fields, which fall back to kDefaultTextSize.
  const std::size_t limit = field.size ? field.size : (field.type == 'C' ? kDefaultTextSize : 0);
  if (field.exact && value.size() != limit) {
    problems |= kWrongLength;
  } else if (limit && value.size() > limit) {
    problems |= kTooLong;
  }
  return problems;
}

FieldOutcome normaliseInPlace(const Field& field, Presence presence, char* v, std::size_t n) {
  // Required fields report kMissing only when nothing is left after cleaning.
  const std::uint32_t missing = presence == Presence::Required ? std::uint32_t{kMissing} : 0u;
  std::size_t b = 0, e = n;
  while (b < e && isBlank(v[b])) ++b;
  while (e > b && isBlank(v[e - 1])) --e;
  // Characters are only ever dropped: each is written at or before where it was read.
  const bool punctuation = (field.flags & layout::kPunctuation) != 0;
  std::uint32_t problems = 0;
  std::size_t kept = 0;
  // Pipes and control characters are dropped and reported. In punctuation fields, points, slashes
  // and dashes are dropped without a problem.
  for (std::size_t i = b; i < e; ++i) {
    const char c = v[i];
    const std::uint8_t cls = kCharClasses[static_cast<unsigned char>(c)];
    if (cls == kPipeChar) {
      problems |= kSeparator;
    } else if (cls == kControlChar) {
      problems |= kControl;
    } else if (!(punctuation && (cls == kPointChar || cls == kSlashOrDash))) {
      v[kept++] = c;
    }
  }
  // A value made only of blanks, pipes or dropped punctuation still reports its kSeparator or
  // kControl bits.
  if (kept == 0) return {problems | missing, 0};  // nothing left: an empty field

  // Date slashes are removed after trimming, so " 01/02/2020 " is still recognised.
  if (field.flags & (layout::kDate | layout::kMonth))
    kept = dropDateSlashes(v, kept, (field.flags & layout::kMonth) != 0);
  std::uint8_t seen = classesOf(std::string_view(v, kept));
  // A numeric field with decimals, written with one point and no comma such as "12.5", is read as
  // "12,5". With two points, as in "1.234.5", the value is left for the number check to refuse.
  if (field.type == 'N' && field.decimals && (seen & kPointChar) && !(seen & kCommaChar)) {
    char* point = std::find(v, v + kept, '.');
    if (std::find(point + 1, v + kept, '.') == v + kept) {
      *point = ',';
      // Classes are recomputed so that checkValue sees the comma instead of the point.
      seen = classesOf(std::string_view(v, kept));
    }
  }
  return {problems | checkValue(field, presence, std::string_view(v, kept), seen), kept};
}

FieldOutcome checkInPlace(const Field& field, Presence presence, char* v, std::size_t n) {
  const std::uint8_t seen = classesOf(std::string_view(v, n));
  // The cleaning path runs only when a character unusual for the field appears or the value starts
  // or ends with a blank; otherwise the value is checked as it stands. n must be at least 1, since
  // v[0] and v[n - 1] are read.
  if ((seen & unusualFor(field)) || isBlank(v[0]) || isBlank(v[n - 1])) return normaliseInPlace(field, presence, v, n);
  return {checkValue(field, presence, std::string_view(v, n), seen), n};
}

#ifdef ESC_BLOCK_VALUES
// Asked of the processor once and then kept: whether it has SSSE3 byte shuffles.
bool shufflesBytes() {
  static const bool shuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return shuffles;
}
#endif

#if defined(ESC_SSE2) && defined(ESC_CHECKED_MEMORY)
__m128i loadValueBlockSlowly(const char* p) {
  // Copies bytes up to the terminator into a zeroed, aligned block, so no byte past the string is
  // read.
  alignas(16) char block[16] = {};
  for (std::size_t i = 0; i < 16 && (block[i] = p[i]) != '\0'; ++i) {
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
}
#endif

namespace {

// The next 16 bytes of a value, copied to dst and classified.
Chunk copyValueChunk(char* dst, const char* src) {
#ifdef ESC_SSE2
  const __m128i v = loadValueBlock(src);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
  return sse2::classify(v);
#else
#ifndef ESC_CHECKED_MEMORY
  // When blockReadable allows it, the 16 bytes are copied straight. Otherwise only the bytes up to
  // the terminator are copied into a zeroed block.
  if (blockReadable(src)) return copyChunk(dst, src);
#endif
  char block[16] = {};
  for (std::size_t i = 0; i < 16 && (block[i] = src[i]) != '\0'; ++i) {
  }
  return copyChunk(dst, block);
#endif
}

}  // namespace

CopiedField copyFieldInBlocks(const FieldPlan& plan, const char* value, char* out, std::size_t room) {
  std::size_t n = 0;
  // A plan with no quick kind always goes to the exact checks.
  std::uint32_t refused = plan.kind == QuickKind::None ? 1u : 0u;  // bytes that need the exact checks
  std::uint32_t commas = 0;                                        // of the only block holding any
  std::size_t commaBlock = 0;                                      // where that block begins
  if (value != nullptr) {
    for (;;) {
      // Near the end of out, the bytes are copied one by one and the exact checks then run. A
      // value that does not fit gives {0, 0, false}.
      if (room - n < 16) {  // no room for a whole block: the rest byte by byte
        for (char c = value[n]; c != '\0'; c = value[++n]) {
          if (n == room) return {0, 0, false};
          out[n] = c;
        }
        refused = 1;
        break;
      }
      const Chunk c = copyValueChunk(out + n, value + n);
      // The bytes before the zero (bits past it may stand for bytes of no meaning).
      const std::uint32_t live = c.end ? (1u << std::countr_zero(c.end)) - 1u : 0xFFFFu;
      switch (plan.kind) {
        case QuickKind::Text: refused |= c.unusual & live; break;
        case QuickKind::Digits: refused |= ~c.digit & live; break;
        case QuickKind::Decimal:
          refused |= ~(c.digit | c.comma) & live;
          if (const std::uint32_t found = c.comma & live) {
            // commas holds the comma mask of the last block that had one, so a comma in a second
            // block ORs a non-zero mask into refused.
            refused |= commas;  // commas in two blocks
            commas = found;
            commaBlock = n;
          }
          break;
        case QuickKind::None: break;
      }
      if (c.end) {
        // n grows by the bytes before the terminator. The zero itself is copied but not counted.
        n += static_cast<std::size_t>(std::countr_zero(c.end));
        break;
      }
      n += 16;
    }
  }
  // An absent or empty value gives the plan's problems for an empty field.
  if (n == 0) return {plan.empty, 0, true};
  bool quick = !refused && lengthPasses(plan, n);
  if (plan.kind == QuickKind::Text) {
    // Text with a leading or trailing space goes to the exact path, which trims it.
    quick = quick && out[0] != ' ' && out[n - 1] != ' ';
  } else if (plan.kind == QuickKind::Decimal && commas != 0) {
    // The comma's place in the value, and the digits after it.
    const std::size_t at = commaBlock + static_cast<std::size_t>(std::countr_zero(commas));
    // Example with 2 decimals: "12,50" has its one comma at 2, and 2 > 0, 3 < 5 and 5 - 2 - 1 = 2
    // <= 2, so it passes quickly. "12,505" falls through to checkInPlace.
    quick = quick && (commas & (commas - 1)) == 0 && at > 0 && at + 1 < n && n - at - 1 <= plan.decimals;
  }
  if (quick) return {0, n, true};
  // The copied bytes are checked and cleaned where they lie, so the length returned may be shorter
  // than n.
  const FieldOutcome r = checkInPlace(kFields[plan.field], plan.presence, out, n);
  return {r.problems, r.length, true};
}

CopiedField checkCopied(const FieldPlan& plan, char* v, std::size_t n) {
  if (n == 0) return {plan.empty, 0, true};
  const FieldOutcome r = checkInPlace(layout::kFields[plan.field], plan.presence, v, n);
  return {r.problems, r.length, true};
}

std::string describeProblem(FieldProblem problem, const Field& field, std::string_view value) {
  // A size of 0 is reported as kDefaultTextSize whatever the field's type.
  const std::size_t limit = field.size ? field.size : kDefaultTextSize;
  switch (problem) {
    case kMissing: return "campo obrigatório não preenchido";
    case kNotAllowed: return "este campo não deve ser preenchido neste registro";
    case kNotNumeric: return "campo numérico: só algarismos e, se houver casas decimais, uma vírgula entre algarismos";
    case kNoDecimals: return "campo numérico sem casas decimais: não aceita vírgula";
    case kTooManyDecimals: return "no máximo " + digitsOf(field.decimals) + " casa(s) decimal(is)";
    case kWrongLength:
      return "deve ter exatamente " + digitsOf(limit) + " caracteres (tem " + digitsOf(value.size()) + ")";
    case kTooLong: return "deve ter no máximo " + digitsOf(limit) + " caracteres (tem " + digitsOf(value.size()) + ")";
    case kSeparator: return "contém o separador de campos \"|\", retirado da linha gravada";
    case kControl: return "contém caracteres de controle, retirados da linha gravada";
    case kBadDate: return "data inválida: use ddmmaaaa (ou dd/mm/aaaa) com dia, mês e ano existentes";
    case kBadMonth: return "mês inválido: use mmaaaa (ou mm/aaaa)";
  }
  // A value outside the cases above gets this generic message.
  return "valor inválido";
}

std::string showValue(std::string_view raw, std::size_t limit) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "\"";
  const std::string_view shown = raw.substr(0, limit);
  for (const char c : shown) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes are shown as \xHH, so byte 10 becomes \x0A and the error line stays on one
    // line.
    if (isControl(u)) {
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 0xF];
    } else {
      s += c;
    }
  }
  s += '"';
  // Only the first `limit` bytes are shown; a longer value gets its full size after them, as in
  // "... (300 bytes)".
  if (shown.size() < raw.size()) s += "... (" + std::to_string(raw.size()) + " bytes)";
  return s;
}

}  // namespace escrivania
