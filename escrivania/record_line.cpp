#include "record_line.h"

#include <span>
#include <string>

#include "basics.h"
#include "value_blocks.h"

namespace escrivania {

using namespace layout;

bool formLine(const Record& rec, std::size_t count, std::initializer_list<esc::Text> args, const FieldPlan* plans,
              char* out, std::size_t limit, Line& line) {
  line.anyProblem = 0;
  if (limit < 8) return false;
  out[0] = '|';
  std::memcpy(out + 1, rec.code, 4);
  out[5] = '|';
  std::size_t at = 6;
  // The values, as many as the fields: those the function has no argument for are empty.
  const esc::Text* values = args.begin();
  std::array<esc::Text, kMaxFields> padded;
  if (args.size() < count) {
    padded.fill(nullptr);
    std::copy(args.begin(), args.end(), padded.begin());
    values = padded.data();
  }
  // Up to where a value can be written in one block of 16, its '|' and the line's CR LF after it.
  const std::size_t blockEnd = limit >= 16 + 3 ? limit - (16 + 3) : 0;
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    line.starts[i] = at;
    const bool block = at <= blockEnd;
    if (!block && limit - at < 3) return false;  // no room for the field's '|' and the line's CR LF
    std::size_t n;
    std::uint32_t problems;
    if (!copyField(plans[i], values[i], out + at, limit - at - 3, block, n, problems)) return false;
    line.problems[i] = problems;
    any |= problems;
    at += n;
    out[at++] = '|';
  }
  line.anyProblem = any;
  line.starts[count] = at;
  line.fieldCount = count;
  out[at++] = '\r';
  out[at++] = '\n';
  line.length = at;
  return true;
}

bool formLineQuickly(const Record& rec, const Shape& own, std::size_t count, const esc::Text* values,
                     Direction direction, char* out, Line& line) {
#ifdef ESC_SSE2
  out[0] = '|';
  std::memcpy(out + 1, rec.code, 4);
  out[5] = '|';
  const LinePlan* plans = kLinePlans[static_cast<std::size_t>(direction)].data() + own.firstField;
  const std::size_t end = formQuickly(plans, values, count, out, 6, kLineRoom, line.starts.data());
  if (end == 0) return false;
  out[end] = '\r';
  out[end + 1] = '\n';
  line.length = end + 2;
  line.fieldCount = count;
  line.anyProblem = 0;
  return true;
#else
  (void)rec, (void)own, (void)count, (void)values, (void)direction, (void)out, (void)line;
  return false;
#endif
}

Voided voidedForm(const Record& rec, const Shape& own, std::size_t count, std::initializer_list<esc::Text> args,
                  const FieldPlan* usual, FieldPlan* plans) {
  // Every record call asks: one look in a table by record, no text compared.
  static constexpr auto kHasVoidedForms = [] {
    std::array<bool, kRecordCount> has{};
    for (const VoidedForm& f : kVoidedForms) has[static_cast<std::size_t>(f.record)] = true;
    return has;
  }();
  const auto index = static_cast<int>(&rec - kRecords);
  if (!kHasVoidedForms[static_cast<std::size_t>(index)]) return {};
  const std::span<const Field> fields = fieldsOf(own).first(count);
  const auto codSit =
      std::find_if(fields.begin(), fields.end(), [](const Field& f) { return std::string_view(f.name) == "COD_SIT"; });
  const auto at = static_cast<std::size_t>(codSit - fields.begin());
  if (at >= args.size()) return {};
  const std::string_view code = trimmed(esc::bytes(args.begin()[at]));
  const auto form = std::find_if(std::begin(kVoidedForms), std::end(kVoidedForms),
                                 [&](const VoidedForm& f) { return f.record == index && code == f.situation; });
  if (form == std::end(kVoidedForms)) return {};
  for (std::size_t i = 0; i < count; ++i)
    plans[i] = (form->kept >> i) & 1u ? usual[i] : planOf(own.firstField + i, Presence::Forbidden);
  return {form->name, code};
}

bool applyDatedPresence(const Record& rec, const Shape& own, std::size_t count, std::uint8_t version,
                        Direction direction, FieldPlan* plans) {
  const auto index = static_cast<std::int16_t>(&rec - kRecords);
  bool changed = false;
  std::size_t done = SIZE_MAX;  // a field's oldest row that holds for the version is the one
  for (const DatedPresence& d : kDatedPresences) {
    if (d.record != index || d.until < version || d.field == done) continue;
    done = d.field;
    if (d.field < own.firstField || d.field >= own.firstField + count) continue;
    const Presence presence = direction == Direction::Entry  ? d.entry
                              : direction == Direction::Exit ? d.exit
                                                             : d.undirected;
    plans[d.field - own.firstField] = planOf(d.field, presence);
    changed = true;
  }
  return changed;
}

void formCountLine(const Record& rec, std::uint64_t count, char* out, Line& line) {
  line.text = out;
  line.length = 0;
  line.append("|");
  line.append(rec.code);
  line.append("|");
  line.append(std::to_string(count));
  line.append("|\r\n");
}

std::size_t totalsLineCount(const FileState& file) {
  std::size_t present = 0;
  for (std::size_t i = 0; i < kRecordCount; ++i) present += file.counts[i] > 0 ? 1 : 0;
  return present + 3;
}

void formTotalsLines(const FileState& file, char* out, Line& line) {
  static constexpr int k9900 = recordIndex("9900"), k9990 = recordIndex("9990"), k9999 = recordIndex("9999");
  static_assert(k9900 >= 0 && k9990 >= 0 && k9999 >= 0);
  line.text = out;
  line.length = 0;
  const auto add = [&](std::string_view code, std::uint64_t n) {
    line.append("|9900|");
    line.append(code);
    line.append("|");
    line.append(std::to_string(n));
    line.append("|\r\n");
  };
  for (std::size_t i = 0; i < kRecordCount; ++i)
    if (file.counts[i] > 0) add(kRecords[i].code, file.counts[i]);
  add(kRecords[k9900].code, totalsLineCount(file));
  add(kRecords[k9990].code, 1);
  add(kRecords[k9999].code, 1);
}

}  // namespace escrivania
