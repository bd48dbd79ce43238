// The coded fields of each record function, as tables derived from the layout at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "layout.h"
#include "record_line.h"
#include "verdict_cache.h"

namespace escrivania {

// The coded fields of each record function, judged by validators once the line is well formed:
// the field, its validator in kValueChecks and the field whose value is the validator's second
// argument (-1 for none), in the order of the fields.
struct CodedField {
  std::uint8_t field;
  std::uint8_t check;
  std::int16_t second;
};

constexpr std::uint8_t checkOf(const layout::RecordFunction& fn, std::size_t i) {
  return static_cast<int>(i) == fn.checkedField ? fn.check
                                                : layout::kFields[layout::kShapes[fn.shape].firstField + i].valueCheck;
}

constexpr std::size_t countCodedFields() {
  std::size_t n = 0;
  for (const layout::RecordFunction& fn : layout::kRecordFunctions)
    for (std::size_t i = 0; i < layout::kShapes[fn.shape].fieldCount; ++i) n += checkOf(fn, i) ? 1 : 0;
  return n;
}

struct CodedFields {
  std::array<CodedField, countCodedFields()> fields{};
  std::array<std::uint16_t, std::size(layout::kRecordFunctions) + 1> first{};  // of each function in `fields`
};

inline constexpr CodedFields kCodedFields = [] {
  CodedFields t;
  std::size_t n = 0;
  for (std::size_t f = 0; f < std::size(layout::kRecordFunctions); ++f) {
    const layout::RecordFunction& fn = layout::kRecordFunctions[f];
    const layout::Shape& shape = layout::kShapes[fn.shape];
    t.first[f] = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < shape.fieldCount; ++i) {
      const std::uint8_t c = checkOf(fn, i);
      if (!c) continue;
      std::int16_t second = -1;
      if (layout::kValueChecks[c].second)
        for (std::size_t j = 0; j < shape.fieldCount; ++j)
          if (std::string_view(layout::kFields[shape.firstField + j].name) == layout::kValueChecks[c].second)
            second = static_cast<std::int16_t>(j);
      t.fields[n++] = {static_cast<std::uint8_t>(i), c, second};
    }
  }
  t.first[std::size(layout::kRecordFunctions)] = static_cast<std::uint16_t>(n);
  return t;
}();
static_assert(kMaxFields <= UINT8_MAX && std::size(layout::kValueChecks) <= UINT8_MAX + 1);

// Judges the coded fields of record function F's well-formed line by their validators, through
// the verdicts given before; refuse(coded, second) for each value refused, with the value of the
// field the validator also read. True when every one passes. Each function's fields, validators
// and second fields are constants of its own code.
template <std::size_t F, class Refuse>
bool checkCodedFields(const Line& line, VerdictCache& verdicts, Refuse&& refuse) {
  static constexpr std::size_t kFirst = kCodedFields.first[F];
  bool ok = true;
  // Read once: judging a value changes nothing of the line.
  const std::size_t fieldCount = line.fieldCount;
  const bool anyProblem = line.anyProblem != 0;
  [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
    (
        [&]() __attribute__((always_inline)) {
          static constexpr CodedField kCoded = kCodedFields.fields[kFirst + K];
          // A field absent from this layout version; one of the wrong form is told about already.
          if (kCoded.field >= fieldCount || (anyProblem && line.problems[kCoded.field])) return;
          const std::string_view value = line.value(kCoded.field);
          if (value.empty()) return;
          std::string_view second;
          if constexpr (kCoded.second >= 0)
            if (static_cast<std::size_t>(kCoded.second) < fieldCount)
              second = line.value(static_cast<std::size_t>(kCoded.second));
          if (verdicts.judge(kCoded.check, value, second)) return;
          ok = false;
          refuse(kCoded, second);
        }(),
        ...);
  }
  (std::make_index_sequence<kCodedFields.first[F + 1] - kFirst>{});
  return ok;
}

// Why a coded field's value was refused (Windows-1252), to follow the head of its error line.
std::string refusalOf(const CodedField& coded, std::string_view value, std::string_view second);

}  // namespace escrivania
