#include "file_rules.h"

#include <algorithm>

#include "basics.h"

namespace escrivania {

using namespace layout;
using rules::kCodeTables;
using rules::kFileRules;
using rules::kRuleTests;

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

// The records whose last line the rules of their children read.
constexpr auto kKept = [] {
  std::array<bool, kRecordCount> kept{};
  for (const FileRule& rule : kFileRules)
    if (rule.ofParent) kept[static_cast<std::size_t>(kRecords[rule.record].parent)] = true;
  return kept;
}();

constexpr int kHeaderUf = fieldIndex("0000", "UF");
constexpr int kHeaderCnpj = fieldIndex("0000", "CNPJ");
constexpr int kHeaderStart = fieldIndex("0000", "DT_INI");
constexpr int kHeaderEnd = fieldIndex("0000", "DT_FIN");
static_assert(kHeaderUf >= 0 && kHeaderCnpj >= 0 && kHeaderStart >= 0 && kHeaderEnd >= 0);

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

// Whether `value` is one of the '|'-separated `values`.
bool oneOf(std::string_view value, std::string_view values) {
  for (;;) {
    const std::size_t bar = values.find('|');
    if (values.substr(0, bar) == value) return true;
    if (bar == std::string_view::npos) return false;
    values.remove_prefix(bar + 1);
  }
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

// What the key's parts say against the record and the file's header; empty when they agree.
std::string keyProblem(std::string_view key, std::uint8_t parts, std::string_view model, std::string_view series,
                       std::string_view number, std::string_view uf, std::string_view cnpj) {
  if (key.size() != 44 || !allDigits(key)) return {};  // the field's own check tells
  if (parts & kKeyCheckDigit) {
    int sum = 0, weight = 2;
    for (std::size_t i = 43; i-- > 0;) {
      sum += (key[i] - '0') * weight;
      weight = weight == 9 ? 2 : weight + 1;
    }
    if (mod11(sum) != key[43] - '0') return "dígito verificador não confere";
  }
  if ((parts & kKeyUf) && !uf.empty() && key.substr(0, 2) != ufCode(uf))
    return "a UF da chave (" + std::string(key.substr(0, 2)) + ") não é a do registro 0000 (" + std::string(uf) + ")";
  if ((parts & kKeyCnpj) && cnpj.size() == 14 && key.substr(6, 8) != cnpj.substr(0, 8))
    return "o CNPJ base do emitente na chave (" + std::string(key.substr(6, 8)) + ") não é o do registro 0000";
  if ((parts & kKeyModel) && !model.empty() && key.substr(20, 2) != model)
    return "o modelo na chave (" + std::string(key.substr(20, 2)) + ") não é o COD_MOD do registro";
  const auto sameNumber = [](std::string_view inKey, std::string_view field) {
    if (!allDigits(field)) return true;  // a series of letters is not in the key: nothing to compare
    while (inKey.size() > 1 && inKey.front() == '0') inKey.remove_prefix(1);
    while (field.size() > 1 && field.front() == '0') field.remove_prefix(1);
    return inKey == field;
  };
  if ((parts & kKeySeries) && !series.empty() && !sameNumber(key.substr(22, 3), series))
    return "a série na chave (" + std::string(key.substr(22, 3)) + ") não é a SER do registro";
  if ((parts & kKeyNumber) && !number.empty() && !sameNumber(key.substr(25, 9), number))
    return "o número na chave (" + std::string(key.substr(25, 9)) + ") não é o NUM_DOC do registro";
  return {};
}

}  // namespace

void FileRules::start(std::uint8_t version) {
  version_ = version;
  codes_.assign(std::size(kCodeTables), Codes{});
  uniques_.assign(std::size(kFileRules), Uniques{});
  conditions_.assign(std::size(kFileRules), 0);
  header_.clear();
  kept_.assign(kRecordCount, {});
}

std::string_view FileRules::value(const Line& line, std::size_t field) const {
  return field < line.fieldCount ? line.value(field) : std::string_view();
}

bool FileRules::applies(const FileRule& rule, const Line& line) const {
  if (version_ < rule.fromVersion || version_ > rule.toVersion) return false;
  for (std::size_t t = rule.firstTest; t < rule.firstTest + rule.testCount; ++t) {
    const RuleTest& test = kRuleTests[t];
    const std::string_view v =
        test.ofHeader ? (test.field < header_.size() ? std::string_view(header_[test.field]) : std::string_view())
                      : value(line, test.field);
    if (oneOf(v, test.values) == test.negate) return false;
  }
  return true;
}

void FileRules::onLine(std::size_t record, const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount,
                       std::vector<RuleBreach>& out) {
  if (kRecords[record].kind == RecordKind::FileOpening) {
    header_.assign(line.fieldCount, std::string());
    for (std::size_t i = 0; i < line.fieldCount; ++i) header_[i] = line.value(i);
  }
  if (kKept[record]) {
    std::vector<std::string>& kept = kept_[record];
    kept.assign(line.fieldCount, std::string());
    for (std::size_t i = 0; i < line.fieldCount; ++i) kept[i] = line.value(i);
  }
  const RuleRange range = kRulesOf[record];
  for (std::size_t r = range.first; r < range.first + range.count; ++r) {
    const FileRule& rule = kFileRules[r];
    if (!applies(rule, line)) continue;
    const std::size_t field = rule.fields[0];
    // A value its field refuses already has its reason; rules on it would only repeat it.
    if (rule.fieldCount > 0 && !rule.ofParent && field < line.fieldCount && line.anyProblem && line.problems[field])
      continue;
    const auto breach = [&](std::string detail = {}) {
      out.push_back({&rule, field, std::string(value(line, field)), std::move(detail)});
    };
    switch (rule.kind) {
      case RuleKind::Declares: {
        const std::string_view code = value(line, field);
        if (code.empty()) break;
        const auto [at, added] = codes_[static_cast<std::size_t>(rule.table)].try_emplace(std::string(code));
        if (added) {
          at->second.line = lineNumber;
        } else {
          breach("já declarado na linha " + std::to_string(at->second.line));
        }
        break;
      }
      case RuleKind::Refers: {
        std::string_view code = value(line, field);
        if (rule.ofParent) {
          const std::vector<std::string>& parent = kept_[static_cast<std::size_t>(kRecords[record].parent)];
          code = field < parent.size() ? std::string_view(parent[field]) : std::string_view();
        }
        if (code.empty()) break;
        bool found = false;
        for (const std::int16_t t : {rule.table, rule.otherTable}) {
          if (t < 0) continue;
          Codes& codes = codes_[static_cast<std::size_t>(t)];
          if (const auto it = codes.find(code); it != codes.end()) {
            it->second.used = true;
            found = true;
          }
        }
        if (!found && rule.when == RuleWhen::Call) breach();
        break;
      }
      case RuleKind::Unique: {
        Uniques& u = uniques_[r];
        if (rule.scope == RuleScope::Parent && u.parentCount != parentCount) {
          u.seen.clear();
          u.parentCount = parentCount;
        }
        TwoHashes h;
        bool any = false;
        for (std::size_t k = 0; k < rule.fieldCount; ++k) {
          const std::string_view v = value(line, rule.fields[k]);
          any = any || !v.empty();
          h.add(v);
        }
        if (any && !u.seen.insert({h.a, h.b}).second) breach();
        break;
      }
      case RuleKind::Key: {
        const auto at = [&](std::size_t k) {
          return rule.fields[k] == 255 ? std::string_view() : value(line, rule.fields[k]);
        };
        const auto header = [&](int i) {
          return static_cast<std::size_t>(i) < header_.size() ? std::string_view(header_[static_cast<std::size_t>(i)])
                                                              : std::string_view();
        };
        std::string problem =
            keyProblem(value(line, field), rule.detail, at(1), at(2), at(3), header(kHeaderUf), header(kHeaderCnpj));
        if (!problem.empty()) breach(std::move(problem));
        break;
      }
      case RuleKind::Period: {
        const auto day = dateOf(value(line, field));
        const auto from = dateOf(kHeaderStart < static_cast<int>(header_.size()) ? header_[kHeaderStart] : "");
        const auto to = dateOf(kHeaderEnd < static_cast<int>(header_.size()) ? header_[kHeaderEnd] : "");
        if (!day || !from || !to) break;
        const auto relation = static_cast<PeriodRelation>(rule.detail);
        const bool early = relation != PeriodRelation::NotAfterEnd && *day < *from;
        const bool late = relation != PeriodRelation::NotBeforeStart && *day > *to;
        if (early || late) breach();
        break;
      }
      case RuleKind::Requires:
      case RuleKind::Forbids: ++conditions_[r]; break;
      case RuleKind::Unused: break;  // judged at the end
    }
  }
}

void FileRules::onEnd(const std::array<std::uint64_t, kRecordCount>& counts, std::vector<RuleBreach>& out) {
  for (std::size_t r = 0; r < std::size(kFileRules); ++r) {
    const FileRule& rule = kFileRules[r];
    if (version_ < rule.fromVersion || version_ > rule.toVersion) continue;
    if (rule.kind == RuleKind::Unused) {
      // In the order they were declared.
      std::vector<const Codes::value_type*> unused;
      for (const auto& entry : codes_[static_cast<std::size_t>(rule.table)])
        if (!entry.second.used) unused.push_back(&entry);
      std::sort(unused.begin(), unused.end(), [](auto* x, auto* y) { return x->second.line < y->second.line; });
      for (const auto* entry : unused) out.push_back({&rule, rule.fields[0], entry->first, {}, entry->second.line});
    } else if ((rule.kind == RuleKind::Requires || rule.kind == RuleKind::Forbids) && conditions_[r] > 0 &&
               rule.scope == RuleScope::File) {
      std::string_view names = rule.records ? rule.records : "";
      bool any = false;
      while (!names.empty()) {
        const std::size_t blank = names.find(' ');
        const int other = recordIndex(names.substr(0, blank));
        if (other >= 0 && counts[static_cast<std::size_t>(other)] > 0) any = true;
        names.remove_prefix(blank == std::string_view::npos ? names.size() : blank + 1);
      }
      if (any != (rule.kind == RuleKind::Requires)) out.push_back({&rule, RuleBreach::kNoField, {}, {}});
    }
  }
}

}  // namespace escrivania
