#include "file_rules.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <optional>
#include <regex>

#include "basics.h"
#include "identifiers.h"
#include "uf_codes.h"

namespace escrivania {

using namespace layout;
using rules::kCodeTables;
using rules::kFileRules;
using rules::kRecordTargets;
using rules::kReferTargets;
using rules::kRuleExpressions;
using rules::kRuleTests;
using rules::kTableParts;

namespace {

// The rules of each record: [first, first + count) of kFileRules, which the generator sorts by record.
struct RuleRange {
  std::uint16_t first = 0, count = 0;
};
constexpr auto kRulesOf = [] {
  std::array<RuleRange, kRecordCount> ranges{};
  for (std::size_t i = 0; i < std::size(kFileRules); ++i) {
    RuleRange& r = ranges[static_cast<std::size_t>(kFileRules[i].record)];
    if (r.count == 0) r.first = static_cast<std::uint16_t>(i);
    ++r.count;
  }
  return ranges;
}();

// The records whose last line rules of other records read: the file's opening, and those named by
// tests and period references.
constexpr auto kKept = [] {
  std::array<bool, kRecordCount> kept{};
  kept[0] = true;
  for (const RuleTest& test : kRuleTests)
    if (test.record >= 0) kept[static_cast<std::size_t>(test.record)] = true;
  for (const FileRule& rule : kFileRules)
    if (rule.kind == RuleKind::Period && rule.reference.record >= 0)
      kept[static_cast<std::size_t>(rule.reference.record)] = true;
  return kept;
}();

// The records whose lines exempt the line they are under from a rule of unused codes (0220 under
// 0200): the table and the bit of CodeSet::Entry::children they set.
struct ChildMark {
  std::int16_t table = -1;
  std::uint8_t bit = 0;
};
constexpr auto kChildMarks = [] {
  // Filled explicitly: g++ 12 leaves the elements after one set here zero, not as ChildMark{} says,
  // which would mark the last code of table 0 at every line of the records past it.
  std::array<ChildMark, kRecordCount> marks;
  marks.fill(ChildMark{});
  std::uint8_t next = 0;
  for (const FileRule& rule : kFileRules) {
    if (rule.kind != RuleKind::Unused) continue;
    for (std::size_t t = rule.firstTest; t < rule.firstTest + rule.testCount; ++t) {
      ChildMark& mark = marks[static_cast<std::size_t>(kRuleTests[t].child)];
      if (mark.table >= 0) continue;
      mark.table = kReferTargets[rule.firstTarget].table;
      mark.bit = static_cast<std::uint8_t>(1u << next++);
    }
  }
  return marks;
}();
// The number a value of one to three digits without leading zeros writes; 1000 for any other value.
[[gnu::always_inline]] inline std::size_t smallNumber(std::string_view v) {
  const auto digit = [&](std::size_t i) { return static_cast<unsigned char>(v[i] - '0'); };
  switch (v.size()) {
    case 1: return digit(0) <= 9 ? digit(0) : 1000;
    case 2: return digit(0) - 1u <= 8 && digit(1) <= 9 ? digit(0) * 10u + digit(1) : 1000;
    case 3:
      return digit(0) - 1u <= 8 && digit(1) <= 9 && digit(2) <= 9 ? digit(0) * 100u + digit(1) * 10u + digit(2) : 1000;
    default: return 1000;
  }
}

// A field's value, empty past the line's fields.
std::string_view valueAt(const Line& line, std::size_t field) {
  return field < line.fieldCount ? line.value(field) : std::string_view();
}

// The references whose code is one field's value as written (not several fields, not caseless).
constexpr auto kPlainCode = [] {
  std::array<bool, std::size(kFileRules)> plain{};
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    const std::int16_t table = kReferTargets[rule.firstTarget].table;
    plain[r] = rule.kind == RuleKind::Refers && rule.fieldCount == 1 && (table < 0 || !kCodeTables[table].caseless);
  }
  return plain;
}();

// The Unique rules under a parent on one number of up to three digits (NUM_ITEM): judged on bits.
constexpr auto kSmallNumber = [] {
  std::array<bool, std::size(kFileRules)> small{};
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    if (rule.kind != RuleKind::Unique || rule.scope != RuleScope::Parent || rule.fieldCount != 1) continue;
    const Field& f =
        kFields[kShapes[kRecords[static_cast<std::size_t>(rule.record)].firstShape].firstField + rule.fields[0]];
    small[r] = f.type == 'N' && f.size > 0 && f.size <= 3 && f.decimals == 0;
  }
  return small;
}();

// The rules on a line's children (Requires, Forbids under the line) whose other tests read only kept
// lines, by record, as bits of its rules: nothing of them is judged on the line's own values, so the
// line waits for its children with no work at its call beyond a Requires' tests on kept lines.
constexpr auto kDeferred = [] {
  std::array<std::uint64_t, kRecordCount> deferred{};
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    if ((rule.kind != RuleKind::Requires && rule.kind != RuleKind::Forbids) || rule.when != RuleWhen::Close) continue;
    bool ownValues = false;
    for (std::size_t t = rule.firstTest; t < rule.firstTest + rule.testCount; ++t)
      ownValues = ownValues ||
                  (kRuleTests[t].record < 0 && kRuleTests[t].op != TestOp::Has && kRuleTests[t].op != TestOp::HasNot);
    if (ownValues) continue;
    const auto record = static_cast<std::size_t>(rule.record);
    deferred[record] |= std::uint64_t{1} << (r - kRulesOf[record].first);
  }
  return deferred;
}();
// The Forbids rules of each record, as bits of its rules.
constexpr auto kForbids = [] {
  std::array<std::uint64_t, kRecordCount> forbids{};
  for (std::size_t r = 0; r < std::size(kFileRules); ++r)
    if (kFileRules[r].kind == RuleKind::Forbids)
      forbids[static_cast<std::size_t>(kFileRules[r].record)] |=
          std::uint64_t{1} << (r - kRulesOf[static_cast<std::size_t>(kFileRules[r].record)].first);
  return forbids;
}();
// How a rule is judged at the line's call: a reference to the code of one field (found again
// without a look-up when the field repeats the last value), a number unique under the parent, or
// every other rule, the whole way.
enum class AtCallWay : std::uint8_t { Refer, Unique, Whole };
struct AtCallStep {
  std::uint16_t rule = 0;
  std::uint8_t field = 0;
  AtCallWay way = AtCallWay::Whole;
};
// The rules with work at the line's call, by record: all but those judged whole among its children
// and the unused codes (judged at the end); and the same without the references to one field, for
// a line whose referred fields repeat those of the record's line before (see ReferMemo).
struct AtCall {
  std::array<AtCallStep, std::size(kFileRules)> steps{};
  std::array<RuleRange, kRecordCount> of{};
  std::array<AtCallStep, std::size(kFileRules)> others{};
  std::array<RuleRange, kRecordCount> othersOf{};
  // The fields those references read, each once by record.
  std::array<std::uint8_t, std::size(kFileRules)> referFields{};
  std::array<RuleRange, kRecordCount> referFieldsOf{};
};
constexpr AtCall kAtCall = [] {
  AtCall at;
  std::uint16_t n = 0, others = 0, fields = 0;
  const auto add = [](std::array<RuleRange, kRecordCount>& of, std::size_t record, std::uint16_t& count) {
    RuleRange& range = of[record];
    if (range.count == 0) range.first = count;
    ++range.count;
    return count++;
  };
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    const auto record = static_cast<std::size_t>(rule.record);
    if ((kDeferred[record] >> (r - kRulesOf[record].first) & 1) || rule.kind == RuleKind::Unused) continue;
    AtCallStep& step = at.steps[add(at.of, record, n)];
    step.rule = static_cast<std::uint16_t>(r);
    step.field = rule.fields[0];
    step.way = rule.kind == RuleKind::Refers && rule.fieldCount == 1 && rule.when != RuleWhen::Block ? AtCallWay::Refer
               : kSmallNumber[r]                                                                     ? AtCallWay::Unique
                                                                                                     : AtCallWay::Whole;
    if (step.way != AtCallWay::Refer) {
      at.others[add(at.othersOf, record, others)] = step;
      continue;
    }
    const RuleRange known = at.referFieldsOf[record];
    bool seen = false;
    for (std::size_t k = known.first; k < known.first + known.count; ++k)
      seen = seen || at.referFields[k] == step.field;
    if (!seen) at.referFields[add(at.referFieldsOf, record, fields)] = step.field;
  }
  return at;
}();
// The codes a record's line names that prefetch() asks for: each field and table of a reference to
// one field as written, once by record.
struct Prefetch {
  std::uint8_t field = 0;
  std::int16_t table = -1;
};
struct Prefetches {
  std::array<Prefetch, std::size(kFileRules)> of{};
  std::array<RuleRange, kRecordCount> range{};
};
constexpr Prefetches kPrefetches = [] {
  Prefetches p;
  std::uint16_t n = 0;
  for (std::size_t record = 0; record < kRecordCount; ++record) {
    const RuleRange steps = kAtCall.of[record];
    RuleRange& range = p.range[record];
    range.first = n;
    for (std::size_t k = steps.first; k < steps.first + steps.count; ++k) {
      const std::size_t r = kAtCall.steps[k].rule;
      const FileRule& rule = kFileRules[r];
      const std::int16_t table = kReferTargets[rule.firstTarget].table;
      if (!kPlainCode[r] || table < 0) continue;
      bool seen = false;
      for (std::size_t i = range.first; i < range.first + range.count; ++i)
        seen = seen || (p.of[i].field == rule.fields[0] && p.of[i].table == table);
      if (seen) continue;
      ++range.count;
      p.of[n++] = {rule.fields[0], table};
    }
  }
  return p;
}();
// The parts of each table, as bits of kTableParts.
constexpr auto kPartsOf = [] {
  std::array<std::uint32_t, std::size(kCodeTables)> parts{};
  for (std::size_t p = 0; p < std::size(kTableParts); ++p)
    if (kTableParts[p].table >= 0) parts[static_cast<std::size_t>(kTableParts[p].table)] |= 1u << p;
  return parts;
}();
constexpr std::size_t kReferFieldCount = [] {
  std::size_t n = 0;
  for (const RuleRange& range : kAtCall.referFieldsOf) n += range.count;
  return n;
}();

static_assert(std::size(kTableParts) <= 32);
// A line's rules that wait for its children are bits of one word.
static_assert(std::ranges::all_of(kRulesOf, [](const RuleRange& r) { return r.count <= 64; }));
// At most one reference of a record waits for the children: the line keeps one value.
static_assert([] {
  std::array<int, kRecordCount> waiting{};
  for (const FileRule& rule : kFileRules)
    if (rule.kind == RuleKind::Refers && rule.when == RuleWhen::Close &&
        ++waiting[static_cast<std::size_t>(rule.record)] > 1)
      return false;
  return true;
}());

// A participant's line: its code, and what the keys of the documents it issues repeat.
constexpr int kParticipant = recordIndex("0150");
constexpr int kParticipantCode = fieldIndex("0150", "COD_PART");
constexpr int kParticipantCnpj = fieldIndex("0150", "CNPJ");
constexpr int kParticipantMunicipality = fieldIndex("0150", "COD_MUN");
static_assert(kParticipant >= 0 && kParticipantCode >= 0 && kParticipantCnpj >= 0 && kParticipantMunicipality >= 0);
constexpr bool kKeysNameParticipants = std::ranges::any_of(kFileRules, [](const FileRule& rule) {
  return rule.kind == RuleKind::Key && (rule.detail & (kKeyParticipantCnpj | kKeyParticipantUf));
});

constexpr int kHeaderUf = fieldIndex("0000", "UF");
constexpr int kHeaderCnpj = fieldIndex("0000", "CNPJ");
static_assert(kHeaderUf >= 0 && kHeaderCnpj >= 0);

// The values of the tests, split once.
const ValueLists& valueLists() {
  static const ValueLists lists(kRuleTests);
  return lists;
}
// The expressions of the tests, each compiled when first read.
bool matches(std::string_view v, std::size_t expression) {
  static const Expressions compiled(kRuleExpressions);
  return compiled.matches(v, expression);
}

// The upper-case letter of a Windows-1252 byte (accented letters included).
char upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 0x20);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);  // š œ ž
  if (u == 0xFF) return static_cast<char>(0x9F);                                // ÿ
  return c;
}

// The first day of the month `back` months before the day's.
std::uint32_t monthsBefore(std::uint32_t day, std::uint32_t back) {
  std::uint32_t months = day / 10000 * 12 + (day / 100 % 100 - 1);
  months = months >= back ? months - back : 0;
  return months / 12 * 10000 + (months % 12 + 1) * 100 + 1;
}

}  // namespace

bool FileRules::SeenSet::insert(Seen key) {
  key.a |= 1;
  if (2 * (count_ + 1) > slots_.size()) {
    // Grown to keep it at most half full.
    std::vector<Seen> old(std::max<std::size_t>(64, 2 * slots_.size()), Seen{0, 0});
    old.swap(slots_);
    count_ = 0;
    for (const Seen& s : old)
      if (s.a) insert(s);
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(key.b) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == key) return false;
    if (!slots_[i].a) {
      slots_[i] = key;
      ++count_;
      return true;
    }
  }
}

void FileRules::SeenSet::clear() {
  if (count_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), Seen{0, 0});
  count_ = 0;
}

void FileRules::start(std::uint8_t version) {
  version_ = version;
  codes_.assign(std::size(kCodeTables), CodeSet{});
  largeTables_ = false;
  lastDeclared_.assign(std::size(kCodeTables), CodeSet::kNone);
  uniques_.assign(std::size(kFileRules), Uniques{});
  conditions_.assign(std::size(kFileRules), 0);
  firstLine_.assign(std::size(kFileRules), 0);
  kept_.assign(kRecordCount, KeptLine{});
  participants_.clear();
  pending_.set = false;
  ++keptStamp_;
  keptStamps_.assign(kRecordCount, keptStamp_);
  periodMemos_.assign(std::size(kFileRules), PeriodMemo{});
  keptTests_.resize(std::size(kRuleTests));
  ownTests_.resize(std::size(kRuleTests));
  ++declaredStamp_;
  tableStamps_.assign(std::size(kCodeTables), 0);
  recent_.assign(std::size(kFileRules), Recent{});
  waiting_.assign(kRecordCount, Waiting{});
  referMemo_.assign(kRecordCount, ReferMemo{});
  referValues_.assign(kReferFieldCount, ShortValue{});
  openCount_ = 0;
  blockReferences_.clear();
}

bool FileRules::testsHold(std::uint16_t first, std::uint16_t count, const Line& line,
                          const std::bitset<kRecordCount>* children, bool keptToo) const {
  for (std::size_t t = first; t < static_cast<std::size_t>(first) + count; ++t) {
    const RuleTest& test = kRuleTests[t];
    if (test.op == TestOp::Has || test.op == TestOp::HasNot) {
      if (children && (*children)[static_cast<std::size_t>(test.child)] != (test.op == TestOp::Has)) return false;
      continue;
    }
    if (children && (!keptToo || test.record < 0)) continue;  // judged at the line's call
    if (test.record < 0) {
      const std::string_view v = valueAt(line, test.field);
      // A test gives the answer it gave the last value alike: lines repeat their kinds, models, situations.
      const ShortValue form = shortValue(v);
      if (form.size > ShortValue::kLongest) {
        if (!valueHolds(t, v)) return false;
        continue;
      }
      OwnTest& last = ownTests_[t];
      if (!last.known || !(last.value == form)) last = {form, valueHolds(t, v), true};
      if (!last.holds) return false;
      continue;
    }
    // A test on another record's line gives the same answer until that line changes.
    std::uint64_t& known = keptTests_[t];
    if (const std::uint64_t stamp = keptStamps_[static_cast<std::size_t>(test.record)]; known >> 1 != stamp) {
      const KeptLine& kept = kept_[static_cast<std::size_t>(test.record)];
      // A record absent from the file fails every test.
      known = stamp << 1 | (kept.present && valueHolds(t, kept.value(test.field)));
    }
    if (!(known & 1)) return false;
  }
  return true;
}

template <std::size_t T>
bool FileRules::testAtCall(const Line& line) const {
  static constexpr RuleTest kTest = kRuleTests[T];
  if constexpr (kTest.op == TestOp::Has || kTest.op == TestOp::HasNot) {
    return true;  // judged when the children are known
  } else if constexpr (kTest.record < 0) {
    const std::string_view v = valueAt(line, kTest.field);
    // A test gives the answer it gave the last value alike: lines repeat their kinds, models, situations.
    const ShortValue form = shortValue(v);
    if (form.size > ShortValue::kLongest) return valueHolds(T, v);
    OwnTest& last = ownTests_[T];
    if (!last.known || !(last.value == form)) last = {form, valueHolds(T, v), true};
    return last.holds;
  } else {
    // A test on another record's line gives the same answer until that line changes.
    std::uint64_t& known = keptTests_[T];
    if (const std::uint64_t stamp = keptStamps_[static_cast<std::size_t>(kTest.record)]; known >> 1 != stamp) {
      const KeptLine& kept = kept_[static_cast<std::size_t>(kTest.record)];
      // A record absent from the file fails every test.
      known = stamp << 1 | (kept.present && valueHolds(T, kept.value(kTest.field)));
    }
    return known & 1;
  }
}

template <std::uint16_t First, std::uint16_t Count>
bool FileRules::holdsAtCall(const Line& line) const {
  return [&]<std::size_t... K>(std::index_sequence<K...>) { return (testAtCall<First + K>(line) && ...); }
  (std::make_index_sequence<Count>{});
}

bool FileRules::valueHolds(std::size_t t, std::string_view v) {
  const RuleTest& test = kRuleTests[t];
  switch (test.op) {
    case TestOp::Equal: return valueLists().oneOf(v, t);
    case TestOp::NotEqual: return !valueLists().oneOf(v, t);
    default: return matches(v, static_cast<std::size_t>(test.expression));
  }
}

// The code a Declares or Refers line names: its field, or its fields joined (E100's period); in
// capitals for a caseless table.
std::string_view FileRules::code(const FileRule& rule, const Line& line) {
  const auto at = [&](std::size_t k) {
    return rule.fields[k] < line.fieldCount ? line.value(rule.fields[k]) : std::string_view();
  };
  const std::int16_t table = kReferTargets[rule.firstTarget].table;
  const bool caseless = table >= 0 && kCodeTables[table].caseless;
  // Capitals, digits and signs are their own capitals: most units are written so.
  const auto plain = [](std::string_view v) {
    for (const char c : v)
      if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  };
  if (rule.fieldCount == 1 && (!caseless || plain(at(0)))) return at(0);
  scratch_.clear();
  for (std::size_t k = 0; k < rule.fieldCount; ++k) {
    const std::string_view v = at(k);
    if (v.empty()) return {};
    if (k > 0) scratch_ += '\x1f';
    scratch_ += v;
  }
  if (caseless) std::transform(scratch_.begin(), scratch_.end(), scratch_.begin(), upper);
  return scratch_;
}

// Looks the code up in the rule's tables, counting it as used in each table it is declared in.
FileRules::Found FileRules::lookUp(const FileRule& rule, std::string_view code) {
  Found found = Found::Missing;
  for (std::size_t k = rule.firstTarget; k < rule.firstTarget + rule.targetCount; ++k) {
    const ReferTarget& target = kReferTargets[k];
    if (target.external) {
      found = std::max(found, Found::Unknowable);
      continue;
    }
    std::string_view key = code;
    // A caseless table among alternatives that are not.
    if (kCodeTables[target.table].caseless && k != rule.firstTarget) {
      folded_.assign(code);
      std::transform(folded_.begin(), folded_.end(), folded_.begin(), upper);
      key = folded_;
    }
    CodeSet& codes = codes_[static_cast<std::size_t>(target.table)];
    CodeSet::Ref ref;
    if (target.table == foundTable_ && key == foundCode_) {
      ref = found_;
    } else {
      ref = codes.find(key);
      if (ref == CodeSet::kNone) continue;
      if (key.data() != folded_.data() && key.data() != scratch_.data()) {
        foundTable_ = target.table;
        foundCode_ = key;
        found_ = ref;
      }
    }
    CodeSet::Entry& entry = codes.entry(ref);
    entry.used = true;
    const bool inPart = target.part < 0 || (entry.parts >> target.part & 1u);
    found = std::max(found, inPart ? Found::Found : Found::OutsidePart);
  }
  return found;
}

void FileRules::declare(std::size_t r, const FileRule& rule, const Line& line, std::uint64_t lineNumber,
                        std::uint64_t parentCount, std::vector<RuleBreach>& out) {
  const std::string_view key = code(rule, line);
  if (key.empty()) return;
  const auto table = static_cast<std::size_t>(kReferTargets[rule.firstTarget].table);
  ++declaredStamp_;
  ++tableStamps_[table];
  const bool caseless = kCodeTables[table].caseless;
  const std::string_view written = line.value(rule.fields[0]);
  CodeSet& codes = codes_[table];
  const auto [ref, added] = codes.insert(key, caseless ? written : key);
  lastDeclared_[table] = ref;
  largeTables_ = largeTables_ || codes.size() >= kLargeTable;
  if (ref == CodeSet::kNone) return;
  CodeSet::Entry& entry = codes.entry(ref);
  if (added) entry.line = lineNumber;
  for (std::uint32_t parts = kPartsOf[table]; parts; parts &= parts - 1) {
    const auto p = static_cast<std::size_t>(std::countr_zero(parts));
    if (holds(kTableParts[p].firstTest, static_cast<std::uint16_t>(kTableParts[p].testCount), line, nullptr))
      entry.parts |= 1u << p;
  }
  if (!inVersion(rule) || !holds(rule.firstTest, rule.testCount, line, nullptr)) return;
  bool repeated = false;
  if (rule.scope == RuleScope::File) {
    // A caseless table refuses the same code written alike; written otherwise it is taken as the same unit.
    repeated = !added && (!caseless || codes.written(ref) == written);
  } else if (rule.scope == RuleScope::Parent) {
    Uniques& u = uniques_[r];
    if (u.parentCount != parentCount) {
      u.seen.clear();
      u.parentCount = parentCount;
    }
    const TextHash h = hashText(key);
    repeated = !u.seen.insert({h.a, h.b});
  }
  if (repeated)
    out.push_back({&rule, rule.fields[0], std::string(written), "já declarado na linha " + std::to_string(entry.line)});
}

// What the key's parts say against the line and the file's opening; empty when they agree.
std::string FileRules::keyProblem(const FileRule& rule, const Line& line) const {
  const auto at = [&](std::size_t k) {
    return rule.fields[k] < line.fieldCount ? line.value(rule.fields[k]) : std::string_view();
  };
  const std::string_view key = at(0);
  const std::uint16_t parts = rule.detail;
  if (key.size() != 44 || !allDigits(key)) return {};  // the field's own check tells
  const std::string_view model = key.substr(20, 2);
  const bool cfe = model == "59" || model == "60";  // CF-e: equipment 23-31, number 32-37
  if (parts & kKeyCheckDigit) {
    int sum = 0, weight = 2;
    for (std::size_t i = 43; i-- > 0;) {
      sum += (key[i] - '0') * weight;
      weight = weight == 9 ? 2 : weight + 1;
    }
    if (mod11(sum) != key[43] - '0') return "dígito verificador não confere";
  }
  const KeptLine& header = kept_[0];
  const std::string_view uf = header.value(static_cast<std::size_t>(kHeaderUf));
  // A CNPJ of 0000 that its own check refuses (reported there) is no reference to compare keys with:
  // every document would repeat that one error.
  std::string_view cnpj;
  if (parts & (kKeyCnpj | kKeyCnpj14)) {
    cnpj = header.value(static_cast<std::size_t>(kHeaderCnpj));
    if (!isCnpj(cnpj)) cnpj = {};
  }
  if ((parts & kKeyUf) && !uf.empty() && key.substr(0, 2) != ufCode(uf))
    return "a UF da chave (" + std::string(key.substr(0, 2)) + ") não é a do registro 0000 (" + std::string(uf) + ")";
  if ((parts & kKeyCnpj) && cnpj.size() == 14 && key.substr(6, 8) != cnpj.substr(0, 8))
    return "o CNPJ base do emitente na chave (" + std::string(key.substr(6, 8)) + ") não é o do registro 0000";
  if ((parts & kKeyCnpj14) && cnpj.size() == 14 && key.substr(6, 14) != cnpj)
    return "o CNPJ do emitente na chave (" + std::string(key.substr(6, 14)) + ") não é o do registro 0000";
  if (parts & (kKeyParticipantCnpj | kKeyParticipantUf)) {
    // A participant not declared has its reason from its own field.
    const auto it = participants_.find(std::string(at(5)));
    if (it != participants_.end()) {
      const auto& [partCnpj, municipality] = it->second;
      if ((parts & kKeyParticipantCnpj) && isCnpj(partCnpj) && key.substr(6, 8) != partCnpj.substr(0, 8))
        return "o CNPJ base do emitente na chave (" + std::string(key.substr(6, 8)) + ") não é o do participante (" +
               partCnpj.substr(0, 8) + ")";
      if ((parts & kKeyParticipantUf) && municipality.size() == 7 && allDigits(municipality) &&
          municipality != "9999999" && key.substr(0, 2) != std::string_view(municipality).substr(0, 2))
        return "a UF da chave (" + std::string(key.substr(0, 2)) + ") não é a do município do participante (" +
               municipality + ")";
    }
  }
  if ((parts & kKeyModel) && !at(1).empty() && model != at(1))
    return "o modelo na chave (" + std::string(model) + ") não é o do registro";
  const auto sameNumber = [](std::string_view inKey, std::string_view field) {
    if (!allDigits(field)) return true;  // a series of letters is not in the key: nothing to compare
    while (inKey.size() > 1 && inKey.front() == '0') inKey.remove_prefix(1);
    while (field.size() > 1 && field.front() == '0') field.remove_prefix(1);
    return inKey == field;
  };
  if ((parts & kKeySeries) && !cfe && !at(2).empty() && !sameNumber(key.substr(22, 3), at(2)))
    return "a série na chave (" + std::string(key.substr(22, 3)) + ") não é a do registro";
  const std::string_view number = cfe ? key.substr(31, 6) : key.substr(25, 9);
  if ((parts & kKeyNumber) && !at(3).empty() && !sameNumber(number, at(3)))
    return "o número na chave (" + std::string(number) + ") não é o do registro";
  const std::string_view day = at(4);
  if ((parts & kKeyMonth) && day.size() == 8 &&
      (key.substr(2, 2) != day.substr(6, 2) || key.substr(4, 2) != day.substr(2, 2)))
    return "o ano e mês da chave (" + std::string(key.substr(2, 4)) + ") não são os da data do registro";
  return {};
}

bool FileRules::periodBroken(const FileRule& rule, const Line& line) const {
  const std::string_view v = rule.fields[0] < line.fieldCount ? line.value(rule.fields[0]) : std::string_view();
  const auto relation = static_cast<PeriodRelation>(rule.detail);
  const PeriodReference& ref = rule.reference;
  const auto refValue = [&](std::size_t k) {
    if (ref.record >= 0) return kept_[static_cast<std::size_t>(ref.record)].value(ref.fields[k]);
    return ref.fields[k] < line.fieldCount ? line.value(ref.fields[k]) : std::string_view();
  };
  if (relation == PeriodRelation::NotAfterStart) {
    const auto month = monthOf(v);
    const auto start = dateOf(refValue(0));
    return month && start && *month > *start / 100;
  }
  const auto day = dateOf(v);
  if (!day) return false;  // empty, or not a day: not checked
  if (relation <= PeriodRelation::EqualsEnd) {
    const auto from = dateOf(refValue(0));
    const auto to = dateOf(refValue(1));
    switch (relation) {
      case PeriodRelation::Within: return from && to && (*day < *from || *day > *to);
      case PeriodRelation::NotAfterEnd: return to && *day > *to;
      case PeriodRelation::NotBeforeStart: return from && *day < *from;
      case PeriodRelation::BeforeStart: return from && *day >= *from;
      case PeriodRelation::BeforeEnd: return to && *day >= *to;
      case PeriodRelation::EqualsStart: return from && *day != *from;
      default: return to && *day != *to;
    }
  }
  std::optional<std::uint32_t> other = ref.date ? std::optional<std::uint32_t>(ref.date) : dateOf(refValue(0));
  if (!other) return false;
  if (ref.monthsBack) other = monthsBefore(*other, ref.monthsBack);
  switch (relation) {
    case PeriodRelation::NotAfter: return *day > *other;
    case PeriodRelation::NotBefore: return *day < *other;
    case PeriodRelation::Same: return *day != *other;
    case PeriodRelation::Before: return *day >= *other;
    default: return *day <= *other;
  }
}

// The line of a test that reads only children.
static const Line kNoLine{};

// Judges the waiting lines of `level` and deeper: their children are all known.
void FileRules::close(std::size_t level, std::vector<RuleBreach>& out) {
  while (openCount_ > 0 && kRecords[open_[openCount_ - 1].record].level >= level) {
    const Open& open = open_[--openCount_];
    const std::size_t first = kRulesOf[open.record].first;
    const std::uint64_t deferred = kDeferred[open.record];
    std::uint64_t waiting = open.waiting;
    if (open.children.none()) waiting &= ~kForbids[open.record];  // nothing under it to forbid
    for (; waiting; waiting &= waiting - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(waiting));
      const FileRule& rule = kFileRules[first + place];
      bool broken = rule.kind == RuleKind::Refers;  // a reference waits only when the call found it broken
      if (rule.kind == RuleKind::Requires || rule.kind == RuleKind::Forbids) {
        bool any = false;
        for (std::size_t k = rule.firstTarget; k < rule.firstTarget + rule.targetCount; ++k)
          any = any || open.children[static_cast<std::size_t>(kRecordTargets[k].record)];
        broken = any != (rule.kind == RuleKind::Requires);
      }
      if (!broken) continue;
      // A Forbids judged whole: its version and tests on kept lines too.
      const bool whole = (deferred & kForbids[open.record]) >> place & 1;
      if (whole && !inVersion(rule)) continue;
      if (!holds(rule.firstTest, rule.testCount, kNoLine, &open.children, whole)) continue;
      out.push_back({&rule,
                     rule.fieldCount ? rule.fields[0] : RuleBreach::kNoField,
                     rule.kind == RuleKind::Refers ? open.value : std::string(),
                     {},
                     open.line});
    }
  }
}

FileRules::Open* FileRules::openLine(std::size_t record, std::uint64_t lineNumber, std::uint64_t waiting) {
  if (openCount_ == open_.size()) open_.emplace_back();
  Open* open = &open_[openCount_++];
  open->record = record;
  open->line = lineNumber;
  open->children.reset();
  open->waiting = waiting;
  return open;
}

// At a block's closing: the references to codes that block 0 may declare after them.
void FileRules::resolveBlock(std::size_t block, std::vector<RuleBreach>& out) {
  std::size_t kept = 0;
  for (BlockReference& ref : blockReferences_) {
    const FileRule& rule = kFileRules[ref.rule];
    if (kRecords[static_cast<std::size_t>(rule.record)].block != block) {
      blockReferences_[kept++] = std::move(ref);
      continue;
    }
    const Found found = lookUp(rule, ref.code);
    if (ref.applies && (found == Found::OutsidePart || (found == Found::Missing && rule.reportsMissing)))
      out.push_back({&rule, rule.fields[0], std::move(ref.code), {}, ref.line});
  }
  blockReferences_.resize(kept);
}

// Each record's line is judged by a function of its own, made by the compiler from the record's
// rules (lineOf<R>): the rules' kinds, fields, tests and versions are constants there, and a record
// runs only the steps its rules have.
void FileRules::onLine(std::size_t record, const Line* placed, bool judged, std::uint64_t lineNumber,
                       std::uint64_t parentCount, std::vector<RuleBreach>& out) {
  static constexpr auto kLines = []<std::size_t... R>(std::index_sequence<R...>) {
    return std::array<LineJudge, kRecordCount>{&FileRules::lineOf<R>...};
  }
  (std::make_index_sequence<kRecordCount>{});
  (this->*kLines[record])(placed, judged, lineNumber, parentCount, out);
}

template <std::size_t R>
void FileRules::lineOf(const Line* placed, bool judged, std::uint64_t lineNumber, std::uint64_t parentCount,
                       std::vector<RuleBreach>& out) {
  static constexpr Record kRec = kRecords[R];
  if (pending_.set) {
    // The line before this one waits for children only if it has some: this line is one.
    pending_.set = false;
    if (kRec.level > kRecords[pending_.record].level) openLine(pending_.record, pending_.line, pending_.waiting);
  }
  if (openCount_ > 0) {
    if (kRecords[open_[openCount_ - 1].record].level >= kRec.level) close(kRec.level, out);
    for (std::size_t i = 0; i < openCount_; ++i) open_[i].children[R] = true;
  }
  if constexpr (kRec.kind == RecordKind::BlockClosing)
    if (!blockReferences_.empty()) resolveBlock(kRec.block, out);
  if constexpr (constexpr ChildMark kMark = kChildMarks[R]; kMark.table >= 0) {
    const auto table = static_cast<std::size_t>(kMark.table);
    if (lastDeclared_[table] != CodeSet::kNone) codes_[table].entry(lastDeclared_[table]).children |= kMark.bit;
  }
  static constexpr RuleRange kSteps = kAtCall.of[R];
  static constexpr std::uint64_t kDeferredHere = kDeferred[R];
  if constexpr (!kKept[R] && kDeferredHere == 0 && kSteps.count == 0 &&
                !(kKeysNameParticipants && R == static_cast<std::size_t>(kParticipant))) {
    return;  // nothing of this record's lines is judged at their call
  } else {
    if (!placed || !judged) return;
    const Line& line = *placed;
    foundTable_ = -1;
    if constexpr (kKept[R]) {
      KeptLine& kept = kept_[R];
      keptStamps_[R] = ++keptStamp_;
      kept.present = true;
      kept.text.assign(line.text, line.length);
      kept.fieldCount = line.fieldCount;
      std::copy_n(line.starts.begin(), line.fieldCount + 1, kept.starts.begin());
    }
    if constexpr (kKeysNameParticipants && R == static_cast<std::size_t>(kParticipant)) {
      std::pair<std::string, std::string>& p = participants_[std::string(valueAt(line, kParticipantCode))];
      p.first.assign(valueAt(line, kParticipantCnpj));
      p.second.assign(valueAt(line, kParticipantMunicipality));
    }
    Open* open = nullptr;
    if constexpr (kDeferredHere != 0) {
      // Forbids wait whole: most lines have no children, and then nothing is forbidden. A Requires
      // waits only when its tests on kept lines hold now (they read the line's ancestors, which stay
      // until it closes).
      static constexpr std::uint64_t kForbidsHere = kDeferredHere & kForbids[R];
      std::uint64_t waiting = 0;
      if constexpr ((kDeferredHere & ~kForbidsHere) != 0) {
        // Those tests give the same answers until a kept line or the version changes.
        Waiting& waits = waiting_[R];
        if (waits.stamp != keptStamp_ || waits.version != version_) {
          waits = {keptStamp_, version_, 0};
          waits.required = requiredNow<R>(line);
        }
        waiting = waits.required;
      }
      // With only Forbids waiting, the line is followed only when its first child comes.
      if (waiting)
        open = openLine(R, lineNumber, waiting | kForbidsHere);
      else if constexpr (kForbidsHere != 0)
        pending_ = {R, lineNumber, kForbidsHere, true};
    }
    // The references to one field give what they gave for the record's line before when their fields
    // repeat its values, no code was declared since and none was broken: only the other rules are judged.
    static constexpr RuleRange kFields = kAtCall.referFieldsOf[R];
    if constexpr (kFields.count > 0) {
      ReferMemo& memo = referMemo_[R];
      bool repeated = memo.stamp == declaredStamp_ && memo.clean;
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        (
            [&] {
              constexpr std::size_t k = kFields.first + K;
              const ShortValue value = fieldForm(line, kAtCall.referFields[k]);
              if (value.size <= ShortValue::kLongest && value == referValues_[k]) return;
              referValues_[k] = value;
              repeated = false;
            }(),
            ...);
      }
      (std::make_index_sequence<kFields.count>{});
      memo.stamp = declaredStamp_;
      memo.clean = true;
      if (repeated) {
        judgeSteps<R, true>(line, lineNumber, parentCount, open, out);
        return;
      }
    }
    judgeSteps<R, false>(line, lineNumber, parentCount, open, out);
  }
}

// The Requires among `required` (bits of the record's rules) whose version holds and whose tests
// on kept lines hold for this line.
template <std::size_t R>
std::uint64_t FileRules::requiredNow(const Line& line) const {
  static constexpr std::size_t kFirst = kRulesOf[R].first;
  std::uint64_t now = 0;
  [&]<std::size_t... P>(std::index_sequence<P...>) {
    (
        [&] {
          if constexpr ((kDeferred[R] & ~kForbids[R]) >> P & 1) {
            static constexpr const FileRule& kRule = kFileRules[kFirst + P];
            if (inVersion(kRule) && holdsAtCall<kRule.firstTest, kRule.testCount>(line)) now |= std::uint64_t{1} << P;
          }
        }(),
        ...);
  }
  (std::make_index_sequence<kRulesOf[R].count>{});
  return now;
}

// The rules of the record's line at its call, in the catalogue's order: all of them, or those
// that are not references to one field (`repeated`).
template <std::size_t R, bool Repeated>
void FileRules::judgeSteps(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount, Open*& open,
                           std::vector<RuleBreach>& out) {
  static constexpr RuleRange kRange = Repeated ? kAtCall.othersOf[R] : kAtCall.of[R];
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (judgeStep<R, Repeated, kRange.first + K>(line, lineNumber, parentCount, open, out), ...);
  }
  (std::make_index_sequence<kRange.count>{});
}

template <std::size_t Record, bool Repeated, std::size_t K>
void FileRules::judgeStep(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount, Open*& open,
                          std::vector<RuleBreach>& out) {
  static constexpr AtCallStep Step = (Repeated ? kAtCall.others : kAtCall.steps)[K];
  static constexpr std::size_t kRuleIndex = Step.rule;
  static constexpr const FileRule& kRule = kFileRules[kRuleIndex];
  if constexpr (Step.way == AtCallWay::Refer) {
    const std::string_view v = valueAt(line, Step.field);
    if (v.empty()) return;
    // Every reference counts as a use, whatever its condition. The lines that follow often name
    // the code the line before named (items, units, natures): found again without a look-up
    // while no code was declared since.
    Recent& recent = recent_[kRuleIndex];
    if (const std::uint64_t stamp = tablesStamp(kRule); recent.stamp != stamp || std::string_view(recent.code) != v) {
      recent.found = lookUp(kRule, kPlainCode[kRuleIndex] ? v : code(kRule, line));
      recent.code.assign(v);
      recent.stamp = stamp;
    }
    if (!brokenReference(kRule, recent.found)) return;
    referMemo_[Record].clean = false;
    // Broken, if the rule applies to the line: told now, or when the children its condition reads are known.
    if (refused(line, Step.field) || !inVersion(kRule) || !holdsAtCall<kRule.firstTest, kRule.testCount>(line)) return;
    if constexpr (kRule.when == RuleWhen::Call)
      out.push_back({&kRule, Step.field, std::string(v), {}});
    else
      waitForChildren(Record, kRuleIndex, lineNumber, open)->value = v;
  } else if constexpr (Step.way == AtCallWay::Unique) {
    if (refused(line, Step.field) || !inVersion(kRule) || !holdsAtCall<kRule.firstTest, kRule.testCount>(line)) return;
    Uniques& u = uniques_[kRuleIndex];
    if (u.parentCount != parentCount) {
      u.seen.clear();
      u.small.reset();
      u.parentCount = parentCount;
    }
    // A number of one to three digits written without leading zeros (NUM_ITEM): a bit of its own.
    const std::string_view v = valueAt(line, Step.field);
    if (const std::size_t n = smallNumber(v); n < 1000) {
      if (u.small[n]) out.push_back({&kRule, Step.field, std::string(v), {}});
      u.small[n] = true;
    } else {
      judgeUnique(kRuleIndex, line, parentCount, out);
    }
  } else {
    judgeWhole<Record, kRuleIndex>(line, lineNumber, parentCount, open, out);
  }
}

void FileRules::judgeUnique(std::size_t r, const Line& line, std::uint64_t parentCount, std::vector<RuleBreach>& out) {
  const FileRule& rule = kFileRules[r];
  const std::size_t field = rule.fields[0];
  Uniques& u = uniques_[r];
  if (rule.scope == RuleScope::Parent && u.parentCount != parentCount) {
    u.seen.clear();
    u.small.reset();
    u.parentCount = parentCount;
  }
  // The values one after another, each hash seeded by the ones before it (and its length).
  TextHash h{};
  bool any = false;
  for (std::size_t k = 0; k < rule.fieldCount; ++k) {
    const std::string_view v = valueAt(line, rule.fields[k]);
    any = any || !v.empty();
    h = hashText(v, h);
  }
  if (any && !u.seen.insert({h.a, h.b})) out.push_back({&rule, field, std::string(line.value(field)), {}});
}

FileRules::Open* FileRules::waitForChildren(std::size_t record, std::size_t r, std::uint64_t lineNumber, Open*& open) {
  if (!open) {
    open = openLine(record, lineNumber, pending_.set ? pending_.waiting : 0);
    pending_.set = false;
  }
  open->waiting |= std::uint64_t{1} << (r - kRulesOf[record].first);
  return open;
}

template <std::size_t Record, std::size_t R>
[[gnu::noinline]] void FileRules::judgeWhole(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount,
                                             Open*& open, std::vector<RuleBreach>& out) {
  static constexpr const FileRule& kRule = kFileRules[R];
  const FileRule& rule = kRule;
  static constexpr std::size_t kField = kRule.fieldCount ? kRule.fields[0] : RuleBreach::kNoField;
  const std::size_t field = kField;
  // A value its field refuses already has its reason; rules on it would only repeat it.
  const bool isRefused = refused(line, field);
  const auto applies = [&] { return inVersion(kRule) && holdsAtCall<kRule.firstTest, kRule.testCount>(line); };
  if constexpr (kRule.kind == RuleKind::Declares) {
    declare(R, rule, line, lineNumber, parentCount, out);
  } else if constexpr (kRule.kind == RuleKind::Refers) {
    const std::string_view key = code(rule, line);
    if (key.empty()) return;
    if constexpr (kRule.when == RuleWhen::Block) {
      blockReferences_.push_back(
          {static_cast<std::uint16_t>(R), std::string(key), lineNumber, !isRefused && applies()});
      return;
    } else {
      Recent& recent = recent_[R];
      if (const std::uint64_t stamp = tablesStamp(rule);
          recent.stamp != stamp || std::string_view(recent.code) != key) {
        recent.found = lookUp(rule, key);
        recent.code.assign(key);
        recent.stamp = stamp;
      }
      if (!brokenReference(rule, recent.found)) return;
      if (isRefused || !applies()) return;
      if constexpr (kRule.when == RuleWhen::Call)
        out.push_back({&rule, field, std::string(line.value(field)), {}});
      else
        waitForChildren(Record, R, lineNumber, open)->value = line.value(field);
    }
  } else {
    if (isRefused || !applies()) return;
    if constexpr (kRule.kind == RuleKind::Unique) {
      judgeUnique(R, line, parentCount, out);
    } else if constexpr (kRule.kind == RuleKind::Key) {
      if (std::string problem = keyProblem(rule, line); !problem.empty())
        out.push_back({&rule, field, std::string(line.value(field)), std::move(problem)});
    } else if constexpr (kRule.kind == RuleKind::Period) {
      // The answer given to the last dates alike: the documents of one day follow one another.
      static constexpr PeriodReference kReference = kRule.reference;
      const ShortValue own = fieldForm(line, kRule.fields[0]);
      ShortValue other{};
      std::uint64_t stamp = 0;
      if constexpr (kReference.record >= 0)
        stamp = keptStamps_[static_cast<std::size_t>(kReference.record)];
      else if constexpr (kReference.fields[0] < kMaxFields)
        other = fieldForm(line, kReference.fields[0]);
      PeriodMemo& memo = periodMemos_[R];
      if (!memo.known || own.size > ShortValue::kLongest || other.size > ShortValue::kLongest || !(memo.own == own) ||
          !(memo.other == other) || memo.stamp != stamp)
        memo = {own, other, stamp, periodBroken(rule, line), true};
      if (memo.broken) out.push_back({&rule, field, std::string(line.value(field)), {}});
    } else if constexpr (kRule.kind == RuleKind::Counts) {
      ++conditions_[R];
    } else if constexpr (kRule.when == RuleWhen::End) {
      if (conditions_[R]++ == 0) firstLine_[R] = lineNumber;
    } else {
      // Requires, Forbids among the children: judged when the line's children are known.
      waitForChildren(Record, R, lineNumber, open);
    }
  }
}

void FileRules::prefetchLarge(std::size_t record, std::initializer_list<const char*> args) const {
  const RuleRange range = kPrefetches.range[record];
  for (std::size_t k = range.first; k < range.first + range.count; ++k) {
    const Prefetch p = kPrefetches.of[k];
    const CodeSet& codes = codes_[static_cast<std::size_t>(p.table)];
    if (p.field >= args.size() || codes.size() < kLargeTable) continue;
    if (const char* value = args.begin()[p.field]) codes.prefetch(value);
  }
}

void FileRules::onEnd(const std::array<std::uint64_t, kRecordCount>& counts, std::vector<RuleBreach>& out) {
  pending_.set = false;  // no child came: nothing forbidden
  close(0, out);
  for (std::size_t b = 0; !blockReferences_.empty() && b < 256; ++b) resolveBlock(b, out);
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    if (!inVersion(rule)) continue;
    if (rule.kind == RuleKind::Unused) {
      // In the order they were declared; a line with a child that exempts it is not told.
      const CodeSet& codes = codes_[static_cast<std::size_t>(kReferTargets[rule.firstTarget].table)];
      codes.forEach([&](CodeSet::Ref ref) {
        const CodeSet::Entry& entry = codes.entry(ref);
        if (entry.used) return;
        for (std::size_t t = rule.firstTest; t < rule.firstTest + rule.testCount; ++t) {
          const RuleTest& test = kRuleTests[t];
          const bool has = entry.children & kChildMarks[static_cast<std::size_t>(test.child)].bit;
          if (has != (test.op == TestOp::Has)) return;
        }
        out.push_back({&rule, rule.fields[0], std::string(codes.written(ref)), {}, entry.line});
      });
    } else if ((rule.kind == RuleKind::Requires || rule.kind == RuleKind::Forbids) && rule.when == RuleWhen::End &&
               conditions_[r] > 0) {
      bool any = false;
      for (std::size_t k = rule.firstTarget; k < rule.firstTarget + rule.targetCount; ++k) {
        const RecordTarget& target = kRecordTargets[k];
        if (target.anyOfBlock) {
          const std::uint8_t block = kRecords[static_cast<std::size_t>(target.record)].block;
          for (std::size_t i = 0; i < kRecordCount; ++i)
            any = any || (kRecords[i].block == block && kRecords[i].kind == RecordKind::Plain && counts[i] > 0);
        } else if (target.counter >= 0) {
          any = any || conditions_[static_cast<std::size_t>(target.counter)] > 0;
        } else {
          any = any || counts[static_cast<std::size_t>(target.record)] > 0;
        }
      }
      if (any != (rule.kind == RuleKind::Requires)) out.push_back({&rule, RuleBreach::kNoField, {}, {}, firstLine_[r]});
    }
  }
}

}  // namespace escrivania
