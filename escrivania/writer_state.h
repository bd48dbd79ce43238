// The writer's state while the library runs: the open file, its buffer, the error file and the
// verdicts of coded values, with the calls that act on them. The record calls are in writer.cpp,
// the opening and closing of a file in writer_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "coded_fields.h"
#include "data_file.h"
#include "error_file.h"
#include "file_rules.h"
#include "layout.h"
#include "os_file.h"
#include "record_line.h"
#include "structure.h"
#include "sum_rules.h"
#include "text.h"
#include "validator_ids.h"
#include "verdict_cache.h"

namespace escrivania {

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
  // Runs one call of the library under the writer's lock: a failure raised inside is told in the
  // error file under `caller`, `onFailure` tidies up, and the call answers `failed`.
  template <class Result, class Call, class OnFailure = void (*)()>
  Result guarded(
      std::string_view caller, Result failed, Call&& call, OnFailure&& onFailure = [] {}) noexcept;
  void endCall();

  Direction directionOf(const layout::Record& rec, std::initializer_list<esc::Text> args, bool placed) const;
  // Forms the line of a record with fields and tells the problems of its fields.
  bool formFieldLine(const layout::RecordFunction& fn, const layout::Record& rec, std::initializer_list<esc::Text> args,
                     Direction direction, const Where& where, bool placed, Line& line);
  // Why a rule changed field i of the record: "em documento com COD_SIT 02 (cancelado) " + what (UTF-8).
  [[gnu::noinline]] std::string ruledFieldRule(const layout::Record& rec, const layout::Shape& own, std::size_t count,
                                               std::initializer_list<esc::Text> args, std::size_t i,
                                               layout::Change change, std::string_view what) const;
  // The first day of the file's period (aaaammdd), which dated rules go by: DT_INI of record 0000,
  // else the first day of its layout version.
  std::uint32_t period() const;
  // Judges the coded fields of a well-formed line by their validators.
  bool checkValues(std::size_t function, std::initializer_list<esc::Text> args, const Where& where, const Line& line);
  template <std::size_t F>
  bool checkValuesOf(std::initializer_list<esc::Text> args, const Where& where, const Line& line);
  [[gnu::noinline]] void refuseValue(std::size_t function, const CodedField& coded,
                                     std::initializer_list<esc::Text> args, const Where& where, std::string_view second,
                                     const Line& line);
  bool takeVersion(std::initializer_list<esc::Text> args, const Where& where);
  // Passes the placed line to the rules between records and to the sums (`line` null for the lines
  // the library forms; its rules judged when `judged`); false when a rule of the line itself is broken.
  bool judgeRules(const layout::RecordFunction& fn, const Where& where, const Line* line, bool judged);
  // Tells the breaches found: those of the line at `where` decide the answer (false when one is an
  // error); those of earlier lines, told at their own lines, mark the file as refused.
  bool tellBreaches(const Where* where);
  // Tells one breach of rule `id` of `record`, as tellBreaches does; false when it refuses the line.
  bool tellBreach(const Where* where, const char* id, const char* message, bool warning, std::int16_t record,
                  std::size_t field, std::string_view value, const std::string& detail, std::uint64_t lineNumber);
  void commit(std::size_t record, Direction direction, std::size_t lineCount, const Line& line);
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
  char* lineSpace(std::size_t bound, bool placed, Line& line);

  std::mutex mutex_;
  FileState file_;
  OutputFolder folder_;  // of the open file
  DataFile data_;
  std::vector<char> scratch_;
  VerdictCache verdicts_;
  FileRules rules_;
  std::vector<RuleBreach> breaches_;
  SumRules sums_;
  std::vector<SumBreach> sumBreaches_;
  ErrorFile errors_;
  bool logged_ = false;
};

template <class Result, class Call, class OnFailure>
Result Writer::guarded(std::string_view caller, Result failed, Call&& call, OnFailure&& onFailure) noexcept {
  try {
    std::lock_guard lock(mutex_);
    Result result = failed;
    try {
      result = call();
    } catch (const std::exception& e) {
      internalError(caller, e.what());
      onFailure();
    } catch (...) {
      internalError(caller, nullptr);
      onFailure();
    }
    endCall();
    return result;
  } catch (...) {
    return failed;
  }
}

}  // namespace escrivania
