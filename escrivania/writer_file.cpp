/*
 * Opens, finishes and abandons the data file written under a temporary name. start drops every
 * piece of state left from a previous file, binds the error file to the output directory, loads
 * the reference tables and creates the temporary file. finish runs the rules that need the whole
 * file, then closeFile gives the final name only to a file that is finished, written without
 * failure, free of cross-record errors and still present. The destructor and abandon leave an
 * unfinished file under its temporary name with an error entry. flushBuffer turns the first write
 * failure into ioFailed and a single report.
 */
#include <filesystem>
#include <string>

#include "validators.h"
#include "writer.h"
#include "writer_state.h"

namespace escrivania {

namespace fs = std::filesystem;

// Runs when the program ends with a file still open; anything thrown while reporting is swallowed.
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

std::int32_t Writer::start(esc::Text outputDir, esc::Text inputDir) noexcept {
  // The cleanup given to guarded resets the file state and closes the data file.
  return guarded(
      "Inicia_SPED", -1, [&] { return startLocked(outputDir, inputDir); },
      [&] {
        file_ = FileState{};
        data_.close();
      });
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
  // Read before the error file is rebound, so a note about an abandoned file is repeated only when
  // the new file goes to the same directory.
  const std::string previousDirectory = errors_.directory();
  std::string carried;
  if (file_.open) carried = abandon("Inicia_SPED");
  errors_.endFile();
  clearFilePeriod();
  file_ = FileState{};
  rules_.start(file_.version);
  sums_.start(file_.version);
  data_.close();
  folder_.close();

  const std::string out(esc::bytes(outputDir));
  const std::string in(esc::bytes(inputDir));
  std::error_code ec;
  // With no usable output directory, the error file is bound to nothing, so the failure leaves no
  // entry.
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
  // The folder handle must be open before the data file is created in it; if either step fails,
  // the folder is closed again.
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
  // New reference tables may change verdicts already cached.
  verdicts_.clear();  // the tables may have changed
  file_.open = true;
  return 0;
}

std::int32_t Writer::finish() noexcept {
  return guarded("Finaliza_SPED", -1, [&] { return finishLocked(); });
}

std::int32_t Writer::finishLocked() {
  if (!file_.open) {
    addError("Finaliza_SPED: nenhum arquivo aberto.");
    return -1;
  }
  // Synced before the whole-file rules, so their report follows the written lines.
  flushBuffer(true);
  // Whole-file rules run only for a file ended with 9999 and written without failure.
  if (file_.finished && !file_.ioFailed) {
    // The rules that only the whole file can judge.
    breaches_.clear();
    sumBreaches_.clear();
    rules_.onEnd(file_.counts, breaches_);
    sums_.onEnd(sumBreaches_);
    tellBreaches(nullptr);
  }
  const std::int32_t result = closeFile();
  errors_.endFile();
  folder_.close();
  return result;
}

std::int32_t Writer::closeFile() {
  const bool removed = data_.removed();
  // A finished file is on the disk before it takes its name.
  const bool complete = file_.finished && !file_.ioFailed && !file_.rulesBroken && !removed;
  const bool closed = data_.close(complete);
  clearFilePeriod();
  // file_ is reset before any early return, so every failure path leaves a closed state.
  const FileState done = std::move(file_);
  file_ = FileState{};
  const std::string temporaryName(kTemporaryFileName);
  const std::string finalName(kFinalFileName);
  // Checked in order: a removed file, a write failure, broken rules, a missing 9999. The first
  // that holds is the one reported, and the file keeps its temporary name.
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
  if (done.rulesBroken) {
    addError(cp("Finaliza_SPED: o arquivo tem erros entre registros (acima) e ficou com o nome temporário ") +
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
    // renamed true means the rename happened but its durability wasn't confirmed; the call still
    // returns -1.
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
  // A wait syncs to the disk; otherwise the buffer is only flushed.
  if (wait) {
    data_.sync();
  } else {
    data_.flush();
  }
  // Only the first failure of an open file is reported; later calls see ioFailed and stay silent.
  if (file_.open && data_.failed() && !file_.ioFailed) {
    file_.ioFailed = true;
    addError(cp("Erro de gravação no arquivo ") + std::string(kTemporaryFileName) + ": " +
             cp(describeSystemError(data_.error())) + ".");
  }
}

}  // namespace escrivania
