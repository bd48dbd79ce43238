// The output folder changing under a file being written: a disk that fills up, a folder removed or
// renamed, a process killed at any moment. Real file systems where the machine allows it.
#if defined(__linux__)
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "library_fixture.h"

namespace libtest {
namespace {

using Durability = LibraryTest;

// Writes `items` C170 lines (a multiple of 100) under C100 parents, each document ended by its
// C190, block C left open; returns the ICMS of the documents, which the assessment owes.
std::string writeItems(int items, const std::function<std::int32_t(std::string_view, const Args&)>& call) {
  // A hundred items under each document, of a hundredth of its values each; each document its own
  // number and key.
  Args document = validRecords().at("RegistroC100");
  Args item = validRecords().at("RegistroC170");
  item[5] = item[11] = "1,00", item[13] = "0,18";  // VL_ITEM, VL_BC_ICMS, VL_ICMS
  const Args total = validRecords().at("RegistroC190");
  const std::string debits = std::to_string(items / 100 * 18) + ",00";
  for (int i = 0; i < items; ++i) {
    if (i % 100 == 0) {
      if (i > 0 && call("RegistroC190", total) != 0) return debits;
      document[6] = std::to_string(i / 100 + 1);
      document[7] = nfeKey(i / 100 + 1);
      if (call("RegistroC100", document) != 0) return debits;
    }
    item[0] = std::to_string(i % 100 + 1);
    if (call("RegistroC170", item) != 0) return debits;
  }
  if (items > 0) call("RegistroC190", total);
  return debits;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A file whose last line is 9999 with the file's own count of lines.
bool complete(const std::string& file) {
  const std::vector<std::string> lines = splitLines(file);
  return !lines.empty() && file.ends_with("\r\n") && lines.back() == "|9999|" + std::to_string(lines.size()) + "|";
}

TEST_F(Durability, AFolderRemovedDuringTheFileIsToldWhereItWasIfMadeAgain) {
  openFile();
  expectWritten({"Registro0990", "RegistroC001"});
  fs::remove_all(out_);
  fs::create_directory(out_);
  expectWritten({"RegistroC990", "Registro9001", "Registro9900", "Registro9990", "Registro9999"});
  EXPECT_EQ(Finaliza_SPED(), -1);

  EXPECT_FALSE(fs::exists(file(kFinalName)));
  EXPECT_FALSE(fs::exists(file(kTemporaryName)));
  const std::string reasons = errors();
  EXPECT_TRUE(contains(reasons,
                       "Finaliza_SPED: o arquivo EFD_ICMS_IPI.txt.parcial foi apagado, ou sua pasta "
                       "removida, durante a gravação"))
      << reasons;
  EXPECT_FALSE(contains(reasons, "ficou com o nome temporário")) << reasons;

  // Removed for good: nowhere to tell it, and the library goes on.
  openFile();
  fs::remove_all(out_);
  EXPECT_EQ(Finaliza_SPED(), -1);
  fs::create_directory(out_);
  openWholeFile();
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  EXPECT_TRUE(complete(finished()));
}

// The file belongs to the folder it was started in, whatever that folder's name becomes.
TEST_F(Durability, AFolderRenamedDuringTheFileKeepsTheFileAndItsReasons) {
  openFile();
  const fs::path renamed = dir_.path() / "renomeada";
  fs::rename(out_, renamed);
  EXPECT_EQ(call("Registro0005", {"x"}), -1);  // a reason to tell
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  EXPECT_TRUE(complete(readFile(renamed / kFinalName)));
  EXPECT_FALSE(fs::exists(renamed / kTemporaryName));
  EXPECT_TRUE(contains(esc::toUtf8(readFile(renamed / kErrorName)), "Registro 0005, linha 3"));
  EXPECT_FALSE(fs::exists(out_));
}

// The error file's room is kept while the file is written, and is gone when nothing went wrong.
TEST_F(Durability, TheErrorFilesRoomIsKeptOnlyWhileTheFileIsWritten) {
  openFile();
  EXPECT_FALSE(fs::exists(file(kErrorName)));
  EXPECT_TRUE(fs::exists(file("EFD_ICMS_IPI_erros.txt.parcial")));
  ASSERT_EQ(call("Registro0005"), 0);
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  EXPECT_FALSE(fs::exists(file(kErrorName)));
  EXPECT_FALSE(fs::exists(file("EFD_ICMS_IPI_erros.txt.parcial")));

  openFile();
  EXPECT_EQ(call("Registro0005", {"x"}), -1);
  EXPECT_FALSE(fs::exists(file("EFD_ICMS_IPI_erros.txt.parcial")));
  EXPECT_TRUE(contains(errors(), "Registro 0005, linha 3"));
  EXPECT_EQ(Finaliza_SPED(), -1);
  EXPECT_TRUE(contains(errors(), "Finaliza_SPED: o arquivo não foi encerrado com o registro 9999"));
}

// A small file system of its own, mounted for the test; skipped where the machine does not allow it
// (the same failure is also made through the library's own seam, in folder_faults_test).
class FullDisk : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    disk_ = dir_.path() / "disco";
    fs::create_directory(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=512k") != 0)
      GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << "; it needs root)";
    mounted_ = true;
    out_ = disk_;
  }
  void TearDown() override {
    LibraryTest::TearDown();
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }
  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, TheReasonIsWrittenWhenTheDiskFillsUp) {
  openFile();
  declareCodes();
  expectWritten({"Registro0990", "RegistroC001"});
  // 20,000 lines: more than the disk holds, and more than a buffer, so that a write fails.
  writeItems(20'000, [&](std::string_view f, const Args& args) { return call(f, args); });
  EXPECT_EQ(call("RegistroC990"), -1);
  EXPECT_EQ(Finaliza_SPED(), -1);

  const std::string reasons = errors();
  EXPECT_TRUE(contains(reasons,
                       "Erro de gravação no arquivo EFD_ICMS_IPI.txt.parcial: disco cheio (ENOSPC, código "
                       "28)."))
      << reasons;
  EXPECT_TRUE(contains(reasons, "Finaliza_SPED: houve erro de gravação no arquivo, disco cheio")) << reasons;
  EXPECT_TRUE(fs::exists(file(kTemporaryName)));
  EXPECT_FALSE(fs::exists(file(kFinalName)));

  // The disk freed, the next file is written whole.
  fs::remove(file(kTemporaryName));
  openWholeFile();
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  EXPECT_TRUE(complete(finished()));
}

// Processes killed at random moments while they write a file: under the final name there is only
// ever a complete file, the older one until a newer one is complete.
TEST_F(Durability, AKilledWriterNeverLeavesAnIncompleteFileUnderTheFinalName) {
  constexpr int kKills = 200;
  constexpr int kItems = 20'000;
  // Each run names itself in 0000, so that an older file tells from a newer one.
  const auto writeFile = [&](int run) {
    Args header = valid("Registro0000");
    header[4] = "Empresa " + std::to_string(run);
    if (start() != 0 || call("Registro0000", header) != 0) return false;
    for (const char* f :
         {"Registro0001", "Registro0005", "Registro0150", "Registro0190", "Registro0200", "Registro0990"})
      if (call(f) != 0) return false;
    if (call("RegistroB001", {"1"}) != 0 || call("RegistroB990", {}) != 0 || call("RegistroC001", {"0"}) != 0)
      return false;
    const std::string debits = writeItems(kItems, [&](std::string_view f, const Args& args) { return call(f, args); });
    writeToEnd("RegistroC990", true, debits);
    return Finaliza_SPED() == 0;
  };
  const auto runChild = [&](int run, std::chrono::microseconds killAfter) {
    const pid_t child = fork();
    if (child == 0) _exit(writeFile(run) ? 0 : 1);
    if (killAfter.count() > 0) {
      std::this_thread::sleep_for(killAfter);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  };

  // Whole runs: an older complete file, and how long a run takes on a quiet machine (the shortest).
  auto whole = std::chrono::microseconds::max();
  for (int run = -3; run < 0; ++run) {
    const auto began = std::chrono::steady_clock::now();
    const int status = runChild(run, std::chrono::microseconds(0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors();
    whole = std::min(whole,
                     std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began));
  }
  std::string older = finished();
  ASSERT_TRUE(complete(older));

  std::mt19937 rng(20261212);
  int killedBeforeTheEnd = 0;
  for (int i = 0; i < kKills; ++i) {
    const auto at = std::chrono::microseconds(1 + rng() % static_cast<std::uint64_t>(whole.count() * 11 / 10 + 1));
    const int s = runChild(i, at);
    killedBeforeTheEnd += WIFSIGNALED(s) ? 1 : 0;
    const std::string now = finished();
    ASSERT_TRUE(complete(now)) << "kill " << i << " after " << at.count() << " us left " << now.size() << " bytes";
    ASSERT_TRUE(now == older || contains(now, "|Empresa " + std::to_string(i) + "|")) << "kill " << i;
    if (!WIFSIGNALED(s)) {
      EXPECT_NE(now, older) << "run " << i << " ended but its file is not there";
    }
    older = now;
  }
  EXPECT_GT(killedBeforeTheEnd, kKills / 4) << "most runs ended before their kill: nothing was tested";
}

}  // namespace
}  // namespace libtest
#endif
