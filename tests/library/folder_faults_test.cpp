// The library built into the test, its folder operations failing on purpose through its own seam:
// a disk that fills up, a folder made read-only, a flush the disk refuses. And the order of the
// flushes and the naming of a finished file.
#include <cerrno>
#include <mutex>

#include "library_fixture.h"
#include "os_file.h"

namespace libtest {
namespace {

using escrivania::FolderOperation;
using escrivania::SystemError;

constexpr std::string_view kReserveName = "EFD_ICMS_IPI_erros.txt.parcial";

// What the seam fails and what it has seen.
struct Faults {
  std::mutex mutex;
  bool armed = false;  // faults apply once the file is started
  FolderOperation operation = FolderOperation::Write;
  SystemError error = 0;
  FolderOperation also = FolderOperation::Write;  // a second operation failing alike, or the same
  std::string_view target;                        // the file they fail on; empty: any
  std::vector<std::pair<FolderOperation, std::string>> seen;
};

Faults& faults() {
  static Faults f;
  return f;
}

SystemError hook(FolderOperation operation, std::string_view name) {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  f.seen.emplace_back(operation, std::string(name));
  const bool hit = (operation == f.operation || operation == f.also) && (f.target.empty() || name == f.target);
  return f.armed && hit ? f.error : 0;
}

class FolderFaults : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    escrivania::setFaultHookForTesting(&hook);
  }
  void TearDown() override {
    disarm();
    LibraryTest::TearDown();
    escrivania::setFaultHookForTesting(nullptr);
  }
  static void arm(FolderOperation operation, SystemError error, FolderOperation also, std::string_view target) {
    std::lock_guard lock(faults().mutex);
    faults().armed = true;
    faults().target = target;
    faults().operation = operation;
    faults().also = also;
    faults().error = error;
  }
  static void disarm() {
    std::lock_guard lock(faults().mutex);
    faults().armed = false;
    faults().seen.clear();
  }
  static std::vector<std::pair<FolderOperation, std::string>> seen() {
    std::lock_guard lock(faults().mutex);
    return faults().seen;
  }
  // After openFile(): the rest of a whole file.
  void writeWholeFile() {
    expectWritten({"Registro0005"});
    writeToEnd();
  }
};

struct FaultCase {
  const char* what;
  FolderOperation operation;
  FolderOperation also;
  SystemError error;
  std::string_view target;   // the file the operations fail on; empty: any
  const char* reason;        // a line of the error file
  bool finalNamed;           // the final name was given all the same
  std::string_view errorAt;  // the name the reasons are found under
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class FolderFaultCases : public FolderFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FolderFaultCases, AnswerMinusOneAndTellTheSystemsReason) {
  const FaultCase& c = GetParam();
  openFile();
  arm(c.operation, c.error, c.also, c.target);
  call("Registro0005");
  writeToEnd("Registro0990", false);
  EXPECT_EQ(Finaliza_SPED(), -1);
  disarm();

  const std::string reasons = esc::toUtf8(readFile(file(c.errorAt)));
  EXPECT_NE(reasons.find(c.reason), std::string::npos) << reasons;
  EXPECT_EQ(fs::exists(file(kFinalName)), c.finalNamed);
  EXPECT_EQ(fs::exists(file(kTemporaryName)), !c.finalNamed);
  if (c.errorAt == kErrorName) {
    EXPECT_FALSE(fs::exists(file(kReserveName)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FolderFaultCases,
    ::testing::Values(
        FaultCase{"disk full", FolderOperation::Write, FolderOperation::Write, ENOSPC, kTemporaryName,
                  "Finaliza_SPED: houve erro de gravação no arquivo, disco cheio (ENOSPC, código 28); ele ficou com o "
                  "nome temporário EFD_ICMS_IPI.txt.parcial.",
                  false, kErrorName},
        // A read-only folder takes no new name: the reasons stay in the error file's room.
        FaultCase{"folder made read-only", FolderOperation::Rename, FolderOperation::Create, EACCES, "",
                  "Finaliza_SPED: não foi possível dar ao arquivo o nome EFD_ICMS_IPI.txt: sem permissão (EACCES, "
                  "código 13); o arquivo completo ficou com o nome temporário EFD_ICMS_IPI.txt.parcial.",
                  false, kReserveName},
        FaultCase{"file system read-only", FolderOperation::Rename, FolderOperation::Create, EROFS, "",
                  "sem permissão (disco somente para leitura) (EROFS, código 30)", false, kReserveName},
        FaultCase{"the file's flush fails", FolderOperation::SyncFile, FolderOperation::SyncFile, EIO, "",
                  "Finaliza_SPED: houve erro de gravação no arquivo, erro de leitura ou gravação do disco (EIO, código "
                  "5); ele ficou com o nome temporário EFD_ICMS_IPI.txt.parcial.",
                  false, kErrorName},
        FaultCase{"the folder's flush fails", FolderOperation::SyncFolder, FolderOperation::SyncFolder, EIO, "",
                  "Finaliza_SPED: o arquivo completo recebeu o nome EFD_ICMS_IPI.txt, mas a gravação desse nome no "
                  "disco não se confirmou: erro de leitura ou gravação do disco (EIO, código 5)",
                  true, kErrorName},
        FaultCase{"an error the library has no words for", FolderOperation::Write, FolderOperation::Write, EMLINK,
                  kTemporaryName, "houve erro de gravação no arquivo, erro do sistema (código 31)", false, kErrorName}),
    [](const auto& info) { return testName(info.param.what); });

// Finaliza_SPED answers 0 only after the file's bytes, then its new name, were flushed to the disk.
TEST_F(FolderFaults, AFinishedFileIsFlushedThenNamedThenItsFolderFlushed) {
  openFile();
  writeWholeFile();
  disarm();  // forget what came before
  ASSERT_EQ(Finaliza_SPED(), 0);
  auto ops = seen();
  std::erase_if(ops, [](const auto& op) { return op.first == FolderOperation::Write; });  // the last lines
  const std::vector<std::pair<FolderOperation, std::string>> expected = {
      {FolderOperation::SyncFile, std::string(kTemporaryName)},
      {FolderOperation::Rename, std::string(kFinalName)},
      {FolderOperation::SyncFolder, std::string(kFinalName)},
      {FolderOperation::Remove, std::string(kReserveName)},  // nothing went wrong
  };
  EXPECT_EQ(ops, expected);
  const std::vector<std::string> lines = splitLines(finished());
  EXPECT_EQ(lines.back(), "|9999|" + std::to_string(lines.size()) + "|");
}

// An unfinished file is not flushed: only a complete one is promised to the disk.
TEST_F(FolderFaults, AnUnfinishedFileIsNeitherFlushedNorNamed) {
  openFile();
  disarm();
  EXPECT_EQ(Finaliza_SPED(), -1);
  for (const auto& [op, name] : seen()) {
    EXPECT_NE(op, FolderOperation::SyncFile) << name;
    EXPECT_NE(name, kFinalName);
  }
  EXPECT_TRUE(fs::exists(file(kTemporaryName)));
}

}  // namespace
}  // namespace libtest
