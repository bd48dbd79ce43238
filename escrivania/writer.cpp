#include "writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data_file.h"
#include "error_file.h"
#include "fields.h"
#include "layout.h"
#include "os_file.h"
#include "structure.h"
#include "validators.h"
#include "verdict_cache.h"

namespace escrivania {
namespace {

namespace fs = std::filesystem;
using namespace layout;

constexpr std::size_t kBufferSize = DataFile::kBufferSize;
// The room a line is first formed in; a longer one is formed again.
constexpr std::size_t kLineRoom = 8192;
// Bytes readable after the end of the room a line is formed in (see VerdictCache).
constexpr std::size_t kSlack = DataFile::kSlack;
// A rejected line is shown in the error file up to this many bytes.
constexpr std::size_t kShownLine = 4096;

constexpr std::size_t maxFieldCount() {
  std::size_t n = 0;
  for (const Shape& s : kShapes) n = std::max<std::size_t>(n, s.fieldCount);
  return n;
}
constexpr std::size_t kMaxFields = maxFieldCount();

// fieldCountIn() of every shape in every layout version.
constexpr auto kFieldCounts = [] {
  std::array<std::array<std::uint16_t, std::size(kShapes)>, kMaxVersion + 1> counts{};
  for (std::uint8_t v = 0; v <= kMaxVersion; ++v)
    for (std::size_t s = 0; s < std::size(kShapes); ++s)
      counts[v][s] = static_cast<std::uint16_t>(fieldCountIn(kShapes[s], v));
  return counts;
}();

// The coded fields of each record function, judged by validators once the line is well formed:
// the field, its validator in kValueChecks and the field whose value is the validator's second
// argument (-1 for none), in the order of the fields.
struct CodedField {
  std::uint8_t field;
  std::uint8_t check;
  std::int16_t second;
};

constexpr std::uint8_t checkOf(const RecordFunction& fn, std::size_t i) {
  return static_cast<int>(i) == fn.checkedField ? fn.check : kFields[kShapes[fn.shape].firstField + i].valueCheck;
}

constexpr std::size_t countCodedFields() {
  std::size_t n = 0;
  for (const RecordFunction& fn : kRecordFunctions)
    for (std::size_t i = 0; i < kShapes[fn.shape].fieldCount; ++i) n += checkOf(fn, i) ? 1 : 0;
  return n;
}

struct CodedFields {
  std::array<CodedField, countCodedFields()> fields{};
  std::array<std::uint16_t, std::size(kRecordFunctions) + 1> first{};  // of each function in `fields`
};

constexpr CodedFields kCodedFields = [] {
  CodedFields t;
  std::size_t n = 0;
  for (std::size_t f = 0; f < std::size(kRecordFunctions); ++f) {
    const RecordFunction& fn = kRecordFunctions[f];
    const Shape& shape = kShapes[fn.shape];
    t.first[f] = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < shape.fieldCount; ++i) {
      const std::uint8_t c = checkOf(fn, i);
      if (!c) continue;
      std::int16_t second = -1;
      if (kValueChecks[c].second)
        for (std::size_t j = 0; j < shape.fieldCount; ++j)
          if (std::string_view(kFields[shape.firstField + j].name) == kValueChecks[c].second)
            second = static_cast<std::int16_t>(j);
      t.fields[n++] = {static_cast<std::uint8_t>(i), c, second};
    }
  }
  t.first[std::size(kRecordFunctions)] = static_cast<std::uint16_t>(n);
  return t;
}();
static_assert(kMaxFields <= UINT8_MAX && std::size(kValueChecks) <= UINT8_MAX + 1);

static_assert(VerdictCache::kReadable <= kSlack);

class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::int32_t start(esc::Text outputDir, esc::Text inputDir) noexcept;
  std::int32_t finish() noexcept;
  std::int32_t record(std::size_t function, std::initializer_list<esc::Text> args) noexcept;
  std::uint8_t validate(ValidatorId validator, std::initializer_list<esc::Text> args) noexcept;

 private:
  std::int32_t startLocked(esc::Text outputDir, esc::Text inputDir);
  std::int32_t finishLocked();
  // Closes the open file and names it when it is complete; 0 or -1.
  std::int32_t closeFile();
  std::int32_t recordLocked(std::size_t function, std::initializer_list<esc::Text> args);
  void internalError(std::string_view caller, const char* what) noexcept;
  void endCall();

  Direction directionOf(const Record& rec, std::initializer_list<esc::Text> args, bool placed) const;
  bool formatFields(const Record& rec, std::size_t count, std::initializer_list<esc::Text> args, const FieldPlan* plans,
                    char* out, std::size_t limit);
  // For a document that COD_SIT voids: its fields' plans in `plans`, those it must leave empty
  // forbidden; the situation's name (UTF-8), or nothing for any other record or situation.
  std::string_view voidedPlans(const Record& rec, const Shape& own, std::size_t count,
                               std::initializer_list<esc::Text> args, const FieldPlan* usual, FieldPlan* plans);
  // Forms the line at once when every value passes as it is (fieldProblems_ then not set).
  bool formLineQuickly(const Record& rec, const Shape& own, std::size_t count, const esc::Text* values,
                       Direction direction);
  bool appendFields(const RecordFunction& fn, const Record& rec, std::initializer_list<esc::Text> args,
                    Direction direction, const Where& where, bool placed);
  // Judges the coded fields of a well-formed line by their validators.
  bool checkValues(std::size_t function, std::initializer_list<esc::Text> args, const Where& where);
  [[gnu::noinline]] void refuseValue(std::size_t function, const CodedField& coded,
                                     std::initializer_list<esc::Text> args, const Where& where,
                                     std::string_view second);
  // The normalised value of field i of the line.
  std::string_view fieldValue(std::size_t i) const {
    return {line_ + fieldStart_[i], fieldStart_[i + 1] - fieldStart_[i] - 1};
  }
  void appendText(std::string_view text) {
    std::memcpy(line_ + lineLength_, text.data(), text.size());
    lineLength_ += text.size();
  }
  void appendCount(const Record& rec, std::uint64_t count, bool placed);
  std::size_t appendTotals(bool placed);
  bool takeVersion(std::initializer_list<esc::Text> args, const Where& where);
  void commit(std::size_t record, Direction direction, std::size_t lineCount);
  // Passes the buffered lines on to the disk (and waits until they are written), telling of a
  // write that failed.
  void flushBuffer(bool wait = false);
  std::string abandon(std::string_view caller);

  void addError(std::string_view entry) {
    errors_.add(entry);
    logged_ = true;
  }

  // Room for a line of at most `bound` bytes: at the end of the output buffer when the line will
  // be written and fits there, else in the scratch area.
  char* lineSpace(std::size_t bound, bool placed);
  std::string_view line() const { return {line_, lineLength_}; }

  std::mutex mutex_;
  FileState file_;
  OutputFolder folder_;  // of the open file
  DataFile data_;
  std::vector<char> scratch_;
  char* line_ = nullptr;  // the line (or lines, for 9900) of the current call
  std::size_t lineLength_ = 0;
  bool lineInScratch_ = false;
  std::array<std::size_t, kMaxFields + 1> fieldStart_{};  // where each field of the line begins
  std::array<std::uint32_t, kMaxFields> fieldProblems_{};
  std::uint32_t anyProblem_ = 0;
  std::size_t fieldCount_ = 0;      // fields of the line
  std::string_view voided_;         // the situation of a document that COD_SIT voids (UTF-8), or empty
  std::string_view situationCode_;  // its COD_SIT, as passed
  VerdictCache verdicts_;
  ErrorFile errors_;
  bool logged_ = false;
};

Writer::~Writer() {
  try {
    if (file_.open) {
      flushBuffer();
      const bool removed = data_.removed();
      data_.close();
      addError(cp("O programa terminou sem Finaliza_SPED: ") +
               (removed ? cp("o arquivo em gravação não existe mais (foi apagado, ou sua pasta removida).")
                        : cp("o arquivo ficou com o nome temporário ") + std::string(kTemporaryFileName) + "."));
      errors_.endFile();
    }
  } catch (...) {
  }
}

void Writer::internalError(std::string_view caller, const char* what) noexcept {
  try {
    addError(std::string(caller) + ": erro interno" + (what ? std::string(": ") + what : std::string()));
  } catch (...) {
  }
}

void Writer::endCall() {
  // Whatever the call told is on disk when it returns, with the lines it concerns.
  if (logged_) {
    if (file_.open) flushBuffer(true);
    errors_.flush();
  }
  logged_ = false;
  if (scratch_.capacity() > 4 * kBufferSize) scratch_ = std::vector<char>();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the file.

std::int32_t Writer::start(esc::Text outputDir, esc::Text inputDir) noexcept {
  try {
    std::lock_guard lock(mutex_);
    std::int32_t result = -1;
    try {
      result = startLocked(outputDir, inputDir);
    } catch (const std::exception& e) {
      internalError("Inicia_SPED", e.what());
      file_ = FileState{};
      data_.close();
    } catch (...) {
      internalError("Inicia_SPED", nullptr);
      file_ = FileState{};
      data_.close();
    }
    endCall();
    return result;
  } catch (...) {
    return -1;
  }
}

std::string Writer::abandon(std::string_view caller) {
  flushBuffer();
  const bool removed = data_.removed();
  data_.close();
  std::string note = std::string(caller) + cp(": o arquivo em gravação foi fechado incompleto (sem o registro 9999)") +
                     (removed ? cp(" e não existe mais: foi apagado, ou sua pasta removida, durante a gravação.")
                              : cp(" e ficou com o nome temporário ") + std::string(kTemporaryFileName) + ".");
  addError(note);
  return note;
}

std::int32_t Writer::startLocked(esc::Text outputDir, esc::Text inputDir) {
  const std::string previousDirectory = errors_.directory();
  std::string carried;
  if (file_.open) carried = abandon("Inicia_SPED");
  errors_.endFile();
  clearFilePeriod();
  file_ = FileState{};
  data_.close();
  folder_.close();

  const std::string out(esc::bytes(outputDir));
  const std::string in(esc::bytes(inputDir));
  std::error_code ec;
  if (out.empty() || !fs::is_directory(pathOf(out), ec)) {
    errors_.bind({});  // no folder to tell the reason in
    return -1;
  }
  errors_.bind(out);

  std::string reason;
  if (!loadReferenceTables(in, reason)) {
    addError("Inicia_SPED: " + cp(reason));
    return -1;
  }
  SystemError error = 0;
  if (!folder_.open(pathOf(out), error) || !data_.open(folder_, kTemporaryFileName, error)) {
    folder_.close();
    addError(cp("Inicia_SPED: não foi possível criar o arquivo ") + std::string(kTemporaryFileName) + " em " + out +
             ": " + cp(describeSystemError(error)) + ".");
    return -1;
  }
  // The error file tells about this file only.
  errors_.startFile(folder_);
  if (!carried.empty() && sameDirectory(previousDirectory, out))
    addError(carried + cp(" O novo arquivo substitui esse arquivo temporário."));
  verdicts_.clear();  // the tables may have changed
  file_.open = true;
  return 0;
}

std::int32_t Writer::finish() noexcept {
  try {
    std::lock_guard lock(mutex_);
    std::int32_t result = -1;
    try {
      result = finishLocked();
    } catch (const std::exception& e) {
      internalError("Finaliza_SPED", e.what());
    } catch (...) {
      internalError("Finaliza_SPED", nullptr);
    }
    endCall();
    return result;
  } catch (...) {
    return -1;
  }
}

std::int32_t Writer::finishLocked() {
  if (!file_.open) {
    addError("Finaliza_SPED: nenhum arquivo aberto.");
    return -1;
  }
  flushBuffer(true);
  const std::int32_t result = closeFile();
  errors_.endFile();
  folder_.close();
  return result;
}

std::int32_t Writer::closeFile() {
  const bool removed = data_.removed();
  // A finished file is on the disk before it takes its name.
  const bool complete = file_.finished && !file_.ioFailed && !removed;
  const bool closed = data_.close(complete);
  clearFilePeriod();
  const FileState done = std::move(file_);
  file_ = FileState{};
  const std::string temporaryName(kTemporaryFileName);
  const std::string finalName(kFinalFileName);
  if (removed) {
    addError(cp("Finaliza_SPED: o arquivo ") + temporaryName +
             cp(" foi apagado, ou sua pasta removida, durante a gravação: o arquivo se perdeu e nada foi gravado com "
                "o nome ") +
             finalName + ".");
    return -1;
  }
  if (done.ioFailed || !closed) {
    addError(cp("Finaliza_SPED: houve erro de gravação no arquivo, " + describeSystemError(data_.error()) +
                "; ele ficou com o nome temporário ") +
             temporaryName + ".");
    return -1;
  }
  if (!done.finished) {
    addError(cp("Finaliza_SPED: o arquivo não foi encerrado com o registro 9999 e ficou com o nome temporário ") +
             temporaryName + ".");
    return -1;
  }
  SystemError error = 0;
  bool renamed = false;
  if (!folder_.renameDurably(kTemporaryFileName, kFinalFileName, error, renamed)) {
    const std::string reason = cp(describeSystemError(error));
    if (renamed) {
      addError(cp("Finaliza_SPED: o arquivo completo recebeu o nome ") + finalName +
               cp(", mas a gravação desse nome no disco não se confirmou: ") + reason +
               cp("; numa queda de energia o nome pode se perder."));
    } else if (folder_.exists(kTemporaryFileName)) {
      addError(cp("Finaliza_SPED: não foi possível dar ao arquivo o nome ") + finalName + ": " + reason +
               cp("; o arquivo completo ficou com o nome temporário ") + temporaryName + ".");
    } else {
      addError(cp("Finaliza_SPED: não foi possível dar ao arquivo o nome ") + finalName + ": " + reason +
               cp("; o arquivo ") + temporaryName + cp(" não está mais na pasta."));
    }
    return -1;
  }
  return 0;
}

void Writer::flushBuffer(bool wait) {
  if (wait) {
    data_.sync();
  } else {
    data_.flush();
  }
  if (file_.open && data_.failed() && !file_.ioFailed) {
    file_.ioFailed = true;
    addError(cp("Erro de gravação no arquivo ") + std::string(kTemporaryFileName) + ": " +
             cp(describeSystemError(data_.error())) + ".");
  }
}

// ---------------------------------------------------------------------------------------------
// Records.

char* Writer::lineSpace(std::size_t bound, bool placed) {
  lineLength_ = 0;
  lineInScratch_ = !placed || bound > kBufferSize;
  if (lineInScratch_) {
    if (scratch_.size() < bound + kSlack) scratch_.resize(bound + kSlack);
    return line_ = scratch_.data();
  }
  if (!data_.fits(bound)) flushBuffer();
  return line_ = data_.room(bound);
}

std::int32_t Writer::record(std::size_t function, std::initializer_list<esc::Text> args) noexcept {
  try {
    std::lock_guard lock(mutex_);
    std::int32_t result = -1;
    const char* name = function < std::size(kRecordFunctions) ? kRecordFunctions[function].name : "Registro";
    try {
      result = recordLocked(function, args);
    } catch (const std::exception& e) {
      internalError(name, e.what());
    } catch (...) {
      internalError(name, nullptr);
    }
    endCall();
    return result;
  } catch (...) {
    return -1;
  }
}

Direction Writer::directionOf(const Record& rec, std::initializer_list<esc::Text> args, bool placed) const {
  if (rec.indOper >= 0) {
    const auto i = static_cast<std::size_t>(rec.indOper);
    const std::string_view v = i < args.size() ? trimmed(esc::bytes(args.begin()[i])) : std::string_view();
    return v == "0" ? Direction::Entry : v == "1" ? Direction::Exit : Direction::Unknown;
  }
  if (placed && rec.level > 0 && file_.depth >= rec.level) return file_.stack[rec.level - 1u].direction;
  return Direction::Unknown;
}

bool Writer::formatFields(const Record& rec, std::size_t count, std::initializer_list<esc::Text> args,
                          const FieldPlan* plans, char* out, std::size_t limit) {
  anyProblem_ = 0;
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
    fieldStart_[i] = at;
    const bool block = at <= blockEnd;
    if (!block && limit - at < 3) return false;  // no room for the field's '|' and the line's CR LF
    std::size_t n;
    std::uint32_t problems;
    if (!copyField(plans[i], values[i], out + at, limit - at - 3, block, n, problems)) return false;
    fieldProblems_[i] = problems;
    any |= problems;
    at += n;
    out[at++] = '|';
  }
  anyProblem_ = any;
  fieldStart_[count] = at;
  fieldCount_ = count;
  out[at++] = '\r';
  out[at++] = '\n';
  lineLength_ = at;
  return true;
}

bool Writer::formLineQuickly(const Record& rec, const Shape& own, std::size_t count, const esc::Text* values,
                             Direction direction) {
#ifdef ESC_SSE2
  char* out = lineSpace(kLineRoom, true);
  out[0] = '|';
  std::memcpy(out + 1, rec.code, 4);
  out[5] = '|';
  const LinePlan* plans = kLinePlans[static_cast<std::size_t>(direction)].data() + own.firstField;
  const std::size_t end = formQuickly(plans, values, count, out, 6, kLineRoom, fieldStart_.data());
  if (end == 0) return false;
  out[end] = '\r';
  out[end + 1] = '\n';
  lineLength_ = end + 2;
  fieldCount_ = count;
  anyProblem_ = 0;
  return true;
#else
  (void)rec, (void)own, (void)count, (void)values, (void)direction;
  return false;
#endif
}

std::string_view Writer::voidedPlans(const Record& rec, const Shape& own, std::size_t count,
                                     std::initializer_list<esc::Text> args, const FieldPlan* usual, FieldPlan* plans) {
  const auto index = static_cast<int>(&rec - kRecords);  // every record call asks: no text compared
  if (std::none_of(std::begin(kVoidedForms), std::end(kVoidedForms),
                   [&](const VoidedForm& f) { return f.record == index; }))
    return {};
  const std::span<const Field> fields = fieldsOf(own).first(count);
  const auto codSit =
      std::find_if(fields.begin(), fields.end(), [](const Field& f) { return std::string_view(f.name) == "COD_SIT"; });
  const auto at = static_cast<std::size_t>(codSit - fields.begin());
  if (at >= args.size()) return {};
  const std::string_view code = trimmed(esc::bytes(args.begin()[at]));
  const auto form = std::find_if(std::begin(kVoidedForms), std::end(kVoidedForms),
                                 [&](const VoidedForm& f) { return f.record == index && code == f.situation; });
  if (form == std::end(kVoidedForms)) return {};
  situationCode_ = code;
  for (std::size_t i = 0; i < count; ++i)
    plans[i] = (form->kept >> i) & 1u ? usual[i] : planOf(own.firstField + i, Presence::Forbidden);
  return form->name;
}

bool Writer::appendFields(const RecordFunction& fn, const Record& rec, std::initializer_list<esc::Text> args,
                          Direction direction, const Where& where, bool placed) {
  const Shape& own = kShapes[fn.shape];
  const Shape* valid = shapeIn(rec, file_.version);
  bool ok = true;
  std::size_t count = fn.argc;
  if (valid == &own) {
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

  const FieldPlan* plans = kFieldPlans[static_cast<std::size_t>(direction)].data() + own.firstField;
  std::array<FieldPlan, kMaxFields> voided;
  voided_ = voidedPlans(rec, own, count, args, plans, voided.data());
  if (!voided_.empty()) plans = voided.data();

  // The line is formed straight in the output buffer, each value copied while it is looked at; one
  // too long for the room taken is formed again once its length is known.
  const bool quick =
      placed && voided_.empty() && args.size() >= count && formLineQuickly(rec, own, count, args.begin(), direction);
  if (!quick && (!placed || !formatFields(rec, count, args, plans, lineSpace(kLineRoom, placed), kLineRoom))) {
    std::size_t bound = 8 + count;  // "|CODE|", a '|' after each field, CR LF
    for (std::size_t i = 0; i < count && i < args.size(); ++i) bound += esc::bytes(args.begin()[i]).size();
    formatFields(rec, count, args, plans, lineSpace(bound, placed), bound);
  }

  for (std::size_t i = 0; anyProblem_ && i < count; ++i) {
    const std::uint32_t problems = fieldProblems_[i];
    if (!problems) continue;
    ok = false;
    const Field& f = kFields[own.firstField + i];
    const std::string_view raw = i < args.size() ? esc::bytes(args.begin()[i]) : std::string_view();
    const std::string_view value = line().substr(fieldStart_[i], fieldStart_[i + 1] - fieldStart_[i] - 1);
    const std::string head = fieldHead(where, i, f, raw);
    for (std::uint32_t bit = 1; bit <= kLastFieldProblem; bit <<= 1) {
      if (!(problems & bit)) continue;
      std::string rule = describeProblem(static_cast<FieldProblem>(bit), f, value);
      if (bit == kMissing && i >= fn.argc)
        rule = "campo obrigatório no leiaute " + threeDigits(file_.version) + ", que a função " + fn.name + " não tem";
      if (bit == kNotAllowed && !voided_.empty())
        rule = "em documento com COD_SIT " + std::string(situationCode_) + " (" + std::string(voided_) +
               ") este campo fica vazio";
      addError(head + cp(rule) + ".");
    }
  }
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

bool Writer::checkValues(std::size_t function, std::initializer_list<esc::Text> args, const Where& where) {
  bool ok = true;
  const CodedField* coded = kCodedFields.fields.data() + kCodedFields.first[function];
  const CodedField* const last = kCodedFields.fields.data() + kCodedFields.first[function + 1];
  // The fields absent from this layout version come last.
  for (; coded != last && coded->field < fieldCount_; ++coded) {
    const std::size_t i = coded->field;
    if (anyProblem_ && fieldProblems_[i]) continue;  // a value of the wrong form is told about already
    const std::string_view value = fieldValue(i);
    if (value.empty()) continue;
    const auto j = static_cast<std::size_t>(coded->second);
    const std::string_view second = coded->second >= 0 && j < fieldCount_ ? fieldValue(j) : std::string_view();
    if (verdicts_.judge(coded->check, value, second)) continue;
    ok = false;
    refuseValue(function, *coded, args, where, second);
  }
  return ok;
}

void Writer::refuseValue(std::size_t function, const CodedField& coded, std::initializer_list<esc::Text> args,
                         const Where& where, std::string_view second) {
  const std::size_t i = coded.field;
  const Field& f = kFields[kShapes[kRecordFunctions[function].shape].firstField + i];
  const ValueCheck& check = kValueChecks[coded.check];
  const std::string_view value = fieldValue(i);
  const std::string_view validator = nameOf(validatorFor(check, value));
  const std::string_view raw = i < args.size() ? esc::bytes(args.begin()[i]) : std::string_view();
  addError(fieldHead(where, i, f, raw) + cp("valor recusado pela validação " + std::string(validator)) +
           (check.second ? " (" + std::string(check.second) + " " + showValue(second) + ")" : std::string()) + ".");
}

void Writer::appendCount(const Record& rec, std::uint64_t count, bool placed) {
  lineSpace(32, placed);
  appendText("|");
  appendText(rec.code);
  appendText("|");
  appendText(std::to_string(count));
  appendText("|\r\n");
}

// One 9900 line per record type of the file, the closing records of block 9 included.
std::size_t Writer::appendTotals(bool placed) {
  static constexpr int k9900 = recordIndex("9900"), k9990 = recordIndex("9990"), k9999 = recordIndex("9999");
  static_assert(k9900 >= 0 && k9990 >= 0 && k9999 >= 0);
  std::size_t present = 0;
  for (std::size_t i = 0; i < kRecordCount; ++i) present += file_.counts[i] > 0 ? 1 : 0;
  const std::size_t lines = present + 3;
  lineSpace(lines * 40, placed);
  const auto add = [&](std::string_view code, std::uint64_t n) {
    appendText("|9900|");
    appendText(code);
    appendText("|");
    appendText(std::to_string(n));
    appendText("|\r\n");
  };
  for (std::size_t i = 0; i < kRecordCount; ++i)
    if (file_.counts[i] > 0) add(kRecords[i].code, file_.counts[i]);
  add(kRecords[k9900].code, lines);
  add(kRecords[k9990].code, 1);
  add(kRecords[k9999].code, 1);
  return lines;
}

// COD_VER decides the form of every later record.
bool Writer::takeVersion(std::initializer_list<esc::Text> args, const Where& where) {
  const std::string_view v = args.size() > 0 ? trimmed(esc::bytes(*args.begin())) : std::string_view();
  const int version = v.size() == 3 && allDigits(v) ? static_cast<int>(toNumber(v)) : 0;
  if (version >= kMinVersion && version <= kMaxVersion) {
    file_.version = static_cast<std::uint8_t>(version);
    return true;
  }
  file_.version = kDefaultVersion;
  addError(fieldHead(where, 0, kFields[kShapes[where.function->shape].firstField], v) +
           cp("versão de leiaute desconhecida (de " + threeDigits(kMinVersion) + " a " + threeDigits(kMaxVersion) +
              "); os registros seguintes terão as formas do leiaute " + threeDigits(kDefaultVersion) + "."));
  return false;
}

void Writer::commit(std::size_t index, Direction direction, std::size_t lineCount) {
  const Record& rec = kRecords[index];
  place(file_, index, direction, !voided_.empty(), lineCount);

  if (lineInScratch_) {
    flushBuffer();
    data_.writeDirectly(line_, lineLength_);
  } else {
    data_.keep(lineLength_);
  }
  if (rec.kind != RecordKind::Plain) flushBuffer();
}

std::int32_t Writer::recordLocked(std::size_t function, std::initializer_list<esc::Text> args) {
  if (function >= std::size(kRecordFunctions)) return -1;
  const RecordFunction& fn = kRecordFunctions[function];
  const Record& rec = kRecords[fn.record];
  voided_ = {};
  if (!file_.open) {
    addError(label(fn) + ": nenhum arquivo aberto; chame Inicia_SPED antes.");
    return -1;
  }
  const std::string structural = structureProblem(file_, fn.record);
  const bool placed = structural.empty();
  const Where where{&fn, placed ? file_.lines + 1 : file_.lines, !placed};
  if (!placed) addError(prefix(where) + ": " + cp(structural));

  bool ok = true;
  bool fields = false;
  std::size_t lineCount = 1;
  Direction direction = Direction::Unknown;
  switch (rec.kind) {
    case RecordKind::BlockClosing:
      appendCount(rec, file_.blockLines[rec.block] + (rec.block == kBlock9 ? 2 : 1), placed);
      break;
    case RecordKind::FileClosing: appendCount(rec, file_.lines + 1, placed); break;
    case RecordKind::Totals: lineCount = appendTotals(placed); break;
    case RecordKind::FileOpening:
    case RecordKind::BlockOpening:
    case RecordKind::Plain:
      direction = directionOf(rec, args, placed);
      ok = appendFields(fn, rec, args, direction, where, placed);
      fields = true;
      break;
  }

  if (!placed) {
    if (fields) checkValues(function, args, where);
    std::string_view shown = line();
    if (shown.ends_with("\r\n")) shown.remove_suffix(2);
    addError(prefix(where) + ": linha recebida " + showValue(shown, kShownLine));
    return -1;
  }
  if (rec.kind == RecordKind::FileOpening) {
    // COD_VER decides the forms, and the period the values that the validators accept.
    ok = takeVersion(args, where) && ok;
    constexpr std::size_t kDtIni = 2, kDtFin = 3;  // field positions 04 and 05 of 0000
    if ((!anyProblem_ || (!fieldProblems_[kDtIni] && !fieldProblems_[kDtFin])) && fieldValue(kDtIni).size() == 8 &&
        fieldValue(kDtFin).size() == 8)
      setFilePeriod(fieldValue(kDtIni), fieldValue(kDtFin));
    verdicts_.clear();
  }
  if (fields) ok = checkValues(function, args, where) && ok;
  commit(fn.record, direction, lineCount);
  return ok && !file_.ioFailed ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Validators.

std::uint8_t Writer::validate(ValidatorId validator, std::initializer_list<esc::Text> args) noexcept {
  try {
    std::lock_guard lock(mutex_);
    std::uint8_t verdict = 0;
    try {
      verdict = escrivania::validate(validator, args);
    } catch (const std::exception& e) {
      internalError(nameOf(validator), e.what());
    } catch (...) {
      internalError(nameOf(validator), nullptr);
    }
    endCall();
    return verdict;
  } catch (...) {
    return 0;
  }
}

Writer& writer() {
  static Writer w;
  return w;
}

}  // namespace

std::int32_t start(esc::Text outputDir, esc::Text inputDir) noexcept {
  try {
    return writer().start(outputDir, inputDir);
  } catch (...) {
    return -1;
  }
}

std::int32_t finish() noexcept {
  try {
    return writer().finish();
  } catch (...) {
    return -1;
  }
}

std::int32_t writeRecord(std::size_t function, std::initializer_list<esc::Text> args) noexcept {
  try {
    return writer().record(function, args);
  } catch (...) {
    return -1;
  }
}

std::uint8_t validateSerialised(ValidatorId validator, std::initializer_list<esc::Text> args) noexcept {
  try {
    return writer().validate(validator, args);
  } catch (...) {
    return 0;
  }
}

}  // namespace escrivania
