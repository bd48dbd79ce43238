// The file's structure: where the file stands (open block, the records above the next one, counts)
// and whether a record may come next there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "layout.h"

namespace escrivania {

// Records nest at most this deep (0000, the block's opening, and the levels under it).
inline constexpr std::size_t kMaxDepth = 8;

// The side of a document, by its IND_OPER or its parent's; also the index of kFieldPlans.
enum class Direction : std::uint8_t { Unknown, Entry, Exit };

struct Level {
  std::int16_t record = -1;
  Direction direction = Direction::Unknown;
  std::int16_t childless = -1;  // the presence rule that leaves the document without child records
  std::array<std::uint8_t, layout::kMaxLimitedChildren> children{};  // occurrences of each limited child
};

// Everything that belongs to the file being written; each new file starts from a fresh one.
struct FileState {
  bool open = false;
  std::uint8_t version = layout::kDefaultVersion;
  std::uint32_t periodStart = 0;  // DT_INI of record 0000 as aaaammdd; 0 while not known
  bool finished = false;          // 9999 written
  int openBlock = -1;
  int lastBlock = -1;
  bool totalsWritten = false;
  bool block9Closed = false;
  bool ioFailed = false;
  bool rulesBroken = false;  // a rule between records broken by a line already answered
  std::size_t depth = 0;
  std::array<Level, kMaxDepth> stack{};
  std::array<std::uint64_t, layout::kRecordCount> counts{};
  std::array<std::uint64_t, layout::kBlockCount> blockLines{};
  std::uint64_t lines = 0;
};

// Where a record of the usual kind (RecordKind::Plain, index in kRecords) would stand if it came now:
// under a line of its parent in its open block, after the records the layout puts before it there,
// with room left for it under that line, and whether that line's document may have children at all.
struct PlainPlace {
  bool underParent;
  bool childlessParent;
  bool inOrder;
  bool roomLeft;
  bool fits() const { return underParent && !childlessParent && inOrder && roomLeft; }
};
inline PlainPlace plainPlaceOf(const FileState& file, std::size_t index) {
  const layout::Record& rec = layout::kRecords[index];
  const std::size_t level = rec.level;
  const bool underParent =
      file.openBlock == rec.block && file.depth >= level && file.stack[level - 1].record == rec.parent;
  return {underParent, underParent && file.stack[level - 1].childless >= 0,
          !(file.depth > level && static_cast<std::size_t>(file.stack[level].record) > index),
          !(rec.maxPerParent && rec.slot >= 0 &&
            file.stack[level - 1].children[static_cast<std::size_t>(rec.slot)] >= rec.maxPerParent)};
}

// Why the record (index in kRecords) may not come next in the file; empty when it may. UTF-8.
std::string structureProblem(const FileState& file, std::size_t record);

// Whether the record may come next in the file, as structureProblem says, asked without forming a
// text: the usual record, in its place, is answered here.
inline bool mayComeNext(const FileState& file, std::size_t index) {
  if (layout::kRecords[index].kind == layout::RecordKind::Plain && !file.finished && file.lines > 0)
    return plainPlaceOf(file, index).fits();
  return structureProblem(file, index).empty();
}

// Takes the record's line (or lines, for 9900) into the file's structure and counts.
// `childless`: the presence rule that leaves the record's document without child records, or -1.
void place(FileState& file, std::size_t record, Direction direction, std::int16_t childless, std::size_t lineCount);

// The position of block 9 in the block order.
inline constexpr int kBlock9 = static_cast<int>(layout::kBlockOrder.find('9'));

}  // namespace escrivania
