// Rules between the records of one file: codes that block 0 declares and other records refer to,
// values unique in the file or under their parent, electronic document keys, dates bound to the
// file's period, records that a value requires or forbids. The rules are data: each row of
// layout/efd_icms_ipi_file_rules.csv, compiled into kFileRules, names the guide's rule it checks.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "code_set.h"
#include "layout.h"
#include "line_words.h"
#include "record_line.h"
#include "rule_values.h"

namespace escrivania {

// Counts: the lines of a record where a condition holds, for the rules that require such a line.
enum class RuleKind : std::uint8_t { Declares, Refers, Unused, Unique, Key, Period, Requires, Forbids, Counts };
enum class RuleScope : std::uint8_t { None, File, Parent, Block };
// When a rule is judged: at the record's call; when the line's children are known (the next line
// that is not under it); at the closing record of the line's block; at the file's end.
enum class RuleWhen : std::uint8_t { Call, Close, Block, End };

// A table of codes that a record declares (0150's COD_PART...): the record and the fields' positions.
struct CodeTableName {
  const char* name;  // "0150.COD_PART"
  std::int16_t record;
  std::array<std::uint8_t, 2> fields;
  std::uint8_t fieldCount;
  bool caseless;  // codes match whatever the case of their letters (Windows-1252)
};

// The codes of a table declared by the lines where a condition holds (0200.COD_ITEM[TIPO_ITEM=00]).
struct TablePart {
  std::int16_t table;
  std::uint16_t firstTest, testCount;
};

// Equal, NotEqual: the value is (is not) one of the '|'-separated values, numbers by value;
// Matches: the whole value matches an extended regular expression; Has, HasNot: the line has (has
// no) child of a record.
enum class TestOp : std::uint8_t { Equal, NotEqual, Matches, Has, HasNot };

struct RuleTest {
  TestOp op;
  std::int16_t record;  // whose field: -1 the line's own, else an ancestor, 0000 or a record once in the file
  std::uint8_t field;
  std::int16_t child;       // Has, HasNot
  std::int16_t expression;  // Matches: in kRuleExpressions
  const char* values;
};

// One alternative of a reference: a table, or a part of it, or a table outside the file.
struct ReferTarget {
  std::int16_t table;  // -1 for outside
  std::int8_t part;    // in kTableParts; -1 for the whole table
  bool external;
};

// One alternative of a record required or forbidden.
struct RecordTarget {
  std::int16_t record;
  std::int16_t counter;  // the Counts rule of the record's lines where a condition holds; -1: any line
  bool anyOfBlock;       // any record of the block but its opening and closing
};

// What a date is compared with: DT_INI and DT_FIN of a record, a field, or a fixed day.
struct PeriodReference {
  std::int16_t record;  // -1: the line's own field
  std::array<std::uint8_t, 2> fields;
  std::uint32_t date;  // aaaammdd, or 0
  std::uint8_t monthsBack;
};

struct FileRule {
  const char* id;  // the guide's rule
  RuleKind kind;
  std::int16_t record;
  std::array<std::uint8_t, 8>
      fields;  // positions after REG in the record's current form; Key: key, model, series, number, date, participant
  std::uint8_t fieldCount;
  std::uint16_t firstTarget;  // Declares, Refers, Unused: in kReferTargets; Requires, Forbids: in kRecordTargets
  std::uint8_t targetCount;
  bool reportsMissing;   // Refers: a code absent from the whole table is told by this row
  std::uint16_t detail;  // Key: the parts checked (KeyPart bits); Period: the PeriodRelation
  PeriodReference reference;
  std::uint16_t firstTest;
  std::uint8_t testCount;
  bool testsChildren;  // a test reads the line's children
  RuleScope scope;
  bool warning;  // told in the error file, changes no answer
  RuleWhen when;
  std::uint8_t fromVersion, toVersion;  // the layouts it holds in
  const char* message;                  // UTF-8
};

enum KeyPart : std::uint16_t {
  kKeyCheckDigit = 1,
  kKeyUf = 2,
  kKeyCnpj = 4,
  kKeyCnpj14 = 8,
  kKeyModel = 16,
  kKeySeries = 32,
  kKeyNumber = 64,
  kKeyMonth = 128,
  kKeyParticipantCnpj = 256,  // against the CNPJ of the participant (0150) that fields[5] names
  kKeyParticipantUf = 512     // against the state of that participant's municipality
};
enum class PeriodRelation : std::uint8_t {
  Within,
  NotAfterEnd,
  NotBeforeStart,
  BeforeStart,
  BeforeEnd,
  EqualsStart,
  EqualsEnd,
  NotAfterStart,
  NotAfter,
  NotBefore,
  Same,
  Before,
  After
};

namespace rules {
#include "file_rules_tables.h"
}  // namespace rules

// One rule broken by a line: the field it concerns (or kNoField) and its value.
struct RuleBreach {
  static constexpr std::size_t kNoField = SIZE_MAX;
  const FileRule* rule;
  std::size_t field;
  std::string value;
  std::string detail;  // where the earlier line is, or what was expected; may be empty
  // 0: the line being written; else a line written before, judged once its children, its block
  // or the file were known.
  std::uint64_t lineNumber = 0;
};

// The state the rules keep while a file is written: the codes declared and whether they were
// referred to, the keys seen, the lines whose children decide a rule, the last values of the
// records that other records' rules read. Grows with the codes declared and the documents
// written, not with the lines.
class FileRules {
 public:
  // A new file of layout `version`.
  void start(std::uint8_t version);
  void setVersion(std::uint8_t version) { version_ = version; }
  // The line of record `record` placed at `lineNumber` (`line` null for the lines the library forms
  // itself: closings, totals). Its rules are judged when `judged` (a line of the record's current
  // form); breaches in `out`, those of earlier lines with their line number. `parentCount`: how many
  // records of the line's parent type the file has so far.
  void onLine(std::size_t record, const Line* line, bool judged, std::uint64_t lineNumber, std::uint64_t parentCount,
              std::vector<RuleBreach>& out);
  // Before the line of `record` (in its current form) is formed from `args`: the codes its references
  // name in large tables are asked for early.
  void prefetch(std::size_t record, std::initializer_list<const char*> args) const {
    if (largeTables_) prefetchLarge(record, args);
  }
  // Below some thousands of codes a table stays in the caches: nothing to gain.
  static constexpr std::size_t kLargeTable = 4096;
  // At the file's end: the rules judged then (codes never referred to, records required).
  void onEnd(const std::array<std::uint64_t, layout::kRecordCount>& counts, std::vector<RuleBreach>& out);

 private:
  // A 128-bit hash of a key; `a` is never 0, which marks a free slot.
  struct Seen {
    std::uint64_t a, b;
    bool operator==(const Seen&) const = default;
  };
  // The keys seen, in open addressing: no allocation per key, and emptied in place.
  class SeenSet {
   public:
    // False when the key was already there.
    bool insert(Seen key);
    void clear();

   private:
    std::vector<Seen> slots_;
    std::size_t count_ = 0;
  };
  struct Uniques {
    std::uint64_t parentCount = UINT64_MAX;  // scope Parent: the parent they belong to
    SeenSet seen;
    std::bitset<1000> small;  // the short numbers seen, for the rules that take them so
  };
  // A line whose rules wait for its children, with the records found under it.
  struct Open {
    std::size_t record;
    std::uint64_t line;
    std::bitset<layout::kRecordCount> children;
    std::uint64_t waiting;  // the rules, by their place among the record's rules
    std::string value;      // of the field of the broken reference that waits, if one does
  };
  struct BlockReference {
    std::uint16_t rule;
    std::string code;
    std::uint64_t line;
    bool applies;
  };
  // Where a reference's code stands: whether it is declared, and in a part the rule names.
  enum class Found : std::uint8_t { Missing, OutsidePart, Found, Unknowable };

  bool inVersion(const FileRule& rule) const { return version_ >= rule.fromVersion && version_ <= rule.toVersion; }
  // Whether the tests hold: without `children`, those on the line's values (the tests on children
  // taken as holding); with them, only those on children.
  // With `children` and `keptToo`, those on kept lines as well (a rule judged whole at the close).
  bool holds(std::uint16_t first, std::uint16_t count, const Line& line,
             const std::bitset<layout::kRecordCount>* children, bool keptToo = false) const {
    return count == 0 || testsHold(first, count, line, children, keptToo);
  }
  bool testsHold(std::uint16_t first, std::uint16_t count, const Line& line,
                 const std::bitset<layout::kRecordCount>* children, bool keptToo) const;
  static bool valueHolds(std::size_t test, std::string_view value);
  void prefetchLarge(std::size_t record, std::initializer_list<const char*> args) const;
  std::string_view code(const FileRule& rule, const Line& line);
  Found lookUp(const FileRule& rule, std::string_view code);
  void declare(std::size_t r, const FileRule& rule, const Line& line, std::uint64_t lineNumber,
               std::uint64_t parentCount, std::vector<RuleBreach>& out);
  // Whether the value of `field` was refused by the field's own checks: rules on it would only
  // repeat the reason it has.
  static bool refused(const Line& line, std::size_t field) {
    return line.anyProblem && field < line.fieldCount && line.problems[field];
  }
  static bool brokenReference(const FileRule& rule, Found found) {
    return found == Found::OutsidePart || (found == Found::Missing && rule.reportsMissing);
  }
  // Rule `r` at the line's call: a value unique in its scope (by the hash of its values); any rule,
  // the whole way.
  void judgeUnique(std::size_t r, const Line& line, std::uint64_t parentCount, std::vector<RuleBreach>& out);
  // The line of record R, judged by its own rules (see onLine); R's rules at the call one after
  // another, the references to one field left out when `Repeated`; step K of them; rule `R` of
  // record `Record` the whole way.
  using LineJudge = void (FileRules::*)(const Line*, bool, std::uint64_t, std::uint64_t, std::vector<RuleBreach>&);
  template <std::size_t R>
  void lineOf(const Line* placed, bool judged, std::uint64_t lineNumber, std::uint64_t parentCount,
              std::vector<RuleBreach>& out);
  template <std::size_t R>
  std::uint64_t requiredNow(const Line& line) const;
  template <std::size_t R, bool Repeated>
  void judgeSteps(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount, Open*& open,
                  std::vector<RuleBreach>& out);
  template <std::size_t Record, bool Repeated, std::size_t K>
  void judgeStep(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount, Open*& open,
                 std::vector<RuleBreach>& out);
  template <std::size_t Record, std::size_t R>
  void judgeWhole(const Line& line, std::uint64_t lineNumber, std::uint64_t parentCount, Open*& open,
                  std::vector<RuleBreach>& out);
  // Tests [First, First + Count) on the line's values and kept lines, those on children taken as
  // holding: holds(First, Count, line, nullptr), each test compiled for itself.
  template <std::size_t T>
  bool testAtCall(const Line& line) const;
  template <std::uint16_t First, std::uint16_t Count>
  bool holdsAtCall(const Line& line) const;
  // Rule `r` of the line of `record` judged when its children are known: the line opened, if it
  // was not.
  Open* waitForChildren(std::size_t record, std::size_t r, std::uint64_t lineNumber, Open*& open);
  std::string keyProblem(const FileRule& rule, const Line& line) const;
  bool periodBroken(const FileRule& rule, const Line& line) const;
  // A line of `record` waiting for its children, with the rules `waiting` (bits by place).
  Open* openLine(std::size_t record, std::uint64_t lineNumber, std::uint64_t waiting);
  void close(std::size_t level, std::vector<RuleBreach>& out);
  void resolveBlock(std::size_t block, std::vector<RuleBreach>& out);

  std::uint8_t version_ = 0;
  bool largeTables_ = false;                // a table has kLargeTable codes or more
  std::vector<CodeSet> codes_;              // by table
  std::vector<CodeSet::Ref> lastDeclared_;  // by table: the entry of the last line that declared a code
  std::vector<Uniques> uniques_;            // by rule
  std::vector<std::uint64_t> conditions_;   // Requires, Forbids: lines whose condition held; Counts: lines
  std::vector<std::uint64_t> firstLine_;    // Requires, Forbids: the first of those lines
  std::vector<KeptLine> kept_;              // by record
  // Each test on a kept line: the stamp of the line it was judged with, and its answer (low bit).
  std::uint64_t keptStamp_ = 1;
  std::vector<std::uint64_t> keptStamps_;  // by record: keptStamp_ when its kept line last changed
  mutable std::vector<std::uint64_t> keptTests_;
  // Each test on the line's own value: the last value (of up to ShortValue::kLongest bytes) it was
  // judged on and its answer, which no other state changes.
  struct OwnTest {
    ShortValue value;
    bool holds = false, known = false;
  };
  mutable std::vector<OwnTest> ownTests_;
  // Each Period rule: the dates it last judged (its field's, and the other field's or the stamp of
  // the kept line it compares with) and whether they broke it.
  struct PeriodMemo {
    ShortValue own, other;
    std::uint64_t stamp = 0;
    bool broken = false, known = false;
  };
  std::vector<PeriodMemo> periodMemos_;
  std::vector<Open> open_;  // [0, openCount_): the lines waiting for their children
  std::size_t openCount_ = 0;
  // The line before, when only Forbids among its children wait: opened when its first child comes.
  struct Pending {
    std::size_t record = 0;
    std::uint64_t line = 0;
    std::uint64_t waiting = 0;
    bool set = false;
  } pending_;
  std::vector<BlockReference> blockReferences_;
  // The participants of 0150 by code, when keys are compared with them: CNPJ (or CPF) and municipality.
  std::unordered_map<std::string, std::pair<std::string, std::string>> participants_;
  std::string scratch_, folded_;
  // By rule, for references: the last code looked up, what was found, and the declarations it saw.
  // The stamp is tablesStamp(rule) when the code was looked up: a declaration in another table
  // leaves it good.
  struct Recent {
    std::uint64_t stamp = UINT64_MAX;
    Found found = Found::Missing;
    std::string code;
  };
  std::vector<Recent> recent_;
  std::uint64_t declaredStamp_ = 1;         // counts the declarations
  std::vector<std::uint64_t> tableStamps_;  // counts them by table
  // The declarations counted in the tables a reference looks its code up in.
  std::uint64_t tablesStamp(const FileRule& rule) const {
    std::uint64_t stamp = 0;
    for (std::size_t k = rule.firstTarget; k < rule.firstTarget + rule.targetCount; ++k)
      if (!rules::kReferTargets[k].external)
        stamp += tableStamps_[static_cast<std::size_t>(rules::kReferTargets[k].table)];
    return stamp;
  }
  // By record: the Requires among its children whose tests on kept lines held, for the kept lines
  // of `stamp` and the layout `version`.
  struct Waiting {
    std::uint64_t stamp = 0;
    std::uint8_t version = 0;
    std::uint64_t required = 0;
  };
  std::vector<Waiting> waiting_;
  // By record: the declarations its line before was judged with, and whether none of its references
  // to one field was broken then; the values of those fields, by kAtCall.referFields.
  struct ReferMemo {
    std::uint64_t stamp = 0;
    bool clean = false;
  };
  std::vector<ReferMemo> referMemo_;
  std::vector<ShortValue> referValues_;
  // The last code found in a table by the line being judged: its rules often look one code up twice.
  std::int16_t foundTable_ = -1;
  std::string_view foundCode_;
  CodeSet::Ref found_ = CodeSet::kNone;
};

}  // namespace escrivania
