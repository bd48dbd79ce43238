// The line of a record call as it is formed, and its forming: the fields' values normalised,
// checked against the plans of their fields and laid out between bars; the closing records'
// counts; the 9900 lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fields.h"
#include "layout.h"
#include "structure.h"
#include "text.h"

namespace escrivania {

constexpr std::size_t maxFieldCount() {
  std::size_t n = 0;
  for (const layout::Shape& s : layout::kShapes) n = std::max<std::size_t>(n, s.fieldCount);
  return n;
}
inline constexpr std::size_t kMaxFields = maxFieldCount();

// The room a line is first formed in; a longer one is formed again.
inline constexpr std::size_t kLineRoom = 8192;
// The room of a closing record's line, and of each 9900 line.
inline constexpr std::size_t kCountLineRoom = 32;
inline constexpr std::size_t kTotalsLineRoom = 40;

// What the presence rules make of a record line's fields (bit i: field i after REG): the fields
// they leave empty, require, make optional by name, or release from the layout's obligation as
// "the other fields"; and the rule that leaves the document without child records (in
// kPresenceRules; -1 for none).
struct RuledFields {
  std::uint64_t forbidden = 0;
  std::uint64_t required = 0;
  std::uint64_t allowed = 0;
  std::uint64_t released = 0;
  std::int16_t childless = -1;

  std::uint64_t changed() const { return forbidden | required | allowed | released; }
};

// The line (or lines, for 9900) of one record call. Its arrays are filled as far as the line goes.
struct Line {
  char* text = nullptr;
  std::size_t length = 0;
  bool inScratch = false;  // formed apart from the output buffer
  std::size_t fieldCount = 0;
  std::array<std::size_t, kMaxFields + 1> starts;  // where each field begins; [fieldCount]: their end
  std::array<std::uint32_t, kMaxFields> problems;  // of each field, when anyProblem
  std::uint32_t anyProblem = 0;
  RuledFields ruled;

  // The normalised value of field i.
  std::string_view value(std::size_t i) const { return {text + starts[i], starts[i + 1] - starts[i] - 1}; }
  std::string_view view() const { return {text, length}; }
  void append(std::string_view bytes) {
    std::memcpy(text + length, bytes.data(), bytes.size());
    length += bytes.size();
  }
};

// Forms the record's line of `count` fields from the values (those past the arguments are empty),
// by the plans of its fields, in out[0..limit): normalised, each field's problems in `line`. False
// when it does not fit.
bool formLine(const layout::Record& rec, std::size_t count, std::initializer_list<esc::Text> args,
              const FieldPlan* plans, char* out, std::size_t limit, Line& line);

// Forms the line at once in out[0..kLineRoom) when every value passes as it is; false (nothing of
// use written) when one does not. `plans`: the fields' plans in force; bit i of `ruled` is set
// when field i's plan is not the usual one for the direction (see ruledPlans).
bool formLineQuickly(const layout::Record& rec, const layout::Shape& own, std::size_t count, const esc::Text* values,
                     Direction direction, const FieldPlan* plans, std::uint64_t ruled, char* out, Line& line);

// Whether a record has presence rules (by its index in kRecords): every record call asks.
inline constexpr auto kRuledRecords = [] {
  std::array<bool, layout::kRecordCount> ruled{};
  for (const layout::PresenceRule& r : layout::kPresenceRules) ruled[static_cast<std::size_t>(r.record)] = true;
  return ruled;
}();

// What the presence rules of the record make of its `count` fields for these values, in a file
// whose period begins on `period` (aaaammdd). Rules hold for the record's current form only.
RuledFields ruledFields(const layout::Record& rec, const layout::Shape& own, std::size_t count,
                        std::initializer_list<esc::Text> args, std::uint32_t period);

// The fields' plans under the rules: the usual ones, with the presence of each ruled field changed.
void ruledPlans(const RuledFields& ruled, const layout::Shape& own, std::size_t count, const FieldPlan* usual,
                FieldPlan* plans);

// The first rule (in kPresenceRules) that makes that change to field i for these values; -1 for none.
int ruleChanging(const layout::Record& rec, const layout::Shape& own, std::size_t count,
                 std::initializer_list<esc::Text> args, std::uint32_t period, std::size_t field, layout::Change change);

// The condition of a rule as the error file tells it (UTF-8): each tested field with its value in
// `args` ("COD_SIT 02"), or, without args, with the values the rule asks for; then what the values
// make of the document, in parentheses.
std::string ruleCondition(const layout::PresenceRule& rule, const std::initializer_list<esc::Text>* args = nullptr);

// The periods a rule holds for, as the error file tells it (UTF-8): empty for a rule of every period.
std::string rulePeriods(const layout::PresenceRule& rule);

// A closing record's line with its count, in `out` (kCountLineRoom bytes).
void formCountLine(const layout::Record& rec, std::uint64_t count, char* out, Line& line);

// The 9900 lines: one per record type of the file, the closing records of block 9 included, in
// `out` (totalsLineCount(file) * kTotalsLineRoom bytes).
std::size_t totalsLineCount(const FileState& file);
void formTotalsLines(const FileState& file, char* out, Line& line);

}  // namespace escrivania
