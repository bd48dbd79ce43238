// Rules between the records of one file: codes that block 0 declares and other records refer to,
// values unique in the file or under their parent, electronic document keys, dates bound to the
// file's period, records that a value requires or forbids. The rules are data: each row of
// layout/efd_icms_ipi_file_rules.csv, compiled into kFileRules, names the guide's rule it checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "layout.h"
#include "record_line.h"

namespace escrivania {

enum class RuleKind : std::uint8_t { Declares, Refers, Unused, Unique, Key, Period, Requires, Forbids };
enum class RuleScope : std::uint8_t { None, File, Parent, Block };
// When a rule can be judged: at the record's call, at its block's closing record, at the file's end.
enum class RuleWhen : std::uint8_t { Call, Block, End };

// A table of codes that a record declares (0150's COD_PART...): the record and the field's position.
struct CodeTableName {
  const char* name;  // "0150.COD_PART"
  std::int16_t record;
  std::uint8_t field;
};

// A condition on a field of the record (or of 0000): its value is (or, negated, is not) one of
// `values`, separated by '|'.
struct RuleTest {
  std::uint8_t field;
  bool negate;
  bool ofHeader;
  const char* values;
};

struct FileRule {
  const char* id;  // the guide's rule
  RuleKind kind;
  std::int16_t record;
  std::array<std::uint8_t, 8> fields;  // positions after REG in the record's current form
  std::uint8_t fieldCount;
  bool ofParent;            // Refers: the field is the parent record's (a 0220 uses its 0200's item)
  std::int16_t table;       // Declares, Refers, Unused: in kCodeTables; -1 for none
  std::int16_t otherTable;  // Refers: a code of this table also serves; -1 for none
  std::uint8_t detail;      // Key: the parts checked (KeyPart bits); Period: the PeriodRelation
  const char* records;      // Requires, Forbids: the records, separated by blanks
  std::uint16_t firstTest;
  std::uint16_t testCount;
  RuleScope scope;
  bool warning;  // told in the error file, changes no answer
  RuleWhen when;
  std::uint8_t fromVersion, toVersion;  // the layouts it holds in
  const char* message;                  // UTF-8
};

enum KeyPart : std::uint8_t {
  kKeyCheckDigit = 1,
  kKeyUf = 2,
  kKeyCnpj = 4,
  kKeyModel = 8,
  kKeySeries = 16,
  kKeyNumber = 32
};
enum class PeriodRelation : std::uint8_t { Within, NotAfterEnd, NotBeforeStart };

namespace rules {
#include "file_rules_tables.h"
}  // namespace rules

// One rule broken by a line: the field it concerns (or kNoField) and its value.
struct RuleBreach {
  static constexpr std::size_t kNoField = SIZE_MAX;
  const FileRule* rule;
  std::size_t field;
  std::string value;
  std::string detail;            // where the earlier line is, or what was expected; may be empty
  std::uint64_t lineNumber = 0;  // found at the end: the line it concerns, when there is one
};

// The state the rules keep while a file is written: the codes declared and whether they were
// referred to, the keys seen, the records whose presence others decide. Grows with the codes
// declared and the documents written, not with the lines.
class FileRules {
 public:
  // A new file of layout `version`.
  void start(std::uint8_t version);
  void setVersion(std::uint8_t version) { version_ = version; }
  // The line of record `record`, written at `lineNumber` by a function of the record's current
  // form (other forms are not judged): the breaches of its rules judged at the call, in `out`.
  // `parentCount`: how many records of the line's parent type the file has so far.
  void onLine(std::size_t record, const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount,
              std::vector<RuleBreach>& out);
  // At the file's end: the rules judged then (codes never referred to, records required).
  void onEnd(const std::array<std::uint64_t, layout::kRecordCount>& counts, std::vector<RuleBreach>& out);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  struct Declared {
    std::uint64_t line;
    bool used = false;
  };
  using Codes = std::unordered_map<std::string, Declared, Hash, std::equal_to<>>;
  struct Seen {
    std::uint64_t a, b;
    bool operator==(const Seen&) const = default;
  };
  struct SeenHash {
    std::size_t operator()(const Seen& s) const { return static_cast<std::size_t>(s.a); }
  };
  struct Uniques {
    std::uint64_t parentCount = UINT64_MAX;  // scope Parent: the parent they belong to
    std::unordered_set<Seen, SeenHash> seen;
  };

  bool applies(const FileRule& rule, const Line& line) const;
  std::string_view value(const Line& line, std::size_t field) const;

  std::uint8_t version_ = 0;
  std::vector<Codes> codes_;
  std::vector<Uniques> uniques_;           // by rule
  std::vector<std::uint64_t> conditions_;  // Requires, Forbids: lines whose condition held, by rule
  std::vector<std::string> header_;        // 0000's values
  // The values of the records whose children's rules read them, by record; the last one written.
  std::vector<std::vector<std::string>> kept_;
};

}  // namespace escrivania
