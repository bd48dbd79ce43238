#include "file_rules.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <regex>

#include "basics.h"
#include "identifiers.h"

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
// 0200): the table and the bit of Declared::children they set.
struct ChildMark {
  std::int16_t table = -1;
  std::uint8_t bit = 0;
};
constexpr auto kChildMarks = [] {
  std::array<ChildMark, kRecordCount> marks{};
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

constexpr int kHeaderUf = fieldIndex("0000", "UF");
constexpr int kHeaderCnpj = fieldIndex("0000", "CNPJ");
static_assert(kHeaderUf >= 0 && kHeaderCnpj >= 0);

// The IBGE code of each state, as an electronic document key begins.
constexpr std::string_view kUfCodes[][2] = {
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
    {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
    {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
    {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};

std::string_view ufCode(std::string_view uf) {
  for (const auto& [name, code] : kUfCodes)
    if (name == uf) return code;
  return {};
}

// A number of digits with an optional decimal comma, without its leading zeros and the trailing
// zeros of its fraction: two values of one number give the same; empty for what is not a number.
std::string_view numberForm(std::string_view v) {
  const std::size_t comma = v.find(',');
  std::string_view whole = v.substr(0, comma);
  std::string_view fraction = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
  if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return {};
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) return {};  // a fraction: compared as written
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  return whole;
}

bool sameValue(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::string_view x = numberForm(a);
  return !x.empty() && x == numberForm(b);
}

// Whether `value` is one of the '|'-separated `values`.
bool oneOf(std::string_view value, std::string_view values) {
  for (;;) {
    const std::size_t bar = values.find('|');
    if (sameValue(value, values.substr(0, bar))) return true;
    if (bar == std::string_view::npos) return false;
    values.remove_prefix(bar + 1);
  }
}

const std::regex& expression(std::size_t i) {
  static const std::vector<std::regex> compiled = [] {
    std::vector<std::regex> out;
    for (const char* e : kRuleExpressions) out.emplace_back(e, std::regex::extended | std::regex::nosubs);
    return out;
  }();
  return compiled[i];
}

// The upper-case letter of a Windows-1252 byte (accented letters included).
char upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 0x20);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);  // š œ ž
  if (u == 0xFF) return static_cast<char>(0x9F);                                // ÿ
  return c;
}

// Two independent 64-bit hashes of the values, each ended by a byte no value holds.
struct TwoHashes {
  std::uint64_t a = 0xcbf29ce484222325u, b = 0x84222325cbf29ce4u;
  void add(std::string_view v) {
    for (const char c : v) take(static_cast<unsigned char>(c));
    take(0x100);
  }
  void take(unsigned c) {
    a = (a ^ c) * 0x100000001b3u;
    b = (b + c + 1) * 0x9E3779B97F4A7C15u;
    b ^= b >> 29;
  }
};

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
  codes_.assign(std::size(kCodeTables), Codes{});
  lastDeclared_.assign(std::size(kCodeTables), nullptr);
  uniques_.assign(std::size(kFileRules), Uniques{});
  conditions_.assign(std::size(kFileRules), 0);
  firstLine_.assign(std::size(kFileRules), 0);
  kept_.assign(kRecordCount, Kept{});
  openCount_ = 0;
  blockReferences_.clear();
}

bool FileRules::holds(std::uint16_t first, std::uint16_t count, const Line& line,
                      const std::bitset<kRecordCount>* children) const {
  for (std::size_t t = first; t < static_cast<std::size_t>(first) + count; ++t) {
    const RuleTest& test = kRuleTests[t];
    if (test.op == TestOp::Has || test.op == TestOp::HasNot) {
      if (children && (*children)[static_cast<std::size_t>(test.child)] != (test.op == TestOp::Has)) return false;
      continue;
    }
    if (children) continue;  // judged at the line's call
    std::string_view v;
    if (test.record >= 0) {
      const Kept& kept = kept_[static_cast<std::size_t>(test.record)];
      if (!kept.present) return false;  // a record absent from the file
      v = kept.value(test.field);
    } else {
      v = test.field < line.fieldCount ? line.value(test.field) : std::string_view();
    }
    bool ok;
    switch (test.op) {
      case TestOp::Equal: ok = oneOf(v, test.values); break;
      case TestOp::NotEqual: ok = !oneOf(v, test.values); break;
      default: ok = std::regex_match(v.begin(), v.end(), expression(static_cast<std::size_t>(test.expression))); break;
    }
    if (!ok) return false;
  }
  return true;
}

// The code a Declares or Refers line names: its field, or its fields joined (E100's period); in
// capitals for a caseless table.
std::string_view FileRules::code(const FileRule& rule, const Line& line) {
  const auto at = [&](std::size_t k) {
    return rule.fields[k] < line.fieldCount ? line.value(rule.fields[k]) : std::string_view();
  };
  const std::int16_t table = kReferTargets[rule.firstTarget].table;
  const bool caseless = table >= 0 && kCodeTables[table].caseless;
  if (rule.fieldCount == 1 && !caseless) return at(0);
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
    Declared* entry = nullptr;
    if (target.table == foundTable_ && key == foundCode_) {
      entry = found_;
    } else {
      Codes& codes = codes_[static_cast<std::size_t>(target.table)];
      const auto it = codes.find(key);
      if (it == codes.end()) continue;
      entry = &it->second;
      if (key.data() != folded_.data() && key.data() != scratch_.data()) {
        foundTable_ = target.table;
        foundCode_ = key;
        found_ = entry;
      }
    }
    entry->used = true;
    const bool inPart = target.part < 0 || (entry->parts >> target.part & 1u);
    found = std::max(found, inPart ? Found::Found : Found::OutsidePart);
  }
  return found;
}

void FileRules::declare(std::size_t r, const FileRule& rule, const Line& line, std::uint64_t lineNumber,
                        std::uint64_t parentCount, std::vector<RuleBreach>& out) {
  const std::string_view key = code(rule, line);
  if (key.empty()) return;
  const auto table = static_cast<std::size_t>(kReferTargets[rule.firstTarget].table);
  const bool caseless = kCodeTables[table].caseless;
  const auto [at, added] = codes_[table].try_emplace(std::string(key));
  Declared& entry = at->second;
  lastDeclared_[table] = &entry;
  const std::string_view written = line.value(rule.fields[0]);
  if (added) {
    entry.line = lineNumber;
    if (caseless) entry.written = written;
  }
  for (std::size_t p = 0; p < std::size(kTableParts); ++p)
    if (kTableParts[p].table == static_cast<std::int16_t>(table) &&
        holds(kTableParts[p].firstTest, static_cast<std::uint16_t>(kTableParts[p].testCount), line, nullptr))
      entry.parts |= 1u << p;
  if (!inVersion(rule) || !holds(rule.firstTest, rule.testCount, line, nullptr)) return;
  bool repeated = false;
  if (rule.scope == RuleScope::File) {
    // A caseless table refuses the same code written alike; written otherwise it is taken as the same unit.
    repeated = !added && (!caseless || entry.written == written);
  } else if (rule.scope == RuleScope::Parent) {
    Uniques& u = uniques_[r];
    if (u.parentCount != parentCount) {
      u.seen.clear();
      u.parentCount = parentCount;
    }
    TwoHashes h;
    h.add(key);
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
  const std::uint8_t parts = rule.detail;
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
  const Kept& header = kept_[0];
  const std::string_view uf = header.value(static_cast<std::size_t>(kHeaderUf));
  // A CNPJ of 0000 that its own check refuses (reported there) is no reference to compare keys with:
  // every document would repeat that one error.
  std::string_view cnpj = header.value(static_cast<std::size_t>(kHeaderCnpj));
  if (!isCnpj(cnpj)) cnpj = {};
  if ((parts & kKeyUf) && !uf.empty() && key.substr(0, 2) != ufCode(uf))
    return "a UF da chave (" + std::string(key.substr(0, 2)) + ") não é a do registro 0000 (" + std::string(uf) + ")";
  if ((parts & kKeyCnpj) && cnpj.size() == 14 && key.substr(6, 8) != cnpj.substr(0, 8))
    return "o CNPJ base do emitente na chave (" + std::string(key.substr(6, 8)) + ") não é o do registro 0000";
  if ((parts & kKeyCnpj14) && cnpj.size() == 14 && key.substr(6, 14) != cnpj)
    return "o CNPJ do emitente na chave (" + std::string(key.substr(6, 14)) + ") não é o do registro 0000";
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

// Judges the waiting lines of `level` and deeper: their children are all known.
void FileRules::close(std::size_t level, std::vector<RuleBreach>& out) {
  while (openCount_ > 0 && kRecords[open_[openCount_ - 1].record].level >= level) {
    const Open& open = open_[--openCount_];
    const std::size_t first = kRulesOf[open.record].first;
    for (std::uint64_t waiting = open.waiting; waiting; waiting &= waiting - 1) {
      const FileRule& rule = kFileRules[first + static_cast<std::size_t>(std::countr_zero(waiting))];
      static const Line kNone{};
      if (!holds(rule.firstTest, rule.testCount, kNone, &open.children)) continue;
      bool broken = rule.kind == RuleKind::Refers;  // a reference waits only when the call found it broken
      if (rule.kind == RuleKind::Requires || rule.kind == RuleKind::Forbids) {
        bool any = false;
        for (std::size_t k = rule.firstTarget; k < rule.firstTarget + rule.targetCount; ++k)
          any = any || open.children[static_cast<std::size_t>(kRecordTargets[k].record)];
        broken = any != (rule.kind == RuleKind::Requires);
      }
      if (broken)
        out.push_back({&rule,
                       rule.fieldCount ? rule.fields[0] : RuleBreach::kNoField,
                       rule.kind == RuleKind::Refers ? open.value : std::string(),
                       {},
                       open.line});
    }
  }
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

void FileRules::onLine(std::size_t record, const Line* placed, bool judged, std::uint64_t lineNumber,
                       std::uint64_t parentCount, std::vector<RuleBreach>& out) {
  const Record& rec = kRecords[record];
  if (openCount_ > 0) {
    close(rec.level, out);
    for (std::size_t i = 0; i < openCount_; ++i) open_[i].children.set(record);
  }
  if (rec.kind == RecordKind::BlockClosing && !blockReferences_.empty()) resolveBlock(rec.block, out);
  if (const ChildMark mark = kChildMarks[record]; mark.table >= 0) {
    if (Declared* entry = lastDeclared_[static_cast<std::size_t>(mark.table)]) entry->children |= mark.bit;
  }
  if (!placed || !judged) return;
  const Line& line = *placed;
  foundTable_ = -1;
  if (kKept[record]) {
    Kept& kept = kept_[record];
    kept.present = true;
    kept.text.assign(line.text, line.length);
    kept.fieldCount = line.fieldCount;
    std::copy_n(line.starts.begin(), line.fieldCount + 1, kept.starts.begin());
  }
  const RuleRange range = kRulesOf[record];
  Open* open = nullptr;
  for (std::size_t r = range.first; r < range.first + range.count; ++r) {
    const FileRule& rule = kFileRules[r];
    const std::size_t field = rule.fieldCount ? rule.fields[0] : RuleBreach::kNoField;
    // A value its field refuses already has its reason; rules on it would only repeat it.
    const bool refused = field < line.fieldCount && line.anyProblem && line.problems[field];
    if (rule.kind == RuleKind::Declares) {
      declare(r, rule, line, lineNumber, parentCount, out);
      continue;
    }
    if (rule.kind == RuleKind::Refers) {
      const std::string_view key = code(rule, line);
      if (key.empty()) continue;
      const bool applies = !refused && inVersion(rule) && holds(rule.firstTest, rule.testCount, line, nullptr);
      if (rule.when == RuleWhen::Block) {
        blockReferences_.push_back({static_cast<std::uint16_t>(r), std::string(key), lineNumber, applies});
        continue;
      }
      // Every reference counts as a use, whatever its condition.
      const Found found = lookUp(rule, key);
      if (!applies) continue;
      const bool broken = found == Found::OutsidePart || (found == Found::Missing && rule.reportsMissing);
      if (rule.when == RuleWhen::Call) {
        if (broken) out.push_back({&rule, field, std::string(line.value(field)), {}});
        continue;
      }
      if (!broken) continue;
    }
    if (rule.kind == RuleKind::Unused || !inVersion(rule) || refused ||
        !holds(rule.firstTest, rule.testCount, line, nullptr))
      continue;
    switch (rule.kind) {
      case RuleKind::Unique: {
        Uniques& u = uniques_[r];
        if (rule.scope == RuleScope::Parent && u.parentCount != parentCount) {
          u.seen.clear();
          u.parentCount = parentCount;
        }
        TwoHashes h;
        bool any = false;
        for (std::size_t k = 0; k < rule.fieldCount; ++k) {
          const std::string_view v = rule.fields[k] < line.fieldCount ? line.value(rule.fields[k]) : std::string_view();
          any = any || !v.empty();
          h.add(v);
        }
        if (any && !u.seen.insert({h.a, h.b})) out.push_back({&rule, field, std::string(line.value(field)), {}});
        break;
      }
      case RuleKind::Key:
        if (std::string problem = keyProblem(rule, line); !problem.empty())
          out.push_back({&rule, field, std::string(line.value(field)), std::move(problem)});
        break;
      case RuleKind::Period:
        if (periodBroken(rule, line)) out.push_back({&rule, field, std::string(line.value(field)), {}});
        break;
      case RuleKind::Counts: ++conditions_[r]; break;
      default:
        if (rule.when == RuleWhen::End) {
          if (conditions_[r]++ == 0) firstLine_[r] = lineNumber;
          break;
        }
        // Requires, Forbids among the children, a reference whose condition reads them: judged
        // when the line's children are known.
        if (!open) {
          if (openCount_ == open_.size()) open_.emplace_back();
          open = &open_[openCount_++];
          open->record = record;
          open->line = lineNumber;
          open->children.reset();
          open->waiting = 0;
        }
        open->waiting |= std::uint64_t{1} << (r - range.first);
        if (rule.kind == RuleKind::Refers) open->value = line.value(field);
        break;
    }
  }
}

void FileRules::onEnd(const std::array<std::uint64_t, kRecordCount>& counts, std::vector<RuleBreach>& out) {
  close(0, out);
  for (std::size_t b = 0; !blockReferences_.empty() && b < 256; ++b) resolveBlock(b, out);
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    if (!inVersion(rule)) continue;
    if (rule.kind == RuleKind::Unused) {
      // In the order they were declared; a line with a child that exempts it is not told.
      std::vector<const Codes::value_type*> unused;
      for (const auto& entry : codes_[static_cast<std::size_t>(kReferTargets[rule.firstTarget].table)]) {
        if (entry.second.used) continue;
        bool exempt = false;
        for (std::size_t t = rule.firstTest; t < rule.firstTest + rule.testCount; ++t) {
          const RuleTest& test = kRuleTests[t];
          const bool has = entry.second.children & kChildMarks[static_cast<std::size_t>(test.child)].bit;
          exempt = exempt || has != (test.op == TestOp::Has);
        }
        if (!exempt) unused.push_back(&entry);
      }
      std::sort(unused.begin(), unused.end(), [](auto* x, auto* y) { return x->second.line < y->second.line; });
      for (const auto* entry : unused) {
        const std::string& shown = entry->second.written.empty() ? entry->first : entry->second.written;
        out.push_back({&rule, rule.fields[0], shown, {}, entry->second.line});
      }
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
