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

// What COD_SIT makes of a voided document: the situation's name (UTF-8) and the code as passed;
// both empty for any other document.
struct Voided {
  std::string_view name;
  std::string_view code;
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
  Voided voided;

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
// use written) when one does not.
bool formLineQuickly(const layout::Record& rec, const layout::Shape& own, std::size_t count, const esc::Text* values,
                     Direction direction, char* out, Line& line);

// Whether some field of the record had, in layout `version`, another presence than today's: one
// look in a table by record.
inline bool presenceDiffersIn(const layout::Record& rec, std::uint8_t version) {
  static constexpr auto kLastVersion = [] {
    std::array<std::uint8_t, layout::kRecordCount> last{};
    for (const layout::DatedPresence& d : layout::kDatedPresences)
      last[static_cast<std::size_t>(d.record)] = std::max(last[static_cast<std::size_t>(d.record)], d.until);
    return last;
  }();
  return version <= kLastVersion[static_cast<std::size_t>(&rec - layout::kRecords)];
}

// Writes over `plans` (the first `count` fields of the form `own`) the plans that those fields had
// in layout `version`, in a document of that direction. Returns whether one changed.
bool applyDatedPresence(const layout::Record& rec, const layout::Shape& own, std::size_t count, std::uint8_t version,
                        Direction direction, FieldPlan* plans);

// For a document that its COD_SIT voids: its fields' plans in `plans`, those it must leave empty
// forbidden, and the situation; nothing for any other record or situation.
Voided voidedForm(const layout::Record& rec, const layout::Shape& own, std::size_t count,
                  std::initializer_list<esc::Text> args, const FieldPlan* usual, FieldPlan* plans);

// A closing record's line with its count, in `out` (kCountLineRoom bytes).
void formCountLine(const layout::Record& rec, std::uint64_t count, char* out, Line& line);

// The 9900 lines: one per record type of the file, the closing records of block 9 included, in
// `out` (totalsLineCount(file) * kTotalsLineRoom bytes).
std::size_t totalsLineCount(const FileState& file);
void formTotalsLines(const FileState& file, char* out, Line& line);

}  // namespace escrivania
