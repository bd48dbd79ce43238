#include "sum_rules.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <regex>
#include <string_view>

#include "basics.h"
#include "line_words.h"
#include "uf_codes.h"

namespace escrivania {

using namespace layout;
using sums::kSumColumns;
using sums::kSumExpressions;
using sums::kSumGathered;
using sums::kSumGatherings;
using sums::kSumHasRecords;
using sums::kSumRules;
using sums::kSumSteps;
using sums::kSumTerms;
using sums::kSumTests;

namespace {

// What a record has to do with the sums: its rules ([firstRule, + ruleCount) of kSumRules, which the
// generator sorts by record), the terms that sum its lines ([firstTerm, + termCount) of kSumTerms,
// sorted by the summed record), the bit of its lines among the children that rules test, and
// whether conditions read its last line, and the gatherings that sum its lines ([firstGathering,
// + gatheringCount) of kSumGatherings, sorted by the summed record).
struct RecordSums {
  std::uint16_t firstRule = 0, ruleCount = 0;
  std::uint16_t firstTerm = 0, termCount = 0;
  std::uint16_t firstGathering = 0, gatheringCount = 0;
  std::uint64_t hasBit = 0;
  std::uint8_t level = 0;
  bool kept = false;
  bool opens = false;  // some of its rules wait for its children
  bool any = false;    // any of the above
};
constexpr auto kSumsOf = [] {
  std::array<RecordSums, kRecordCount> of{};
  for (std::size_t r = 0; r < kRecordCount; ++r) of[r].level = kRecords[r].level;
  for (std::size_t i = 0; i < std::size(kSumRules); ++i) {
    RecordSums& s = of[static_cast<std::size_t>(kSumRules[i].record)];
    if (s.ruleCount == 0) s.firstRule = static_cast<std::uint16_t>(i);
    ++s.ruleCount;
    s.opens = s.opens || kSumRules[i].atClose;
  }
  for (std::size_t i = 0; i < std::size(kSumTerms); ++i) {
    if (kSumTerms[i].record < 0) continue;
    RecordSums& s = of[static_cast<std::size_t>(kSumTerms[i].record)];
    if (s.termCount == 0) s.firstTerm = static_cast<std::uint16_t>(i);
    ++s.termCount;
  }
  for (std::size_t i = 0; i < std::size(kSumGatherings); ++i) {
    if (kSumGatherings[i].record < 0) continue;
    RecordSums& s = of[static_cast<std::size_t>(kSumGatherings[i].record)];
    if (s.gatheringCount == 0) s.firstGathering = static_cast<std::uint16_t>(i);
    ++s.gatheringCount;
  }
  for (std::size_t bit = 0; bit < std::size(kSumHasRecords); ++bit) {
    const int record = recordIndex(kSumHasRecords[bit]);
    if (record >= 0) of[static_cast<std::size_t>(record)].hasBit = std::uint64_t{1} << bit;
  }
  of[0].kept = true;                     // the file's opening
  for (const SumRule& rule : kSumRules)  // judged on their last lines when the block closes
    if (rule.atBlock) of[static_cast<std::size_t>(rule.record)].kept = true;
  for (const SumTest& test : kSumTests) {
    if (test.op == SumTestOp::AncestorHas || test.op == SumTestOp::AncestorHasNot) continue;  // by line numbers
    if (test.record >= 0) of[static_cast<std::size_t>(test.record)].kept = true;
    if (test.op == SumTestOp::Compare && test.other >= 0) of[static_cast<std::size_t>(test.other)].kept = true;
  }
  for (const SumStep& step : kSumSteps)
    if (step.op == SumOp::Field && step.record >= 0) of[static_cast<std::size_t>(step.record)].kept = true;
  const auto keepParts = [&](const auto& parts, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      if (parts[k].record >= 0) of[static_cast<std::size_t>(parts[k].record)].kept = true;
      if (parts[k].otherRecord >= 0) of[static_cast<std::size_t>(parts[k].otherRecord)].kept = true;
    }
  };
  for (const SumGathering& g : kSumGatherings) keepParts(g.key, g.keyCount);
  for (const SumGathered& t : kSumGathered) keepParts(t.key, t.keyCount);
  for (RecordSums& s : of) s.any = s.ruleCount || s.termCount || s.gatheringCount || s.hasBit || s.kept;
  return of;
}();
static_assert(std::ranges::all_of(kRecords, [](const Record& r) { return r.level < SumRules::kLevels; }));

// The rules of one record are bits of one word; the values of its open line fit its slots; each
// expression fits the stack; the fields computed with are numbers.
static_assert(std::ranges::all_of(kSumsOf, [](const RecordSums& s) { return s.ruleCount <= 64; }));
static_assert(std::size(kSumHasRecords) <= 64);
static_assert(std::ranges::all_of(kSumHasRecords, [](const char* r) { return *r == 0 || recordIndex(r) >= 0; }));
constexpr std::size_t kMaxStack = 64;
static_assert(std::ranges::all_of(kSumRules, [](const SumRule& r) { return r.stepCount <= kMaxStack; }));
static_assert(std::ranges::all_of(kSumSteps, [](const SumStep& s) { return s.slot < SumRules::kMaxSlots; }));
static_assert(std::ranges::all_of(kSumTerms, [](const SumTerm& t) { return t.slot < SumRules::kMaxSlots; }));
static_assert(std::ranges::all_of(kSumRules, [](const SumRule& r) { return r.fieldSlot < SumRules::kMaxSlots; }));
// A gathering's columns fit an entry; its keys, on both sides, are no longer than the arrays.
static_assert(std::ranges::all_of(kSumGatherings, [](const SumGathering& g) {
  return g.columnCount <= SumRules::kMaxColumns && g.keyCount <= g.key.size() &&
         g.firstColumn + g.columnCount <= std::size(kSumColumns);
}));
static_assert(std::ranges::all_of(kSumSteps, [](const SumStep& s) {
  return s.op != SumOp::One || (s.constant >= 0 && static_cast<std::size_t>(s.constant) < std::size(kSumGathered));
}));
static_assert(std::ranges::all_of(kSumGathered, [](const SumGathered& t) {
  return t.gathering < std::size(kSumGatherings) && t.column < kSumGatherings[t.gathering].columnCount &&
         t.keyCount == kSumGatherings[t.gathering].keyCount;
}));

// A field of a record's current form.
constexpr const Field& fieldOf(std::int16_t record, std::size_t position) {
  return kFields[kShapes[kRecords[static_cast<std::size_t>(record)].firstShape].firstField + position];
}
static_assert(std::ranges::all_of(kSumTerms, [](const SumTerm& t) {
  return t.record < 0 || t.count || fieldOf(t.record, t.field).type == 'N';
}));
static_assert([] {
  for (const SumGathering& g : kSumGatherings)
    for (std::size_t c = g.firstColumn; g.record >= 0 && c < g.firstColumn + g.columnCount; ++c)
      if (!kSumColumns[c].count && fieldOf(g.record, kSumColumns[c].field).type != 'N') return false;
  return true;
}());
static_assert([] {
  for (const SumRule& r : kSumRules) {
    if (r.relation != Relation::NotEqual && fieldOf(r.record, r.field).type != 'N') return false;
    for (std::size_t s = r.firstStep; s < r.firstStep + r.stepCount; ++s)
      if (kSumSteps[s].op == SumOp::Field && r.relation != Relation::NotEqual &&
          fieldOf(kSumSteps[s].record < 0 ? r.record : kSumSteps[s].record, kSumSteps[s].field).type != 'N')
        return false;
  }
  return true;
}());

// What a term's summed line needs at once: the level of the checked record (whose open line is then
// the summed line's ancestor at that level), the rule's place among its record's rules, and the
// decimals of the field summed.
struct TermPlace {
  std::int16_t owner = -1;
  std::uint8_t level = 0;
  std::uint8_t place = 0;
  std::uint8_t decimals = 0;
};
constexpr auto kTermPlaces = [] {
  std::array<TermPlace, std::size(kSumTerms)> places{};
  for (std::size_t t = 0; t < std::size(kSumTerms); ++t) {
    const SumTerm& term = kSumTerms[t];
    if (term.record < 0) continue;
    const SumRule& rule = kSumRules[term.rule];
    const auto owner = static_cast<std::size_t>(rule.record);
    places[t] = {rule.record, kRecords[owner].level, static_cast<std::uint8_t>(term.rule - kSumsOf[owner].firstRule),
                 term.count ? std::uint8_t{0} : fieldOf(term.record, term.field).decimals};
  }
  return places;
}();

constexpr std::array<std::int64_t, 19> kPowersOfTen = [] {
  std::array<std::int64_t, 19> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
static_assert(std::ranges::all_of(kFields, [](const Field& f) { return f.decimals < kPowersOfTen.size(); }));

// A decimal value as the fraction num / den, den > 0.
struct Amount {
  std::int64_t num;
  std::int64_t den;
};

// The value of a normalised number ("1234,56", digits and at most one comma) scaled by 10^decimals;
// empty is 0. None when it is not such a number, has more decimals than that (but zeros), or does
// not fit.
[[gnu::always_inline]] inline std::optional<std::int64_t> scaledQuickly(std::string_view v, std::size_t decimals) {
  // The common cases first: zero; a few digits, at most `decimals` after the comma, nothing that
  // overflows.
  if (v.size() == 1 && v[0] == '0') return 0;
  if (v.size() + decimals <= 18) {
    std::int64_t n = 0;
    std::size_t i = 0;
    for (; i < v.size() && isDigit(v[i]); ++i) n = n * 10 + (v[i] - '0');
    std::size_t after = 0;
    if (i < v.size() && v[i] == ',') {
      for (++i; i < v.size() && isDigit(v[i]) && after < decimals; ++i, ++after) n = n * 10 + (v[i] - '0');
    }
    if (i == v.size()) return n * kPowersOfTen[decimals - after];
  }
  std::int64_t n = 0;
  std::size_t after = 0;  // decimals read
  bool comma = false;
  for (const char c : v) {
    if (c == ',' && !comma) {
      comma = true;
      continue;
    }
    if (!isDigit(c)) return std::nullopt;
    if (comma && ++after > decimals) {
      if (c != '0') return std::nullopt;
      continue;
    }
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, c - '0', &n)) return std::nullopt;
  }
  for (; after < decimals; ++after)
    if (__builtin_mul_overflow(n, 10, &n)) return std::nullopt;
  return n;
}

std::optional<std::int64_t> scaled(std::string_view v, std::size_t decimals) { return scaledQuickly(v, decimals); }

// A number its field's check accepted (digits, then at most one comma between digits and no more
// digits after it than the field's `decimals`) scaled by 10^decimals into n, when it is short enough
// to fit; false for a longer one (scaled() reads those).
[[gnu::always_inline]] inline bool acceptedNumber(std::string_view v, std::size_t decimals, std::int64_t& n) {
  const char* p = v.data();
  const std::size_t size = v.size();
  if (size + decimals > 18) return false;
  n = 0;
  std::size_t i = 0;
  for (; i < size && p[i] != ','; ++i) n = n * 10 + (p[i] - '0');
  if (i == size) {
    n *= kPowersOfTen[decimals];
    return true;
  }
  const std::size_t after = size - i - 1;
  for (++i; i < size; ++i) n = n * 10 + (p[i] - '0');
  n *= kPowersOfTen[decimals - after];
  return true;
}

// n / 10^decimals written as the layout writes numbers: "-12,50".
std::string written(std::int64_t n, std::size_t decimals) {
  const bool negative = n < 0;
  std::string digits;
  // The magnitude digit by digit, without negating (the most negative value has no opposite).
  do {
    const std::int64_t d = n % 10;
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? -d : d)));
    n /= 10;
  } while (n != 0);
  if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
  if (decimals) digits.insert(digits.size() - decimals, 1, ',');
  return negative ? "-" + digits : digits;
}

// Reduces the fraction; false when it cannot be kept.
bool reduce(Amount& a) {
  if (a.num == INT64_MIN) return false;
  const std::int64_t g = std::gcd(a.num < 0 ? -a.num : a.num, a.den);
  if (g > 1) a.num /= g, a.den /= g;
  return true;
}

// a + sign * b; false on overflow.
bool add(Amount& a, Amount b, bool subtract) {
  std::int64_t x = a.num, y = b.num, den = a.den;
  if (a.den != b.den) {
    if (b.den % a.den == 0) {
      if (__builtin_mul_overflow(x, b.den / a.den, &x)) return false;
      den = b.den;
    } else if (a.den % b.den == 0) {
      if (__builtin_mul_overflow(y, a.den / b.den, &y)) return false;
    } else if (__builtin_mul_overflow(x, b.den, &x) || __builtin_mul_overflow(y, a.den, &y) ||
               __builtin_mul_overflow(a.den, b.den, &den)) {
      return false;
    }
  }
  if (subtract ? __builtin_sub_overflow(x, y, &a.num) : __builtin_add_overflow(x, y, &a.num)) return false;
  a.den = den;
  return true;
}

// The sign of a - b, when it can be computed.
std::optional<int> compare(Amount a, Amount b) {
  std::int64_t x, y;
  if (__builtin_mul_overflow(a.num, b.den, &x) || __builtin_mul_overflow(b.num, a.den, &y)) return std::nullopt;
  return (x > y) - (x < y);
}

// a rounded to `decimals` (half away from zero), scaled by 10^decimals.
std::optional<std::int64_t> rounded(Amount a, std::size_t decimals) {
  std::int64_t n;
  if (__builtin_mul_overflow(a.num, kPowersOfTen[decimals], &n)) return std::nullopt;
  std::int64_t q = n / a.den;
  const std::int64_t r = n % a.den;
  if ((r < 0 ? -r : r) >= a.den - (r < 0 ? -r : r)) q += n < 0 ? -1 : 1;
  return q;
}

// The values and expressions of the tests, prepared once.
const ValueLists& valueLists() {
  static const ValueLists lists(kSumTests);
  return lists;
}
const Expressions& expressions() {
  static const Expressions compiled(kSumExpressions);
  return compiled;
}

std::string_view valueAt(const Line& line, std::size_t field) {
  return field < line.fieldCount ? line.value(field) : std::string_view();
}
bool refused(const Line& line, std::size_t field) {
  return line.anyProblem && field < line.fieldCount && line.problems[field];
}

// A field of the line as an amount; none when its own check refused it or it is no number.
std::optional<Amount> amountAt(const Line& line, std::int16_t record, std::size_t field) {
  if (refused(line, field)) return std::nullopt;
  const std::size_t decimals = fieldOf(record, field).decimals;
  const auto n = scaled(valueAt(line, field), decimals);
  if (!n) return std::nullopt;
  return Amount{*n, kPowersOfTen[decimals]};
}

constexpr int kHeaderUf = fieldIndex("0000", "UF");
static_assert(kHeaderUf >= 0 && recordIndex("0000") == 0);

// The participants' UF, kept only when a key reads it.
constexpr int kParticipant = recordIndex("0150");
constexpr int kParticipantCode = fieldIndex("0150", "COD_PART");
constexpr int kParticipantMunicipality = fieldIndex("0150", "COD_MUN");
static_assert(kParticipant >= 0 && kParticipantCode >= 0 && kParticipantMunicipality >= 0);
constexpr bool kKeysNameParticipants = [] {
  const auto names = [](const auto& parts, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      if (parts[k].kind == SumKeyKind::Participant || parts[k].otherKind == SumKeyKind::Participant) return true;
    return false;
  };
  for (const SumGathering& g : kSumGatherings)
    if (names(g.key, g.keyCount)) return true;
  return false;
}();

// Whether a gathering's key is made of the summed line's own fields only (which the line before may
// have written alike).
constexpr auto kOwnKeys = [] {
  std::array<bool, std::size(kSumGatherings)> own{};
  for (std::size_t g = 0; g < own.size(); ++g) {
    own[g] = true;
    for (std::size_t k = 0; k < kSumGatherings[g].keyCount; ++k) {
      const SumKeyPart& part = kSumGatherings[g].key[k];
      own[g] = own[g] && part.record < 0 && part.otherKind == SumKeyKind::None &&
               (part.kind == SumKeyKind::Value || part.kind == SumKeyKind::Number);
    }
  }
  return own;
}();

// The decimals of each gathered column's field (0 for a count).
constexpr auto kColumnDecimals = [] {
  std::array<std::uint8_t, std::size(kSumColumns)> decimals{};
  for (const SumGathering& g : kSumGatherings)
    for (std::size_t c = g.firstColumn; g.record >= 0 && c < g.firstColumn + g.columnCount; ++c)
      decimals[c] = kSumColumns[c].count ? 0 : fieldOf(g.record, kSumColumns[c].field).decimals;
  return decimals;
}();

// The last field each gathering sums (0 when it only counts).
constexpr auto kLastColumnField = [] {
  std::array<std::uint8_t, std::size(kSumGatherings)> last{};
  for (std::size_t g = 0; g < last.size(); ++g)
    for (std::size_t c = kSumGatherings[g].firstColumn;
         c < kSumGatherings[g].firstColumn + kSumGatherings[g].columnCount; ++c)
      if (!kSumColumns[c].count) last[g] = std::max(last[g], kSumColumns[c].field);
  return last;
}();

// The decimals of a Field step's field: of the checked record, or of the ancestor it names.
std::size_t stepDecimals(const SumRule& rule, const SumStep& step) {
  return fieldOf(step.record < 0 ? rule.record : step.record, step.field).decimals;
}

// A gathered sum as an amount: scaled by its field's decimals, a count by none.
std::optional<Amount> gatheredAmount(const SumStep& step, std::optional<std::int64_t> sum) {
  if (!sum) return std::nullopt;
  const SumGathered& term = kSumGathered[step.term];
  const SumGathering& gathering = kSumGatherings[term.gathering];
  const SumColumn& column = kSumColumns[gathering.firstColumn + term.column];
  return Amount{*sum, column.count ? 1 : kPowersOfTen[kColumnDecimals[gathering.firstColumn + term.column]]};
}

// The value of a rule's expression; `operand` gives the value that a Field, Sum or Count step pushes.
// None when a value is missing or refused, a division is by zero, or a step overflows.
template <class Operand>
std::optional<Amount> evaluate(const SumRule& rule, Operand&& operand) {
  Amount stack[kMaxStack];  // as deep as the steps go, filled before it is read
  std::size_t top = 0;
  for (std::size_t s = rule.firstStep; s < rule.firstStep + rule.stepCount; ++s) {
    const SumStep& step = kSumSteps[s];
    switch (step.op) {
      case SumOp::Constant: stack[top++] = {step.constant, kPowersOfTen[step.decimals]}; continue;
      case SumOp::Field:
      case SumOp::Sum:
      case SumOp::Count:
      case SumOp::Gathered:
      case SumOp::One: {
        const std::optional<Amount> v = operand(step);
        if (!v) return std::nullopt;
        stack[top++] = *v;
        continue;
      }
      case SumOp::Max0:
        if (stack[top - 1].num < 0) stack[top - 1] = {0, 1};
        continue;
      default: break;
    }
    Amount& a = stack[top - 2];
    const Amount b = stack[--top];
    switch (step.op) {
      case SumOp::Add:
      case SumOp::Subtract:
        if (!add(a, b, step.op == SumOp::Subtract)) return std::nullopt;
        break;
      case SumOp::Multiply:
        if (__builtin_mul_overflow(a.num, b.num, &a.num) || __builtin_mul_overflow(a.den, b.den, &a.den) || !reduce(a))
          return std::nullopt;
        break;
      case SumOp::Divide: {
        if (b.num == 0) return std::nullopt;
        std::int64_t num, den;
        if (__builtin_mul_overflow(a.num, b.den, &num) || __builtin_mul_overflow(a.den, b.num, &den))
          return std::nullopt;
        if (den < 0) {
          if (num == INT64_MIN || den == INT64_MIN) return std::nullopt;
          num = -num, den = -den;
        }
        a = {num, den};
        if (!reduce(a)) return std::nullopt;
        break;
      }
      default: {  // Min
        const std::optional<int> order = compare(b, a);
        if (!order) return std::nullopt;
        if (*order < 0) a = b;
        break;
      }
    }
  }
  return stack[0];
}

// Whether the checked value `field` (scaled by 10^decimals) stands in the rule's relation to the
// expression's value; none when that cannot be computed.
std::optional<bool> agrees(const SumRule& rule, std::int64_t field, std::size_t decimals, Amount value) {
  int order;  // the sign of field - value
  if (rule.rounded) {
    // A product or a quotient rounded to the field's decimals: one unit of its last decimal either way.
    const std::optional<std::int64_t> r = rounded(value, decimals);
    std::int64_t difference;
    if (!r || __builtin_sub_overflow(field, *r, &difference)) return std::nullopt;
    order = difference > 1 ? 1 : difference < -1 ? -1 : 0;
  } else {
    const std::optional<int> o = compare({field, kPowersOfTen[decimals]}, value);
    if (!o) return std::nullopt;
    order = *o;
  }
  switch (rule.relation) {
    case Relation::Equal: return order == 0;
    case Relation::Less: return rule.rounded ? order <= 0 : order < 0;
    case Relation::LessOrEqual: return order <= 0;
    case Relation::Greater: return rule.rounded ? order >= 0 : order > 0;
    default: return order >= 0;  // GreaterOrEqual; NotEqual is judged as text
  }
}

// The expression's value as the error file tells it: rounded to the checked field's decimals after a
// product or a quotient; else exact (sums and differences of decimal fields), with all its decimals.
std::string shown(const SumRule& rule, std::size_t decimals, Amount value) {
  std::size_t places = decimals;
  while (!rule.rounded && places + 1 < kPowersOfTen.size() && kPowersOfTen[places] < value.den) ++places;
  std::int64_t n;
  if (kPowersOfTen[places] % value.den == 0 && !__builtin_mul_overflow(value.num, kPowersOfTen[places] / value.den, &n))
    return "valor calculado: " + written(n, places);
  const std::optional<std::int64_t> r = rounded(value, decimals);
  return r ? "valor calculado: " + written(*r, decimals) : std::string();
}

}  // namespace

// Each test's first alike (the same operation on the same field with the same values): the tests
// of the table repeat a few conditions many times.
constexpr bool sameText(const char* a, const char* b) {
  return a == nullptr || b == nullptr ? a == b : std::string_view(a) == std::string_view(b);
}
constexpr auto kTestAlike = [] {
  std::array<std::uint16_t, std::size(kSumTests)> alike{};
  std::array<std::uint16_t, std::size(kSumTests)> firsts{};
  std::size_t distinct = 0;
  for (std::size_t t = 0; t < alike.size(); ++t) {
    const SumTest& a = kSumTests[t];
    alike[t] = static_cast<std::uint16_t>(t);
    for (std::size_t d = 0; d < distinct; ++d) {
      const SumTest& b = kSumTests[firsts[d]];
      if (a.op == b.op && a.record == b.record && a.field == b.field && a.hasBit == b.hasBit &&
          a.expression == b.expression && sameText(a.values, b.values) && a.other == b.other &&
          a.otherField == b.otherField && a.relation == b.relation && a.dates == b.dates) {
        alike[t] = firsts[d];
        break;
      }
    }
    if (alike[t] == t) firsts[distinct++] = static_cast<std::uint16_t>(t);
  }
  return alike;
}();

void SumRules::start(std::uint8_t version) {
  version_ = version;
  openCount_ = 0;
  openAt_.fill(0);
  kept_.assign(kRecordCount, KeptLine{});
  keptMarks_.assign(kRecordCount, KeptMarks{});
  lines_ = 0;
  lookup_ = {};
  testLine_.assign(std::size(kSumTests), 0);
  testAnswer_.assign(std::size(kSumTests), false);
  lastLine_.assign(kRecordCount, 0);
  gathered_.assign(std::size(kSumGatherings), Gathered{});
  participantUf_.clear();
  matched_.assign(std::size(kSumExpressions), Matched{});
}

std::string_view SumRules::read(std::int16_t record, std::size_t field, const Line& line, bool& present) const {
  if (record < 0) {
    present = true;
    return valueAt(line, field);
  }
  const KeptLine& kept = kept_[static_cast<std::size_t>(record)];
  present = kept.present;
  return kept.value(field);
}

bool SumRules::holds(std::uint16_t first, std::uint8_t count, const Line& line, const std::uint64_t* children) const {
  for (std::size_t t = first; t < static_cast<std::size_t>(first) + count; ++t) {
    const SumTest& test = kSumTests[t];
    if (test.op == SumTestOp::Has || test.op == SumTestOp::HasNot) {
      if (children && ((*children >> test.hasBit) & 1) != (test.op == SumTestOp::Has)) return false;
      continue;
    }
    if (children) continue;  // the line's own values were judged at its call
    // Tests alike ask the same of one line (the rules of a C190 and the sums its line feeds test its
    // document's issuer again and again): each answer is kept for the line being judged.
    const std::size_t alike = kTestAlike[t];
    if (testLine_[alike] != lines_) {
      testAnswer_[alike] = answers(test, t, line);
      testLine_[alike] = lines_;
    }
    if (!testAnswer_[alike]) return false;
  }
  return true;
}

bool SumRules::answers(const SumTest& test, std::size_t t, const Line& line) const {
  if (test.op == SumTestOp::AncestorHas || test.op == SumTestOp::AncestorHasNot) {
    // A child of the ancestor's current line came after it.
    const bool has = lastLine_[static_cast<std::size_t>(test.other)] > lastLine_[static_cast<std::size_t>(test.record)];
    return has == (test.op == SumTestOp::AncestorHas);
  }
  // A record absent from the file fails every test.
  bool present;
  const std::string_view v = read(test.record, test.field, line, present);
  if (!present) return false;
  bool ok;
  switch (test.op) {
    case SumTestOp::Equal: ok = valueLists().oneOf(v, t); break;
    case SumTestOp::NotEqual: ok = !valueLists().oneOf(v, t); break;
    case SumTestOp::Matches: {
      // Lines alike ask the same: the last value of each expression and its answer are kept.
      Matched& last = matched_[static_cast<std::size_t>(test.expression)];
      if (!last.known || last.value != v) {
        last.answer = expressions().matches(v, static_cast<std::size_t>(test.expression));
        last.value.assign(v);
        last.known = true;
      }
      ok = last.answer;
      break;
    }
    default: {  // Compare
      const std::string_view w = read(test.other, test.otherField, line, present);
      if (!present || v.empty() || w.empty()) return false;
      int order;  // the sign of v - w
      if (test.dates) {
        const std::optional<std::uint32_t> x = dateOf(v), y = dateOf(w);
        if (!x || !y) return false;
        order = (*x > *y) - (*x < *y);
      } else {
        order = v.compare(w);
      }
      switch (test.relation) {
        case Relation::Equal: ok = order == 0; break;
        case Relation::NotEqual: ok = order != 0; break;
        case Relation::Less: ok = order < 0; break;
        case Relation::LessOrEqual: ok = order <= 0; break;
        case Relation::Greater: ok = order > 0; break;
        default: ok = order >= 0;
      }
    }
  }
  return ok;
}

// A value of a key as it is compared: a number without its leading zeros and the trailing zeros of
// its fraction ("18,50" as "18,5", "060" as "60"), anything else as written; each value ends in a
// separator.
void appendKey(std::string& key, std::string_view v, bool number) {
  const std::size_t comma = v.find(',');
  std::string_view whole = v.substr(0, comma);
  std::string_view fraction = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
  if (number && !whole.empty() && allDigits(whole) && allDigits(fraction)) {
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    key.append(whole);
    if (!fraction.empty()) key.append(1, ',').append(fraction);
  } else {
    key.append(v);
  }
  key.push_back('\x1f');
}

bool SumRules::appendPart(const Line* line, SumKeyKind kind, std::int16_t record, std::size_t field) const {
  std::string_view v;
  if (record < 0) {
    if (!line || refused(*line, field)) return false;
    v = valueAt(*line, field);
  } else {
    // The last line of the record, when it is under the current line of its parent (a C105 of the
    // C100 being summed, not of an earlier one); an ancestor's and 0000's always are.
    const auto r = static_cast<std::size_t>(record);
    const std::int16_t parent = kRecords[r].parent;
    if (!kept_[r].present || (parent >= 0 && lastLine_[r] < lastLine_[static_cast<std::size_t>(parent)])) return false;
    v = kept_[r].value(field);
  }
  if (kind == SumKeyKind::Value || kind == SumKeyKind::Number) {
    appendKey(key_, v, kind == SumKeyKind::Number);  // an empty value is a value of the key too
    return true;
  }
  if (v.empty() && kind == SumKeyKind::Participant && kept_[0].present) {
    // A document without participant (an NFC-e to a consumer) is of the company's own state.
    v = kept_[0].value(static_cast<std::size_t>(kHeaderUf));
    kind = SumKeyKind::Uf;
  }
  if (v.empty()) return false;
  std::string_view uf;
  switch (kind) {
    case SumKeyKind::Uf: uf = v; break;
    case SumKeyKind::Municipality: uf = ufOfCode(v.substr(0, 2)); break;
    case SumKeyKind::Adjustment: uf = v.substr(0, 2); break;
    case SumKeyKind::Participant: {
      const auto found = participantUf_.find(v);
      if (found == participantUf_.end()) return false;
      uf = found->second;
      break;
    }
    default: return false;
  }
  if (uf.size() != 2) return false;
  key_.append(uf).push_back('\x1f');
  return true;
}

bool SumRules::keyOf(const Line* line, const SumKeyPart* parts, std::size_t count) const {
  key_.clear();
  for (std::size_t k = 0; k < count; ++k) {
    const SumKeyPart& part = parts[k];
    const std::size_t mark = key_.size();
    if (appendPart(line, part.kind, part.record, part.field)) continue;
    key_.resize(mark);
    if (!appendPart(line, part.otherKind, part.otherRecord, part.otherField)) return false;
  }
  return true;
}

std::size_t SumRules::entryFor(Gathered& sums) {
  std::size_t at = sums.last;
  if (at < sums.used && sums.entries[at].key == key_) return at;
  if (sums.byKey.empty()) {
    at = 0;
    while (at < sums.used && sums.entries[at].key != key_) ++at;
  } else {
    const auto found = sums.byKey.find(std::string_view(key_));
    at = found == sums.byKey.end() ? sums.used : found->second;
  }
  if (at == sums.used) {
    if (sums.used == sums.entries.size()) sums.entries.emplace_back();
    Entry& fresh = sums.entries[sums.used++];
    fresh.key = key_;
    fresh.unknown = 0;
    fresh.sums.fill(0);
    // Past a few keys (participants, services), a look-up by key.
    constexpr std::size_t kLinear = 8;
    if (sums.used > kLinear) {
      if (sums.byKey.empty())
        for (std::size_t e = 0; e < sums.used; ++e) sums.byKey.emplace(sums.entries[e].key, e);
      else
        sums.byKey.emplace(key_, at);
    }
  }
  return sums.last = at;
}

// Gathering G's work on a line of its record, its key fields and columns constants.
// Each gathering is read by one record's function: written into it.
template <std::size_t G>
[[gnu::always_inline]] inline void SumRules::gatherInto(const Line& line, bool judged) {
  static constexpr const SumGathering& kGathering = kSumGatherings[G];
  Gathered& sums = gathered_[G];
  const std::uint64_t under = scopeLine(kGathering.scope);
  if (sums.scopeLine != under) {  // a new line of the scope: its sums start from nothing
    sums.scopeLine = under;
    sums.broken = false;
    sums.used = sums.last = 0;
    sums.rawKnown = false;
    sums.byKey.clear();
  }
  if (sums.broken) return;
  // A line of another form has its fields elsewhere: nothing gathered is known.
  if (!judged) {
    sums.broken = true;
    return;
  }
  if constexpr (kGathering.testCount > 0)
    if (!holds(kGathering.firstTest, kGathering.testCount, line, nullptr)) return;
  // The key fields written as the last line's: its entry again, the key not formed (for keys of the
  // line's own fields only).
  bool same = false;
  if constexpr (kOwnKeys[G]) {
    // A line with a refused value forms its key (which tells whether a key field is the refused one).
    same = sums.rawKnown && !line.anyProblem;
    [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
      (
          [&]() __attribute__((always_inline)) {
            const ShortValue form = fieldForm(line, kGathering.key[K].field);
            same = same && form.size <= ShortValue::kLongest && form == sums.lastForm[K];
            sums.lastForm[K] = form;
          }(),
          ...);
    }
    (std::make_index_sequence<kGathering.keyCount>{});
  }
  if (!same) {
    if (!keyOf(&line, kGathering.key.data(), kGathering.keyCount)) {
      sums.broken = true;
      return;
    }
    sums.rawKnown = kOwnKeys[G];
    entryFor(sums);
  }
  Entry& entry = sums.entries[sums.last];
  // A line without a refused value (its numbers are as their fields' checks accept them) whose entry
  // knows every sum (the usual case) adds its numbers without asking again for each one; a number
  // too long for that goes the long way.
  const bool plain = !line.anyProblem && entry.unknown == 0 && kLastColumnField[G] < line.fieldCount;
  [&]<std::size_t... C>(std::index_sequence<C...>) __attribute__((always_inline)) {
    (
        [&]() __attribute__((always_inline)) {
          static constexpr SumColumn kColumn = kSumColumns[kGathering.firstColumn + C];
          static constexpr std::size_t kDecimals = kColumnDecimals[kGathering.firstColumn + C];
          if constexpr (kColumn.count) {
            ++entry.sums[C];
          } else {
            constexpr std::uint64_t kBit = std::uint64_t{1} << C;
            std::int64_t n;
            if (plain) {
              const std::string_view v = line.value(kColumn.field);
              if (v.empty()) return;  // counts 0
              if (acceptedNumber(v, kDecimals, n) && !__builtin_add_overflow(entry.sums[C], n, &n)) {
                entry.sums[C] = n;
                return;
              }
            }
            if (entry.unknown & kBit) return;
            const std::string_view v = valueAt(line, kColumn.field);
            if (v.empty()) return;  // counts 0
            const std::optional<std::int64_t> m = refused(line, kColumn.field) ? std::nullopt : scaled(v, kDecimals);
            if (!m || __builtin_add_overflow(entry.sums[C], *m, &entry.sums[C])) entry.unknown |= kBit;
          }
        }(),
        ...);
  }
  (std::make_index_sequence<kGathering.columnCount>{});
}

// The terms that read one gathering with the same key (a C190's base, tax and ST against its
// items) share a number: the checked line's entry, found once, serves them all.
constexpr auto kLookupOf = [] {
  std::array<std::uint16_t, std::size(kSumGathered)> of{};
  for (std::size_t t = 0; t < of.size(); ++t) {
    of[t] = static_cast<std::uint16_t>(t);
    for (std::size_t u = 0; u < t; ++u) {
      const SumGathered &a = kSumGathered[t], &b = kSumGathered[u];
      bool alike = a.gathering == b.gathering && a.keyCount == b.keyCount;
      for (std::size_t k = 0; alike && k < a.keyCount; ++k)
        alike = a.key[k].kind == b.key[k].kind && a.key[k].record == b.key[k].record &&
                a.key[k].field == b.key[k].field && a.key[k].otherKind == b.key[k].otherKind &&
                a.key[k].otherRecord == b.key[k].otherRecord && a.key[k].otherField == b.key[k].otherField;
      if (alike) {
        of[t] = of[u];
        break;
      }
    }
  }
  return of;
}();

std::optional<std::int64_t> SumRules::gatheredSum(const SumGathered& term, const Line* line) const {
  const SumGathering& gathering = kSumGatherings[term.gathering];
  const Gathered& sums = gathered_[term.gathering];
  if (sums.scopeLine != scopeLine(gathering.scope) || sums.used == 0) return 0;  // no line gathered
  if (sums.broken) return std::nullopt;
  std::size_t at = 0;
  if (gathering.keyCount) {
    // The entry this line's key found for a term alike, while the line is the latest.
    const std::uint16_t lookup = kLookupOf[static_cast<std::size_t>(&term - kSumGathered)];
    if (line && lookup_.line == lines_ && lookup_.lookup == lookup) {
      at = lookup_.at;
    } else {
      if (!keyOf(line, term.key.data(), term.keyCount)) {
        at = kUnreadable;
      } else if (!sums.byKey.empty()) {
        const auto found = sums.byKey.find(std::string_view(key_));
        at = found == sums.byKey.end() ? kNoEntry : found->second;
      } else {
        while (at < sums.used && sums.entries[at].key != key_) ++at;
        if (at == sums.used) at = kNoEntry;
      }
      if (line) lookup_ = {lines_, lookup, at};
    }
    if (at == kUnreadable) return std::nullopt;
    if (at == kNoEntry) return 0;
  }
  const Entry& entry = sums.entries[at];
  if ((entry.unknown >> term.column) & 1) return std::nullopt;
  return entry.sums[term.column];
}

std::optional<std::int64_t> SumRules::fieldValue(const SumRule& rule, const SumStep& step, const Line& line) const {
  if (step.record < 0) {
    if (refused(line, step.field)) return std::nullopt;
    return scaled(valueAt(line, step.field), fieldOf(rule.record, step.field).decimals);
  }
  const KeptLine& kept = kept_[static_cast<std::size_t>(step.record)];
  if (!kept.present) return std::nullopt;
  return scaled(kept.value(step.field), fieldOf(step.record, step.field).decimals);
}

void SumRules::judgeAtCall(const SumRule& rule, const Line& line, std::vector<SumBreach>& out) const {
  // An empty checked field is the presence rules' matter; a refused one already has its reason.
  const std::string_view checked = valueAt(line, rule.field);
  if (checked.empty() || refused(line, rule.field)) return;
  if (rule.relation == Relation::NotEqual) {
    const SumStep& other = kSumSteps[rule.firstStep];
    if (other.op == SumOp::Gathered) {
      // all(): none of the lines gathered has the checked value (they are counted by it).
      const std::optional<std::int64_t> count = gatheredSum(kSumGathered[other.term], &line);
      if (count && *count > 0) out.push_back({&rule, std::string(checked), {}});
      return;
    }
    // Two codes as text: the line's other field, or its ancestor's.
    bool present;
    const std::string_view v = read(other.record, other.field, line, present);
    if (present && !v.empty() && (other.record >= 0 || !refused(line, other.field)) && v == checked)
      out.push_back({&rule, std::string(checked), {}});
    return;
  }
  const std::size_t decimals = fieldOf(rule.record, rule.field).decimals;
  const std::optional<std::int64_t> field = scaled(checked, decimals);
  const std::optional<Amount> value = evaluate(rule, [&](const SumStep& step) -> std::optional<Amount> {
    if (step.op == SumOp::Gathered) return gatheredAmount(step, gatheredSum(kSumGathered[step.term], &line));
    if (step.op == SumOp::One) {
      const std::optional<std::int64_t> lines =
          gatheredSum(kSumGathered[static_cast<std::size_t>(step.constant)], &line);
      if (lines != 1) return std::nullopt;
      return gatheredAmount(step, gatheredSum(kSumGathered[step.term], &line));
    }
    const std::optional<std::int64_t> n = fieldValue(rule, step, line);
    if (!n) return std::nullopt;
    return Amount{*n, kPowersOfTen[stepDecimals(rule, step)]};
  });
  if (!field || !value) return;
  if (agrees(rule, *field, decimals, *value) == false)
    out.push_back({&rule, std::string(checked), shown(rule, decimals, *value)});
}

void SumRules::openLine(std::size_t record, const Line& line, std::uint64_t lineNumber) {
  const RecordSums& s = kSumsOf[record];
  std::uint64_t waiting = 0;
  Open* open = nullptr;
  for (std::size_t r = s.firstRule; r < s.firstRule + s.ruleCount; ++r) {
    const SumRule& rule = kSumRules[r];
    if (!rule.atClose || !inVersion(rule) || !holds(rule.firstTest, rule.testCount, line, nullptr)) continue;
    // The line's own values that the rule reads, kept until its children are known.
    const std::optional<Amount> checked =
        valueAt(line, rule.field).empty() ? std::nullopt : amountAt(line, rule.record, rule.field);
    if (!checked) continue;
    if (!open) {
      if (openCount_ == open_.size()) open_.emplace_back();
      open = &open_[openCount_];
      open->slots.fill(0);
    }
    bool known = true;
    open->slots[rule.fieldSlot] = checked->num;
    for (std::size_t k = rule.firstStep; k < rule.firstStep + rule.stepCount; ++k) {
      if (kSumSteps[k].op != SumOp::Field) continue;
      const std::optional<std::int64_t> v = fieldValue(rule, kSumSteps[k], line);
      known = known && v;
      if (v) open->slots[kSumSteps[k].slot] = *v;
    }
    if (known) waiting |= std::uint64_t{1} << (r - s.firstRule);
  }
  if (!waiting) return;
  open->record = record;
  open->level = kSumsOf[record].level;
  open->line = lineNumber;
  open->waiting = waiting;
  open->unknown = 0;
  open->children = 0;
  openAt_[open->level] = static_cast<std::uint8_t>(++openCount_);
}

template <std::size_t T>
void SumRules::feed(const Line& line, bool judged, Open*& owner) {
  static constexpr TermPlace kPlace = kTermPlaces[T];
  static constexpr SumTerm kTerm = kSumTerms[T];
  // The terms of one checked record come together: its open line is looked up by the first. The
  // open line at the rule's level is the line's ancestor there: the deeper ones are closed.
  if constexpr (T == kSumsOf[static_cast<std::size_t>(kTerm.record)].firstTerm ||
                kTermPlaces[T - 1].owner != kPlace.owner) {
    const std::uint8_t at = openAt_[kPlace.level];
    owner = at && open_[at - 1u].record == static_cast<std::size_t>(kPlace.owner) ? &open_[at - 1u] : nullptr;
  }
  if (!owner) return;
  Open& open = *owner;
  constexpr std::uint64_t kBit = std::uint64_t{1} << kPlace.place;
  if (!(open.waiting & ~open.unknown & kBit)) return;
  // A line of another form has its fields elsewhere: the sum is not known; nor is a refused value.
  if (!judged || (!kTerm.count && refused(line, kTerm.field))) {
    open.unknown |= kBit;
    return;
  }
  if constexpr (kTerm.testCount > 0)
    if (!holds(kTerm.firstTest, kTerm.testCount, line, nullptr)) return;
  std::int64_t& total = open.slots[kTerm.slot];
  if constexpr (kTerm.count) {
    ++total;
  } else {
    const std::string_view v = valueAt(line, kTerm.field);
    if (v.empty()) return;  // counts 0
    const std::optional<std::int64_t> n = scaledQuickly(v, kPlace.decimals);
    if (!n || __builtin_add_overflow(total, *n, &total)) open.unknown |= kBit;
  }
}

// The line of the tests that read only children.
static const Line kNoLine{};

// Judges the waiting lines of `level` and deeper: their children are all known.
void SumRules::close(std::size_t level, std::vector<SumBreach>& out) {
  while (openCount_ > 0 && open_[openCount_ - 1].level >= level) {
    const Open& open = open_[--openCount_];
    openAt_[open.level] = 0;
    const RecordSums& s = kSumsOf[open.record];
    for (std::uint64_t waiting = open.waiting & ~open.unknown; waiting; waiting &= waiting - 1) {
      const SumRule& rule = kSumRules[s.firstRule + static_cast<std::size_t>(std::countr_zero(waiting))];
      if (!holds(rule.firstTest, rule.testCount, kNoLine, &open.children)) continue;
      const std::optional<Amount> value = evaluate(rule, [&](const SumStep& step) -> std::optional<Amount> {
        if (step.op == SumOp::Field) return Amount{open.slots[step.slot], kPowersOfTen[stepDecimals(rule, step)]};
        if (step.op == SumOp::Gathered) return gatheredAmount(step, gatheredSum(kSumGathered[step.term], nullptr));
        const SumTerm& term = kSumTerms[step.term];
        if (term.count) return Amount{open.slots[term.slot], 1};
        return Amount{open.slots[term.slot], kPowersOfTen[fieldOf(term.record, term.field).decimals]};
      });
      if (!value) continue;
      const std::size_t decimals = fieldOf(rule.record, rule.field).decimals;
      if (agrees(rule, open.slots[rule.fieldSlot], decimals, *value) == false)
        out.push_back({&rule, written(open.slots[rule.fieldSlot], decimals), shown(rule, decimals, *value), open.line});
    }
  }
}

// The records whose line closes a block with rules judged then (B990 for B470's).
constexpr auto kBlockClosers = [] {
  std::array<bool, kRecordCount> closers{};
  for (std::size_t r = 0; r < kRecordCount; ++r)
    for (const SumRule& rule : kSumRules)
      closers[r] = closers[r] || (rule.atBlock && kRecords[r].kind == RecordKind::BlockClosing &&
                                  kRecords[r].block == kRecords[static_cast<std::size_t>(rule.record)].block);
  return closers;
}();

void SumRules::closeBlock(std::size_t block, std::vector<SumBreach>& out) {
  for (const SumRule& rule : kSumRules) {
    const auto record = static_cast<std::size_t>(rule.record);
    if (!rule.atBlock || kRecords[record].block != block || !inVersion(rule)) continue;
    // The record's last line, of its current form and without a refused value (its reason is told).
    const KeptLine& kept = kept_[record];
    if (!kept.present || keptMarks_[record].refused) continue;
    const std::string_view checked = kept.value(rule.field);
    if (checked.empty()) continue;
    const std::size_t decimals = fieldOf(rule.record, rule.field).decimals;
    const std::optional<std::int64_t> field = scaled(checked, decimals);
    const std::optional<Amount> value = evaluate(rule, [&](const SumStep& step) -> std::optional<Amount> {
      if (step.op == SumOp::Gathered) return gatheredAmount(step, gatheredSum(kSumGathered[step.term], nullptr));
      const auto from = static_cast<std::size_t>(step.record);
      const std::size_t places = stepDecimals(rule, step);
      // A record the file has not written counts zero; one of another form is not known.
      if (step.absentZero && lastLine_[from] == 0) return Amount{0, kPowersOfTen[places]};
      if (keptMarks_[from].refused) return std::nullopt;
      const std::optional<std::int64_t> n = fieldValue(rule, step, kNoLine);
      if (!n) return std::nullopt;
      return Amount{*n, kPowersOfTen[places]};
    });
    if (!field || !value) continue;
    if (agrees(rule, *field, decimals, *value) == false)
      out.push_back({&rule, std::string(checked), shown(rule, decimals, *value), keptMarks_[record].line});
  }
}

// Each record's line has a function of its own, made by the compiler from the tables (lineOf<R>):
// the terms and gatherings that read it, with their fields, decimals and keys, are constants there.
void SumRules::onLine(std::size_t record, const Line* placed, bool judged, std::uint64_t lineNumber,
                      std::vector<SumBreach>& out) {
  static constexpr auto kLines = []<std::size_t... R>(std::index_sequence<R...>) {
    return std::array<void (SumRules::*)(const Line*, bool, std::uint64_t, std::vector<SumBreach>&), kRecordCount>{
        &SumRules::lineOf<R>...};
  }
  (std::make_index_sequence<kRecordCount>{});
  (this->*kLines[record])(placed, judged, lineNumber, out);
}

template <std::size_t R>
void SumRules::lineOf(const Line* placed, bool judged, std::uint64_t lineNumber, std::vector<SumBreach>& out) {
  static constexpr RecordSums kSums = kSumsOf[R];
  if (openCount_ > 0 && open_[openCount_ - 1].level >= kSums.level) close(kSums.level, out);
  lastLine_[R] = ++lines_;
  if constexpr (kBlockClosers[R]) closeBlock(kRecords[R].block, out);
  if constexpr (kKeysNameParticipants && R == static_cast<std::size_t>(kParticipant)) {
    if (placed && judged) {
      // The participant's UF, by its municipality (none for one abroad).
      const std::string_view code = valueAt(*placed, kParticipantCode);
      const std::string_view municipality = valueAt(*placed, kParticipantMunicipality);
      if (!code.empty())
        participantUf_.insert_or_assign(std::string(code), std::string(ufOfCode(municipality.substr(0, 2))));
    }
  }
  if constexpr (kSums.any) {
    if (!placed) return;
    const Line& line = *placed;
    if constexpr (kSums.kept) {
      // A line of another form has its fields elsewhere: what reads it sees no line rather than the
      // one before.
      KeptLine& kept = kept_[R];
      kept.present = judged;
      keptMarks_[R] = {lineNumber, line.anyProblem != 0};
      if (judged) {
        kept.text.assign(line.text, line.length);
        kept.fieldCount = line.fieldCount;
        std::copy_n(line.starts.begin(), line.fieldCount + 1, kept.starts.begin());
      }
    }
    if constexpr (kSums.termCount > 0) {
      if (openCount_ > 0) [&]<std::size_t... T>(std::index_sequence<T...>) {
          Open* owner = nullptr;
          (feed<kSums.firstTerm + T>(line, judged, owner), ...);
        }
      (std::make_index_sequence<kSums.termCount>{});
    }
    [&]<std::size_t... G>(std::index_sequence<G...>) { (gatherInto<kSums.firstGathering + G>(line, judged), ...); }
    (std::make_index_sequence<kSums.gatheringCount>{});
    if constexpr (kSums.hasBit != 0)
      for (std::size_t i = 0; i < openCount_; ++i) open_[i].children |= kSums.hasBit;
    if constexpr (kSums.ruleCount > 0) {
      if (!judged) return;
      if constexpr (kSums.opens) openLine(R, line, lineNumber);
      for (std::size_t r = kSums.firstRule; r < kSums.firstRule + kSums.ruleCount; ++r) {
        const SumRule& rule = kSumRules[r];
        if (!rule.atClose && !rule.atBlock && inVersion(rule) && holds(rule.firstTest, rule.testCount, line, nullptr))
          judgeAtCall(rule, line, out);
      }
    }
  }
}

void SumRules::onEnd(std::vector<SumBreach>& out) { close(0, out); }

}  // namespace escrivania
