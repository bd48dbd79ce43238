/*
 * Judges whether a record may be written next in the file, and takes it into FileState once it is.
 * structureProblem checks the special kinds of record against the state's flags. For the usual
 * kind it reads plainPlaceOf and forms a message only for a record out of place. place moves the
 * state on: it pushes the record on the level stack with its children counts cleared, tracks the
 * open and last block, and adds the line counts. place checks nothing, so callers ask first.
 */
#include "structure.h"

#include <algorithm>

#include "record_line.h"

namespace escrivania {

using namespace layout;

namespace {

// The deepest level in kRecords, kept below kMaxDepth so that stack[level] and stack[level - 1]
// stay inside the array.
constexpr std::size_t maxLevel() {
  std::size_t n = 0;
  for (const Record& r : kRecords) n = std::max<std::size_t>(n, r.level);
  return n;
}
static_assert(maxLevel() < kMaxDepth);

// The order of the blocks as a sentence shows it: "0, B, C, ..., 9".
std::string blockOrder() {
  std::string order;
  // The separator is appended before each block but the first, then the block itself: "0, B, C".
  for (const char block : kBlockOrder) (order += order.empty() ? "" : ", ") += block;
  return order;
}

}  // namespace

std::string structureProblem(const FileState& file, std::size_t index) {
  const Record& rec = kRecords[index];
  const char block = kBlockOrder[rec.block];
  const auto blockName = [](int b) { return std::string("bloco ") + kBlockOrder[static_cast<std::size_t>(b)]; };
  const auto closer = [](int b) { return std::string(1, kBlockOrder[static_cast<std::size_t>(b)]) + "990"; };

  // Checks in order: after 9999 nothing may come, and the first line must be 0000.
  if (file.finished) return "nada pode ser gravado depois do registro 9999.";
  if (file.lines == 0 && rec.kind != RecordKind::FileOpening) return "o arquivo deve começar pelo registro 0000.";
  switch (rec.kind) {
    case RecordKind::FileOpening:
      if (file.lines > 0) return "o registro 0000 só pode ser o primeiro do arquivo.";
      return {};
    case RecordKind::BlockOpening:
      if (file.openBlock >= 0)
        return "o " + blockName(file.openBlock) + " ainda está aberto: encerre-o com o registro " +
               closer(file.openBlock) + " antes de abrir o " + blockName(rec.block) + ".";
      // lastBlock is the position of the latest block opened: equal means that block again, and
      // greater means one earlier in the block order.
      if (file.lastBlock == rec.block) return "o " + blockName(rec.block) + " já foi gravado neste arquivo.";
      if (file.lastBlock > rec.block)
        return "o " + blockName(rec.block) + " não pode vir depois do " + blockName(file.lastBlock) +
               " (ordem dos blocos: " + blockOrder() + ").";
      return {};
    case RecordKind::BlockClosing:
      if (file.openBlock != rec.block) {
        if (file.lastBlock == rec.block) return "o " + blockName(rec.block) + " já foi encerrado.";
        return "o " + blockName(rec.block) + " não está aberto (falta o registro " + std::string(1, block) + "001).";
      }
      if (rec.block == kBlock9 && !file.totalsWritten)
        return "o registro 9990 só pode vir depois das linhas 9900 (chame Registro9900 antes).";
      return {};
    case RecordKind::Totals:
      if (file.openBlock != rec.block) return "o bloco 9 não está aberto (falta o registro 9001).";
      if (file.totalsWritten) return "as linhas 9900 já foram gravadas: Registro9900 vale uma vez por arquivo.";
      return {};
    case RecordKind::FileClosing:
      if (file.openBlock >= 0)
        return "o " + blockName(file.openBlock) + " ainda está aberto: encerre-o com o registro " +
               closer(file.openBlock) + ".";
      if (!file.block9Closed) return "o registro 9999 só pode vir depois do encerramento do bloco 9 (9990).";
      return {};
    case RecordKind::Plain: break;
  }

  const std::size_t level = rec.level;
  const PlainPlace spot = plainPlaceOf(file, index);
  // The parent's line has a presence rule that leaves its document without children, and the
  // message names that rule.
  if (spot.childlessParent)
    return "o registro " + std::string(rec.code) + " não pode vir abaixo de um registro " +
           kRecords[static_cast<std::size_t>(rec.parent)].code + " de documento com " +
           ruleCondition(kPresenceRules[static_cast<std::size_t>(file.stack[level - 1].childless)]) +
           ", que não tem registros filhos.";
  const bool underParent = spot.underParent, inOrder = spot.inOrder;
  if (spot.fits()) return {};

  // The texts are put together only for a record out of place.
  const std::string code = "o registro " + std::string(rec.code);
  const char* parent = kRecords[static_cast<std::size_t>(rec.parent)].code;
  // Reasons follow the order of plainPlaceOf's checks; when none before it applies, the failure
  // left is the count limit.
  if (file.openBlock != rec.block) return code + " pertence ao " + blockName(rec.block) + ", que não está aberto.";
  if (!underParent) return code + " só pode vir abaixo de um registro " + parent + " (seu registro pai).";
  // stack[level] is the sibling already written under the same parent, which the layout puts after
  // this record.
  if (!inOrder)
    return "fora da ordem do leiaute: " + code + " não pode vir depois do registro " +
           kRecords[static_cast<std::size_t>(file.stack[level].record)].code + " sob o mesmo registro " + parent + ".";
  return code + " só pode aparecer " + std::to_string(rec.maxPerParent) + (rec.maxPerParent == 1 ? " vez" : " vezes") +
         " sob cada registro " + parent + ".";
}

void place(FileState& file, std::size_t index, Direction direction, std::int16_t childless, std::size_t lineCount) {
  const Record& rec = kRecords[index];
  // Writes the record at level and cuts depth to level + 1, dropping the deeper lines.
  const auto push = [&](std::size_t level) {
    Level& l = file.stack[level];
    l.record = static_cast<std::int16_t>(index);
    l.direction = direction;
    l.childless = childless;
    l.children.fill(0);
    file.depth = level + 1;
  };
  switch (rec.kind) {
    case RecordKind::FileOpening: push(0); break;
    case RecordKind::BlockOpening:
      // lastBlock is set on opening, so a later opening of the same block or of an earlier one is
      // refused.
      file.openBlock = file.lastBlock = rec.block;
      push(1);
      break;
    case RecordKind::BlockClosing:
      file.openBlock = -1;
      // Only 0000 stays on the stack.
      file.depth = 1;
      if (rec.block == kBlock9) file.block9Closed = true;
      break;
    case RecordKind::FileClosing:
      file.finished = true;
      file.depth = 0;
      break;
    // 9900 sets its flag, then takes its place like a usual record.
    case RecordKind::Totals: file.totalsWritten = true; [[fallthrough]];
    case RecordKind::Plain: {
      // A slot of -1 marks an unlimited child. max keeps the index valid, but only a real slot
      // counts, up to 255.
      std::uint8_t& seen = file.stack[rec.level - 1u].children[static_cast<std::size_t>(std::max<int>(rec.slot, 0))];
      if (rec.slot >= 0 && seen < 255) ++seen;
      push(rec.level);
      break;
    }
  }
  // lineCount is above 1 when several 9900 lines are placed at once.
  file.counts[index] += lineCount;
  file.blockLines[rec.block] += lineCount;
  file.lines += lineCount;
}

}  // namespace escrivania
