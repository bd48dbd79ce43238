/*
 * Forms each record call into a line of the data file, checks it, and reports every problem to the
 * error file. A call runs through record and recordLocked. recordLocked checks where the record
 * may come in the file and forms the line by its kind: count lines, totals, or field lines built
 * by formFieldLine. A file-opening record then sets the period and layout version. Coded values
 * are judged next through the shared verdicts_ cache, then the rules across records through rules_
 * and sums_, and commit places the record in file_ and keeps or writes its line. The free
 * functions at the end reach the single Writer.
 */
#include "writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "coded_fields.h"
#include "data_file.h"
#include "error_file.h"
#include "fields.h"
#include "layout.h"
#include "os_file.h"
#include "record_line.h"
#include "reference_tables.h"
#include "structure.h"
#include "validators.h"
#include "verdict_cache.h"
#include "writer_state.h"

namespace escrivania {

using namespace layout;

namespace {

// A line whose bound exceeds this is formed in scratch_ rather than in the data buffer (see
// lineSpace).
constexpr std::size_t kBufferSize = DataFile::kBufferSize;
// Bytes readable after the end of the room a line is formed in (see VerdictCache).
constexpr std::size_t kSlack = DataFile::kSlack;
// A rejected line is shown in the error file up to this many bytes.
constexpr std::size_t kShownLine = 4096;

// fieldCountIn() of every shape in every layout version.
constexpr auto kFieldCounts = [] {
  // Indexed by version, then by shape, so formFieldLine reads a field count with one lookup
  // instead of walking the shape's fields on every call.
  std::array<std::array<std::uint16_t, std::size(kShapes)>, kMaxVersion + 1> counts{};
  for (std::uint8_t v = 0; v <= kMaxVersion; ++v)
    for (std::size_t s = 0; s < std::size(kShapes); ++s)
      counts[v][s] = static_cast<std::uint16_t>(fieldCountIn(kShapes[s], v));
  return counts;
}();

// The verdict cache reads kReadable bytes from a value's start, so the slack after any line room
// must cover a value that ends the line.
static_assert(VerdictCache::kReadable <= kSlack);

}  // namespace

// A failure while building or adding the message is swallowed so that noexcept holds; with a null
// what, the entry is only the caller and ": erro interno".
void Writer::internalError(std::string_view caller, const char* what) noexcept {
  try {
    addError(std::string(caller) + ": erro interno" + (what ? std::string(": ") + what : std::string()));
  } catch (...) {
  }
}
// The data is synced before the error file is flushed, and only when logged_ is set; calls that
// told nothing skip both.
void Writer::endCall() {
  // Whatever the call told is on disk when it returns, with the lines it concerns.
  if (logged_) {
    if (file_.open) flushBuffer(true);
    errors_.flush();
  }
  logged_ = false;
  // A scratch buffer that grew past four data buffers for one long line is released, not kept for
  // the rest of the file.
  if (scratch_.capacity() > 4 * kBufferSize) scratch_ = std::vector<char>();
}

// ---------------------------------------------------------------------------------------------
// Records.

char* Writer::lineSpace(std::size_t bound, bool placed, Line& line) {
  // An unplaced line is only shown in an error, never written, so it goes to scratch_, as does a
  // line whose bound exceeds the data buffer. Scratch keeps kSlack bytes beyond the bound for the
  // verdict cache's reads. Otherwise the line is formed in place in data_, flushing first when the
  // room is short. line.text is repointed on each call.
  line.length = 0;
  line.inScratch = !placed || bound > kBufferSize;
  if (line.inScratch) {
    // Grows only: a shorter line reuses the larger buffer.
    if (scratch_.size() < bound + kSlack) scratch_.resize(bound + kSlack);
    return line.text = scratch_.data();
  }
  if (!data_.fits(bound)) flushBuffer();
  return line.text = data_.room(bound);
}

std::int32_t Writer::record(std::size_t function, std::initializer_list<esc::Text> args) noexcept {
  // An index past the table is named "Registro" in the error header; recordLocked then refuses it
  // with -1.
  const char* name = function < std::size(kRecordFunctions) ? kRecordFunctions[function].name : "Registro";
  return guarded(name, -1, [&] { return recordLocked(function, args); });
}

Direction Writer::directionOf(const Record& rec, std::initializer_list<esc::Text> args, bool placed) const {
  // A record holding IND_OPER takes its direction from that argument: trimmed "0" is Entry, "1"
  // Exit, anything else or a missing argument Unknown. Otherwise a placed record takes the
  // direction stored at stack index level − 1, so a record of level 2 reads stack[1].
  if (rec.indOper >= 0) {
    const auto i = static_cast<std::size_t>(rec.indOper);
    const std::string_view v = i < args.size() ? trimmed(esc::bytes(args.begin()[i])) : std::string_view();
    return v == "0" ? Direction::Entry : v == "1" ? Direction::Exit : Direction::Unknown;
  }
  // An unplaced line has no trustworthy parent on the stack, so it stays Unknown.
  if (placed && rec.level > 0 && file_.depth >= rec.level) return file_.stack[rec.level - 1u].direction;
  return Direction::Unknown;
}

bool Writer::formFieldLine(const RecordFunction& fn, const Record& rec, std::initializer_list<esc::Text> args,
                           Direction direction, const Where& where, bool placed, Line& line) {
  const Shape& own = kShapes[fn.shape];
  // Null or another shape means this function's form isn't valid in the file's layout version; the
  // line is still formed with fn.argc fields so it can be checked and reported.
  const Shape* valid = shapeIn(rec, file_.version);
  bool ok = true;
  std::size_t count = fn.argc;
  if (valid == &own) {
    // The version's field count may be below fn.argc (extra arguments are reported below) or above
    // it (missing fields are reported as required by the layout).
    count = kFieldCounts[file_.version][fn.shape];
  } else {
    std::string names;
    for (const Field& f : fieldsOf(own)) names += (names.empty() ? "" : ", ") + std::string(f.name);
    addError(prefix(where) + ": " +
             cp("a forma do registro " + std::string(rec.code) + " desta função (" + names + ") não vale no leiaute " +
                threeDigits(file_.version) + "; vale do leiaute " + threeDigits(own.validFrom) + " ao " +
                threeDigits(own.validTo) + "."));
    ok = false;
  }

  // The values of some fields change the presence of others (a cancelled document, an NFC-e...).
  const FieldPlan* plans = kFieldPlans[static_cast<std::size_t>(direction)].data() + own.firstField;
  std::array<FieldPlan, kMaxFields> ruledFieldPlans;
  // Only records listed in kRuledRecords have fields whose presence depends on other values;
  // changed() is a bit per field index, and any set bit replaces the plans with a local copy
  // carrying the changes.
  if (kRuledRecords[fn.record]) line.ruled = ruledFields(rec, own, count, args, period());
  const std::uint64_t ruled = line.ruled.changed();
  if (ruled) {
    ruledPlans(line.ruled, own, count, plans, ruledFieldPlans.data());
    plans = ruledFieldPlans.data();
  }

  // The line is formed straight in the output buffer, each value copied while it is looked at; one
  // too long for the room taken is formed again once its length is known.
  const bool quick =
      placed && args.size() >= count &&
      formLineQuickly(rec, own, count, args.begin(), direction, plans, ruled, lineSpace(kLineRoom, true, line), line);
  // The quick path needs a placed line and every field argument. When it fails, a placed line is
  // tried in kLineRoom, and an unplaced line goes straight to an exact bound. For example, three
  // fields of 2, 5 and 0 bytes give 8 + 3 + 7 = 18 bytes.
  if (!quick && (!placed || !formLine(rec, count, args, plans, lineSpace(kLineRoom, placed, line), kLineRoom, line))) {
    std::size_t bound = 8 + count;  // "|CODE|", a '|' after each field, CR LF
    for (std::size_t i = 0; i < count && i < args.size(); ++i) bound += esc::bytes(args.begin()[i]).size();
    formLine(rec, count, args, plans, lineSpace(bound, placed, line), bound, line);
  }

  // Each set problem bit of a field gives its own error entry, in bit order up to
  // kLastFieldProblem.
  for (std::size_t i = 0; line.anyProblem && i < count; ++i) {
    const std::uint32_t problems = line.problems[i];
    if (!problems) continue;
    ok = false;
    const Field& f = kFields[own.firstField + i];
    const std::string_view raw = i < args.size() ? esc::bytes(args.begin()[i]) : std::string_view();
    const std::string_view value = line.value(i);
    const std::string head = fieldHead(where, i, f, raw);
    for (std::uint32_t bit = 1; bit <= kLastFieldProblem; bit <<= 1) {
      if (!(problems & bit)) continue;
      std::string rule = describeProblem(static_cast<FieldProblem>(bit), f, value);
      // A missing field past fn.argc is one this function cannot pass, and a field forbidden or
      // required by a value rule is worded from that rule.
      if (bit == kMissing && i >= fn.argc)
        rule = "campo obrigatório no leiaute " + threeDigits(file_.version) + ", que a função " + fn.name + " não tem";
      else if (bit == kNotAllowed && ((line.ruled.forbidden >> i) & 1u))
        rule = ruledFieldRule(rec, own, count, args, i, Change::Forbid, "este campo fica vazio");
      else if (bit == kMissing && ((line.ruled.required >> i) & 1u))
        rule = ruledFieldRule(rec, own, count, args, i, Change::Require, "este campo é obrigatório");
      addError(head + cp(rule) + ".");
    }
  }
  // Arguments for fields the version lacks are dropped; only non-blank ones are reported and fail
  // the call.
  for (std::size_t i = count; i < fn.argc && i < args.size(); ++i) {
    const std::string_view raw = esc::bytes(args.begin()[i]);
    if (trimmed(raw).empty()) continue;
    const Field& f = kFields[own.firstField + i];
    addError(fieldHead(where, i, f, raw) +
             cp("este campo não existe no leiaute " + threeDigits(file_.version) + "; o valor não foi gravado."));
    ok = false;
  }
  return ok;
}

std::string Writer::ruledFieldRule(const Record& rec, const Shape& own, std::size_t count,
                                   std::initializer_list<esc::Text> args, std::size_t i, Change change,
                                   std::string_view what) const {
  // A negative index means no single rule is found, and the plain wording in what is used.
  const int index = ruleChanging(rec, own, count, args, period(), i, change);
  if (index < 0) return std::string(what);
  const PresenceRule& rule = kPresenceRules[index];
  const std::string periods = rulePeriods(rule);
  // A record with a model (COD_MOD) is a document; the others are named by their code.
  const std::span<const Field> fields = fieldsOf(kShapes[rec.firstShape]);
  const bool document =
      std::any_of(fields.begin(), fields.end(), [](const Field& f) { return std::string_view(f.name) == "COD_MOD"; });
  // A rule of some periods only, on no value, is told by its periods alone.
  const std::string condition = rule.testCount ? " com " + ruleCondition(rule, &args) : std::string();
  return "em " + (document ? std::string("documento") : "registro " + std::string(rec.code)) + condition + " " +
         std::string(what) + (periods.empty() ? "" : " (regra dos períodos " + periods + ")");
}

// Falls back to the start of the file's layout version when the file period's start is unknown,
// and to 0 when the version is not in the table.
std::uint32_t Writer::period() const {
  if (file_.periodStart) return file_.periodStart;
  for (const LayoutVersion& v : kLayoutVersions)
    if (v.number == file_.version) return v.from;
  return 0;
}

// Each record function's coded fields are judged by a function of its own (checkValuesOf<F>).
bool Writer::checkValues(std::size_t function, std::initializer_list<esc::Text> args, const Where& where,
                         const Line& line) {
  // One member pointer per record function, built at compile time from checkValuesOf<0>..<N−1>;
  // function must be below N, which recordLocked checks before any call.
  static constexpr auto kChecks = []<std::size_t... F>(std::index_sequence<F...>) {
    return std::array<bool (Writer::*)(std::initializer_list<esc::Text>, const Where&, const Line&), sizeof...(F)>{
        &Writer::checkValuesOf<F>...};
  }
  (std::make_index_sequence<std::size(kRecordFunctions)>{});
  return (this->*kChecks[function])(args, where, line);
}

template <std::size_t F>
bool Writer::checkValuesOf(std::initializer_list<esc::Text> args, const Where& where, const Line& line) {
  // The coded fields of function F are judged through verdicts_, and the callback tells each
  // refused value.
  return checkCodedFields<F>(line, verdicts_, [&](const CodedField& coded, std::string_view second) {
    refuseValue(F, coded, args, where, second, line);
  });
}

void Writer::refuseValue(std::size_t function, const CodedField& coded, std::initializer_list<esc::Text> args,
                         const Where& where, std::string_view second, const Line& line) {
  const std::size_t i = coded.field;
  // The field index is relative to the function's own shape, not to the shape valid in the
  // version.
  const Field& f = kFields[kShapes[kRecordFunctions[function].shape].firstField + i];
  const std::string_view raw = i < args.size() ? esc::bytes(args.begin()[i]) : std::string_view();
  addError(fieldHead(where, i, f, raw) + refusalOf(coded, line.value(i), second));
}

// COD_VER decides the form of every later record. An unknown one is refused, and the file is judged
// by the layout in force on the last day of its period (the first or the last layout known, for a
// period before or after them all).
bool Writer::takeVersion(std::initializer_list<esc::Text> args, const Where& where) {
  // COD_VER is the first argument; any value other than exactly three digits is taken as version
  // 0.
  const std::string_view v = args.size() > 0 ? trimmed(esc::bytes(*args.begin())) : std::string_view();
  const int version = v.size() == 3 && allDigits(v) ? static_cast<int>(toNumber(v)) : 0;
  if (version >= kMinVersion && version <= kMaxVersion) {
    file_.version = static_cast<std::uint8_t>(version);
    return true;
  }
  const Period period = currentPeriod();
  std::string judged;
  if (period == kAnyPeriod) {
    file_.version = kDefaultVersion;
    judged = "; sem período válido no registro, o arquivo será julgado pelo leiaute " + threeDigits(file_.version);
  } else {
    const auto& first = layout::kLayoutVersions[0];
    const auto& last = layout::kLayoutVersions[std::size(layout::kLayoutVersions) - 1];
    // Before the loop, a period ending before the first layout gets the first layout, and any
    // other gets the last. The loop then picks the layout whose range holds the period's last day,
    // and a later match in the table replaces an earlier one.
    file_.version = period.to < first.from ? first.number : last.number;
    std::string_view which = ", o mais próximo do seu período";
    for (const layout::LayoutVersion& known : layout::kLayoutVersions) {
      if (meets(known.from, known.to, Period{period.to, period.to})) {
        file_.version = known.number;
        which = ", o do seu período";
      }
    }
    judged = "; o arquivo será julgado pelo leiaute " + threeDigits(file_.version) + std::string(which);
  }
  // The error is placed at field 0 of the function's shape. The call fails even though a version
  // was chosen, so later records are still judged.
  addError(fieldHead(where, 0, kFields[kShapes[where.function->shape].firstField], v) +
           cp("versão de leiaute desconhecida (de " + threeDigits(kMinVersion) + " a " + threeDigits(kMaxVersion) +
              ")" + judged + "."));
  return false;
}

void Writer::commit(std::size_t index, Direction direction, std::size_t lineCount, const Line& line) {
  const Record& rec = kRecords[index];
  // The structure is advanced before the bytes are written, whether or not the line passed its
  // checks.
  place(file_, index, direction, line.ruled.childless, lineCount);

  // A scratch line goes out after the buffered lines are flushed, so the file keeps its order.
  if (line.inScratch) {
    flushBuffer();
    data_.writeDirectly(line.text, line.length);
  } else {
    data_.keep(line.length);
  }
  // Any record other than a plain one flushes the buffer after it is kept.
  if (rec.kind != RecordKind::Plain) flushBuffer();
}

std::int32_t Writer::recordLocked(std::size_t function, std::initializer_list<esc::Text> args) {
  if (function >= std::size(kRecordFunctions)) return -1;
  const RecordFunction& fn = kRecordFunctions[function];
  const Record& rec = kRecords[fn.record];
  if (!file_.open) {
    addError(label(fn) + ": nenhum arquivo aberto; chame Inicia_SPED antes.");
    return -1;
  }
  const bool placed = mayComeNext(file_, fn.record);
  // A placed line gets the next line number; an unplaced one is reported against the last written
  // line and flagged as out of place.
  const Where where{&fn, placed ? file_.lines + 1 : file_.lines, !placed};
  if (!placed) addError(prefix(where) + ": " + cp(structureProblem(file_, fn.record)));

  Line line;
  bool ok = true;
  bool fields = false;
  std::size_t lineCount = 1;
  Direction direction = Direction::Unknown;
  switch (rec.kind) {
    case RecordKind::BlockClosing: {
      // The count includes this closing line, plus one more line for block 9. For example, 10
      // lines already in a block give 11, or 12 in block 9.
      const std::uint64_t count = file_.blockLines[rec.block] + (rec.block == kBlock9 ? 2 : 1);
      formCountLine(rec, count, lineSpace(kCountLineRoom, placed, line), line);
      break;
    }
    case RecordKind::FileClosing:
      // The file-closing line counts every line, itself included.
      formCountLine(rec, file_.lines + 1, lineSpace(kCountLineRoom, placed, line), line);
      break;
    case RecordKind::Totals:
      // Totals may take several lines, so the room is that count times the room of one totals
      // line.
      lineCount = totalsLineCount(file_);
      formTotalsLines(file_, lineSpace(lineCount * kTotalsLineRoom, placed, line), line);
      break;
    case RecordKind::FileOpening:
    case RecordKind::BlockOpening:
    case RecordKind::Plain:
      if (fn.shape == rec.firstShape) rules_.prefetch(fn.record, args);
      direction = directionOf(rec, args, placed);
      ok = formFieldLine(fn, rec, args, direction, where, placed, line);
      fields = true;
      break;
  }

  // An unplaced line still has its coded values judged so they are reported, and it is shown
  // without CR LF up to kShownLine bytes. Nothing is written, and the call returns -1.
  if (!placed) {
    if (fields) checkValues(function, args, where, line);
    std::string_view shown = line.view();
    if (shown.ends_with("\r\n")) shown.remove_suffix(2);
    addError(prefix(where) + ": linha recebida " + showValue(shown, kShownLine));
    return -1;
  }
  if (rec.kind == RecordKind::FileOpening) {
    // The period decides the values that the validators accept, and COD_VER (or, when unknown, the
    // period) the forms.
    static constexpr int kDtIni = fieldIndex("0000", "DT_INI"), kDtFin = fieldIndex("0000", "DT_FIN");
    static_assert(kDtIni >= 0 && kDtFin >= 0);
    const std::string_view from = line.value(kDtIni), to = line.value(kDtFin);
    // The period is taken only when neither date has a problem and both have eight characters;
    // otherwise the earlier period stays.
    if ((!line.anyProblem || (!line.problems[kDtIni] && !line.problems[kDtFin])) && from.size() == 8 &&
        to.size() == 8) {
      setFilePeriod(from, to);
      file_.periodStart = dateOf(from).value_or(0);
    }
    // The version must be set before rules_ and sums_ take it. Verdicts given under the previous
    // period or version are dropped, since the validators' accepted values may differ.
    ok = takeVersion(args, where) && ok;
    rules_.setVersion(file_.version);
    sums_.setVersion(file_.version);
    verdicts_.clear();
  }
  // Coded values are judged after the opening is handled, so the 0000 line itself is judged under
  // its own period.
  if (fields) ok = checkValues(function, args, where, line) && ok;
  ok = judgeRules(fn, where, fields ? &line : nullptr, fields && fn.shape == rec.firstShape) && ok;
  commit(fn.record, direction, lineCount, line);
  // An earlier write failure refuses every later call, even for a line with no problems.
  return ok && !file_.ioFailed ? 0 : -1;
}

bool Writer::judgeRules(const RecordFunction& fn, const Where& where, const Line* line, bool judged) {
  breaches_.clear();
  sumBreaches_.clear();
  const Record& rec = kRecords[fn.record];
  // The parent's count in file_.counts; a record with no parent passes 0.
  const std::uint64_t parents = rec.parent >= 0 ? file_.counts[static_cast<std::size_t>(rec.parent)] : 0;
  rules_.onLine(fn.record, line, judged, where.line, parents, breaches_);
  sums_.onLine(fn.record, line, judged, where.line, sumBreaches_);
  // Telling the breaches is skipped when there are none; otherwise the call's answer is whatever
  // tellBreaches returns.
  return (breaches_.empty() && sumBreaches_.empty()) || tellBreaches(&where);
}

bool Writer::tellBreaches(const Where* where) {
  // Only a breach of the current line that is not a warning turns the result false.
  bool ok = true;
  for (const RuleBreach& b : breaches_) {
    const FileRule& rule = *b.rule;
    ok =
        tellBreach(where, rule.id, rule.message, rule.warning, rule.record, b.field, b.value, b.detail, b.lineNumber) &&
        ok;
  }
  for (const SumBreach& b : sumBreaches_) {
    const SumRule& rule = *b.rule;
    ok = tellBreach(where, rule.id, rule.message, rule.warning, rule.record, rule.field, b.value, b.detail,
                    b.lineNumber) &&
         ok;
  }
  return ok;
}

bool Writer::tellBreach(const Where* where, const char* id, const char* message, bool warning, std::int16_t record,
                        std::size_t field, std::string_view value, const std::string& detail,
                        std::uint64_t lineNumber) {
  bool ok = true;
  // A breach of the line being written answers its call; one of an earlier line, found once its
  // children, its block or the file were known, is told at that line and refuses the file.
  Where at{};
  // lineNumber 0 with a location means the breach is on the line being written, and only a warning
  // lets the call succeed.
  if (where && lineNumber == 0) {
    at = *where;
    ok = warning;
  } else {
    // An earlier line is named by the function of its record's first shape. A breach there does
    // not change the current call's answer, but a non-warning one marks the file so that finishing
    // keeps the temporary name.
    const auto fn = std::find_if(std::begin(kRecordFunctions), std::end(kRecordFunctions), [&](const auto& f) {
      return f.record == static_cast<std::uint16_t>(record) && f.shape == kRecords[f.record].firstShape;
    });
    at = Where{fn, lineNumber, false};
    if (!warning) file_.rulesBroken = true;
  }
  // The header names the field when one is known, otherwise the line, and with neither it is
  // attributed to Finaliza_SPED, as with whole-file rules.
  std::string head = at.function && field != RuleBreach::kNoField
                         ? fieldHead(at, field, kFields[kShapes[at.function->shape].firstField + field], value)
                     : at.function && at.line ? prefix(at) + ": "
                                              : cp("Finaliza_SPED: ");
  addError(head + cp(std::string(message) + (detail.empty() ? "" : " (" + detail + ")") + "; regra " + id +
                     (warning ? " (aviso: não muda a resposta)" : "") + "."));
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Validators.

std::uint8_t Writer::validate(ValidatorId validator, std::initializer_list<esc::Text> args) noexcept {
  // A failed call gives the verdict 0.
  return guarded(nameOf(validator), std::uint8_t{0}, [&] { return escrivania::validate(validator, args); });
}

namespace {

// The writer, made at the first call; null while it cannot be made (out of memory).
Writer* writer() noexcept {
  // A constructor that throws leaves the static unconstructed, so the next call tries again.
  try {
    static Writer w;
    return &w;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

std::int32_t start(esc::Text outputDir, esc::Text inputDir) noexcept {
  Writer* w = writer();
  // With no writer, each entry point returns its failure value: -1, or 0 for a verdict.
  return w ? w->start(outputDir, inputDir) : -1;
}

std::int32_t finish() noexcept {
  Writer* w = writer();
  return w ? w->finish() : -1;
}

std::int32_t writeRecord(std::size_t function, std::initializer_list<esc::Text> args) noexcept {
  Writer* w = writer();
  return w ? w->record(function, args) : -1;
}

std::uint8_t validateSerialised(ValidatorId validator, std::initializer_list<esc::Text> args) noexcept {
  Writer* w = writer();
  return w ? w->validate(validator, args) : 0;
}

}  // namespace escrivania
