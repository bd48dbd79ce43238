// The sums and formulas of one file: a field against an expression of the fields of its own line
// (judged at the record's call), and a total against the lines under it (judged when its children
// are known). The rules are data: each row of layout/efd_icms_ipi_sum_rules.csv that the library
// applies, compiled into kSumRules, names the guide's rule it checks. Amounts are exact decimal
// integers, scaled by the decimals the layout gives each field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout.h"
#include "line_words.h"
#include "record_line.h"
#include "rule_values.h"

namespace escrivania {

enum class SumKind : std::uint8_t { Sum, Formula, Total, Relation };
// How the checked field compares with its expression; NotEqual compares two fields as text.
enum class Relation : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// Equal, NotEqual: the value is (is not) one of the '|'-separated values, numbers by value;
// Matches: the whole value matches an extended regular expression; Has, HasNot: the line has (has
// no) child of the record of `hasBit`; AncestorHas, AncestorHasNot: the line of `record` above the
// line has (has no) child of record `other` so far; Compare: the field stands in `relation` to the
// field `otherField` of `other` (dates in time, else as text; an empty one fails).
enum class SumTestOp : std::uint8_t { Equal, NotEqual, Matches, Has, HasNot, AncestorHas, AncestorHasNot, Compare };

struct SumTest {
  SumTestOp op;
  std::int16_t record;  // whose field: -1 the line's own, else an ancestor or 0000
  std::uint8_t field;
  std::int8_t hasBit;       // Has, HasNot: in kSumHasRecords
  std::int16_t expression;  // Matches: in kSumExpressions
  const char* values;
  std::int16_t other;  // AncestorHas: the child record; Compare: whose field, as `record`
  std::uint8_t otherField;
  Relation relation;  // Compare
  bool dates;         // Compare: two dates (ddmmyyyy)
};

// One sum or count of the lines of a record under the checked line, where its tests hold.
struct SumTerm {
  std::int16_t record;  // the summed record
  std::uint8_t field;   // its field summed
  bool count;           // the lines are counted
  std::uint16_t firstTest;
  std::uint8_t testCount;
  std::uint16_t rule;  // in kSumRules
  std::uint8_t slot;   // of the checked line's values that wait
};

// One part of a gathering's key: Value, a field's value as written; Number, a number's value (18 and
// 18,00 alike); Uf, a field holding a UF;
// Municipality, the UF of an IBGE municipality code (its first two digits); Participant, the UF of
// the participant (0150) a field names; Adjustment, the UF that begins an adjustment code. Read on
// `record` (-1: the line itself; else the last line of an ancestor, of 0000, or of a record under
// an ancestor's current line); when it cannot be read, from the second place, if any.
enum class SumKeyKind : std::uint8_t { None, Value, Number, Uf, Municipality, Participant, Adjustment };
struct SumKeyPart {
  SumKeyKind kind = SumKeyKind::None;
  std::int16_t record = -1;
  std::uint8_t field = 0;
  SumKeyKind otherKind = SumKeyKind::None;
  std::int16_t otherRecord = -1;
  std::uint8_t otherField = 0;
};

// The lines of one record written before the checked line, summed as they come: under the current
// line of record `scope` (-1: in the whole file), where its tests hold, apart by the values of its
// `key` fields; one column per field summed (or the lines counted).
struct SumGathering {
  std::int16_t record;
  std::int16_t scope;
  std::uint16_t firstTest;
  std::uint8_t testCount;
  std::uint8_t keyCount;
  std::array<SumKeyPart, 4> key;
  std::uint16_t firstColumn;  // in kSumColumns
  std::uint8_t columnCount;
};
struct SumColumn {
  std::uint8_t field;
  bool count;
};
// A term of an expression that reads a gathering's column: for the key, the checked line's fields
// of the same names as the gathering's key, or the UF its E200 or E300 is for.
struct SumGathered {
  std::uint16_t gathering;
  std::uint8_t column;
  std::uint8_t keyCount;
  std::array<SumKeyPart, 4> key;
};

// The expression as steps of a stack: Field, Constant, Sum and Count push a value; the others
// take their operands from the top. Gathered pushes a sum of lines written before the checked line;
// One, the field of the one such line of the checked line's key (its `constant` is the kSumGathered
// term that counts them; none or several leave the row unjudged).
enum class SumOp : std::uint8_t {
  Field,
  Constant,
  Sum,
  Count,
  Gathered,
  One,
  Add,
  Subtract,
  Multiply,
  Divide,
  Max0,
  Min
};

struct SumStep {
  SumOp op;
  std::uint8_t field;  // Field: of the checked line
  std::uint16_t term;  // Sum, Count: in kSumTerms; Gathered, One: in kSumGathered
  std::uint8_t slot;   // Field of a rule judged at the close: where the call kept its value
  std::int64_t constant;
  std::uint8_t decimals;  // of the constant
  std::int16_t record;    // Field: -1 the checked line's, else of its ancestor or 0000 (its last line)
  bool absentZero;        // Field of a record neither the checked one nor above it: 0 when the file has none
};

struct SumRule {
  const char* id;  // the guide's rule
  SumKind kind;
  std::int16_t record;
  std::uint8_t field;      // the checked field: a position after REG in the record's current form
  std::uint8_t fieldSlot;  // judged at the close: where the call kept its value
  Relation relation;
  std::uint16_t firstStep;
  std::uint8_t stepCount;
  std::uint16_t firstTest;
  std::uint8_t testCount;
  bool rounded;  // a product or a division: rounded to the checked field's decimals, one unit of tolerance
  bool warning;  // told in the error file, changes no answer
  bool atClose;  // judged when the line's children are known
  bool atBlock;  // judged when its block closes, on the record's last line (read, as its steps', from the kept lines)
  std::uint8_t fromVersion, toVersion;  // the layouts it holds in
  const char* message;                  // UTF-8
};

namespace sums {
#include "sum_rules_tables.h"
}  // namespace sums

// One sum rule broken by a line.
struct SumBreach {
  const SumRule* rule;
  std::string value;   // of the checked field
  std::string detail;  // what the expression gives
  // 0: the line being written; else a line written before, judged once its children were known.
  std::uint64_t lineNumber = 0;
};

// The state the sums keep while a file is written: for each line still open whose rules wait for
// its children (a C100 and its C190, an E110 and its E116), the values of its own fields those
// rules read and the sums of its children so far; and the last line of each record that a
// condition reads (0000). Grows with the depth of the open lines, not with the lines written.
class SumRules {
 public:
  // The values of one open line that its rules read: its own fields and the sums, as decimal
  // integers scaled by their fields' decimals.
  static constexpr std::size_t kMaxSlots = 64;
  // The fields one gathering sums.
  static constexpr std::size_t kMaxColumns = 16;
  // Records nest fewer levels than this.
  static constexpr std::size_t kLevels = 16;

  void start(std::uint8_t version);
  void setVersion(std::uint8_t version) { version_ = version; }
  // The line of record `record` placed at `lineNumber` (`line` null for the lines the library forms
  // itself: closings, totals). Its rules are judged when `judged` (a line of the record's current
  // form); breaches in `out`, those of earlier lines with their line number.
  void onLine(std::size_t record, const Line* line, bool judged, std::uint64_t lineNumber, std::vector<SumBreach>& out);
  // At the file's end: the lines still open.
  void onEnd(std::vector<SumBreach>& out);

 private:
  // A line whose rules wait for its children.
  struct Open {
    std::size_t record;
    std::uint8_t level;
    std::uint64_t line;
    std::uint64_t waiting;   // its rules, by their place among the record's rules
    std::uint64_t unknown;   // of those, the ones that cannot be judged (a value refused, a sum too large)
    std::uint64_t children;  // kSumHasRecords found under it, by bit
    std::array<std::int64_t, kMaxSlots> slots;
  };

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  // The sums of one gathering under the current line of its scope: one entry per key.
  struct Entry {
    std::string key;
    std::uint64_t unknown = 0;  // the columns that cannot be known (a value refused, a sum too large)
    std::array<std::int64_t, kMaxColumns> sums{};
  };
  struct Gathered {
    std::uint64_t scopeLine = ~std::uint64_t{0};  // the line of the scope they are under
    bool broken = false;                          // a line whose key or tests could not be read: nothing is known
    std::size_t used = 0;                         // [0, used) of entries
    std::size_t last = 0;                         // the entry found last
    // The forms of the key fields of the last line gathered, when `rawKnown`: entry `last` is theirs.
    bool rawKnown = false;
    std::array<ShortValue, 4> lastForm{};
    std::vector<Entry> entries;
    // By key, once there are many entries.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> byKey;
  };

  bool inVersion(const SumRule& rule) const { return version_ >= rule.fromVersion && version_ <= rule.toVersion; }
  // Whether the tests hold on the line; tests of its children (Has, HasNot) against `children`, or
  // taken as holding without them.
  bool holds(std::uint16_t first, std::uint8_t count, const Line& line, const std::uint64_t* children) const;
  // Whether test t (not of children) holds on the line.
  bool answers(const SumTest& test, std::size_t t, const Line& line) const;
  void judgeAtCall(const SumRule& rule, const Line& line, std::vector<SumBreach>& out) const;
  // A Field step's value: of the checked line, or of the ancestor's or 0000's last line.
  std::optional<std::int64_t> fieldValue(const SumRule& rule, const SumStep& step, const Line& line) const;
  void openLine(std::size_t record, const Line& line, std::uint64_t lineNumber);
  // A line of record R: its rules at the call, its place among the open lines, its values added
  // to the sums that read them.
  template <std::size_t R>
  void lineOf(const Line* placed, bool judged, std::uint64_t lineNumber, std::vector<SumBreach>& out);
  // Term T's work on a line of its summed record, under `owner`, the open line of its rule (looked
  // up by the first term of each rule's record).
  template <std::size_t T>
  void feed(const Line& line, bool judged, Open*& owner);
  void close(std::size_t level, std::vector<SumBreach>& out);
  // The rules of the block's records judged when the block closes.
  void closeBlock(std::size_t block, std::vector<SumBreach>& out);
  // The value a test reads: of the line itself, or of the last line of `record`.
  std::string_view read(std::int16_t record, std::size_t field, const Line& line, bool& present) const;
  // The line that bounds a gathering's sums now: the current line of its scope, or 0.
  std::uint64_t scopeLine(std::int16_t scope) const {
    return scope < 0 ? 0 : lastLine_[static_cast<std::size_t>(scope)];
  }
  // The key of a line: its key fields' values, numbers by value; false when one was refused.
  bool keyOf(const Line* line, const SumKeyPart* parts, std::size_t count) const;
  // Appends the part's value to key_; false when neither of its places can be read.
  bool appendPart(const Line* line, SumKeyKind kind, std::int16_t record, std::size_t field) const;
  template <std::size_t G>
  void gatherInto(const Line& line, bool judged);
  // The entry of key_ among the gathering's, added when new; it becomes `last`.
  std::size_t entryFor(Gathered& sums);
  // The sum of a gathered term for the checked line (its key read from `line`, or none); none when
  // it is not known.
  std::optional<std::int64_t> gatheredSum(const SumGathered& term, const Line* line) const;

  std::uint8_t version_ = 0;
  std::vector<Open> open_;  // [0, openCount_): the lines waiting for their children, outermost first
  std::size_t openCount_ = 0;
  std::array<std::uint8_t, kLevels> openAt_{};  // by level: 1 + the place in open_ of the open line there, or 0
  std::vector<KeptLine> kept_;                  // by record
  // By record: where its kept line is in the file, and whether a value of it was refused.
  struct KeptMarks {
    std::uint64_t line = 0;
    bool refused = false;
  };
  std::vector<KeptMarks> keptMarks_;
  std::uint64_t lines_ = 0;              // the lines seen
  std::vector<std::uint64_t> lastLine_;  // by record: the place of its last line among them, 0 for none
  std::vector<Gathered> gathered_;       // by gathering
  mutable std::string key_;              // the key being read
  // The last entry a checked line's key found: for the line `line` (of lines_), the terms of number
  // `lookup` (see kLookupOf), the entry or one of the two marks.
  static constexpr std::size_t kNoEntry = ~std::size_t{0}, kUnreadable = kNoEntry - 1;
  struct Lookup {
    std::uint64_t line = 0;
    std::uint16_t lookup = 0;
    std::size_t at = 0;
  };
  mutable Lookup lookup_;
  // By expression of the tests: the last value matched and the answer.
  struct Matched {
    bool known = false;
    bool answer = false;
    std::string value;
  };
  mutable std::vector<Matched> matched_;
  // By test (the first of those alike): the line it was last answered for, of lines_, and the answer.
  mutable std::vector<std::uint64_t> testLine_;
  mutable std::vector<bool> testAnswer_;
  // The UF of each participant (0150) by its code, when a key reads it.
  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> participantUf_;
};

}  // namespace escrivania
