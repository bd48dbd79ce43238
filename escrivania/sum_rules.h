// The sums and formulas of one file: a field against an expression of the fields of its own line
// (judged at the record's call), and a total against the lines under it (judged when its children
// are known). The rules are data: each row of layout/efd_icms_ipi_sum_rules.csv that the library
// applies, compiled into kSumRules, names the guide's rule it checks. Amounts are exact decimal
// integers, scaled by the decimals the layout gives each field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout.h"
#include "record_line.h"
#include "rule_values.h"

namespace escrivania {

enum class SumKind : std::uint8_t { Sum, Formula, Total, Relation };
// How the checked field compares with its expression; NotEqual compares two fields as text.
enum class Relation : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// Equal, NotEqual: the value is (is not) one of the '|'-separated values, numbers by value;
// Matches: the whole value matches an extended regular expression; Has, HasNot: the line has (has
// no) child of the record of `hasBit`.
enum class SumTestOp : std::uint8_t { Equal, NotEqual, Matches, Has, HasNot };

struct SumTest {
  SumTestOp op;
  std::int16_t record;  // whose field: -1 the line's own, else an ancestor or 0000
  std::uint8_t field;
  std::int8_t hasBit;       // Has, HasNot: in kSumHasRecords
  std::int16_t expression;  // Matches: in kSumExpressions
  const char* values;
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

// The expression as steps of a stack: Field, Constant, Sum and Count push a value; the others
// take their operands from the top.
enum class SumOp : std::uint8_t { Field, Constant, Sum, Count, Add, Subtract, Multiply, Divide, Max0, Min };

struct SumStep {
  SumOp op;
  std::uint8_t field;  // Field: of the checked line
  std::uint16_t term;  // Sum, Count: in kSumTerms
  std::uint8_t slot;   // Field of a rule judged at the close: where the call kept its value
  std::int64_t constant;
  std::uint8_t decimals;  // of the constant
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
  static constexpr std::size_t kMaxSlots = 32;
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

  bool inVersion(const SumRule& rule) const { return version_ >= rule.fromVersion && version_ <= rule.toVersion; }
  // Whether the tests hold on the line; tests of its children (Has, HasNot) against `children`, or
  // taken as holding without them.
  bool holds(std::uint16_t first, std::uint8_t count, const Line& line, const std::uint64_t* children) const;
  void judgeAtCall(const SumRule& rule, const Line& line, std::vector<SumBreach>& out) const;
  void openLine(std::size_t record, const Line& line, std::uint64_t lineNumber);
  void feed(std::size_t record, const Line& line, bool judged);
  void close(std::size_t level, std::vector<SumBreach>& out);

  std::uint8_t version_ = 0;
  std::vector<Open> open_;  // [0, openCount_): the lines waiting for their children, outermost first
  std::size_t openCount_ = 0;
  std::array<std::uint8_t, kLevels> openAt_{};  // by level: 1 + the place in open_ of the open line there, or 0
  std::vector<KeptLine> kept_;                  // by record
};

}  // namespace escrivania
