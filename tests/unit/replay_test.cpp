// escrivania-run --replay against the recording library: which calls a file becomes, with which
// texts, and what is reported.
#include "replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "function_table.h"
#include "recording.h"
#include "runner.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

using Texts = std::vector<std::optional<std::string>>;

// Runs the headless program's replay mode in-process against the recording library and checks
// which library calls each line of a file becomes, with which texts, and what is printed. Each
// fixture test gets a fresh temporary folder holding a "saida" output folder; write puts the
// file's bytes there, replay adds "--replay" and "--output" before calling headless::run, and
// Outcome keeps the exit status with the captured standard output and error. recordCalls then
// strips the Inicia_SPED and Finaliza_SPED calls that must frame the record calls. Tests that
// re-run within one body call recording::reset first, since recorded calls accumulate until reset.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    recording::reset();
    std::random_device rd;
    // Two draws from random_device make the folder name unlikely to collide between test runs that
    // share the temporary directory.
    dir_ = fs::temp_directory_path() / ("escrivania-replay-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "saida");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  std::string write(const std::string& name, std::string_view bytes) {
    const fs::path p = dir_ / name;
    // Binary mode writes the bytes exactly as given, so "\r\n" endings, the UTF-8 mark and
    // Windows-1252 bytes reach the reader unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    // The program path given here decides Inicia_SPED's second argument: its folder,
    // "/opt/escrivania", as the first test checks.
    const int status = headless::run(args, "/opt/escrivania/escrivania-run", out, err);
    return {status, out.str(), err.str()};
  }
  Outcome replay(const std::string& file, std::vector<std::string> more = {}) {
    // Every replay through this helper names the fixture's "saida" folder, so Inicia_SPED's first
    // argument is predictable; the test without --output calls run directly.
    std::vector<std::string> args{"--replay", file, "--output", (dir_ / "saida").string()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }
  // The record calls between Inicia_SPED and Finaliza_SPED.
  static std::vector<recording::Call> recordCalls() {
    std::vector<recording::Call> calls = recording::calls();
    EXPECT_FALSE(calls.empty());
    // With fewer than two calls there is no frame to strip; an empty result then makes size checks
    // fail instead of indexing out of range.
    if (calls.size() < 2) return {};
    EXPECT_EQ(calls.front().function, "Inicia_SPED");
    EXPECT_EQ(calls.back().function, "Finaliza_SPED");
    // Drops the first and last calls, keeping only the record calls in file order.
    return {calls.begin() + 1, calls.end() - 1};
  }

  fs::path dir_;
};

constexpr std::string_view kHeader2025 =
    "|0000|019|0|01012025|31012025|Empresa Exemplo Ltda|11222333000181||BA|12345663|2927408|||A|1|\r\n";

TEST_F(Replay, CallsOneFunctionPerLineWithItsFieldsAndTheLibraryCounts) {
  const std::string file = write("ok.txt", std::string(kHeader2025) +
                                               "|0001|0|\r\n"
                                               "|0190|UN|Unidade|\r\n"
                                               "|0990|4|\r\n"
                                               "|9001|0|\r\n"
                                               "|9900|0000|1|\r\n"
                                               "|9900|0001|1|\r\n"
                                               "|9990|5|\r\n"
                                               "|9999|9|\r\n");
  // Nine lines give eight calls because only the first "|9900|" line is passed to the library; the
  // second counts neither as a call nor as skipped.
  const Outcome r = replay(file);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> names;
  for (const auto& c : recordCalls()) names.push_back(c.function);
  EXPECT_EQ(names, (std::vector<std::string>{"Registro0000", "Registro0001", "Registro0190", "Registro0990",
                                             "Registro9001", "Registro9900", "Registro9990", "Registro9999"}));
  const auto calls = recordCalls();
  // The header has 14 fields after "0000"; index 6 is the empty field between the number
  // 11222333000181 and "BA".
  EXPECT_EQ(calls.at(0).args.size(), 14u);
  EXPECT_EQ(calls.at(0).args.at(0), "019");
  EXPECT_EQ(calls.at(0).args.at(6), std::nullopt);  // an empty field is the null text
  EXPECT_EQ(calls.at(2).args, (Texts{"UN", "Unidade"}));
  EXPECT_TRUE(calls.at(3).args.empty());
  for (const auto& c : recording::calls()) EXPECT_TRUE(c.headersWellFormed) << c.function;
  // Only the summary: nothing was refused.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("\"summary\": \"replay\""), std::string::npos);
  EXPECT_NE(r.out.find("\"lines\": 9, \"calls\": 8, \"accepted\": 8, \"refused\": 0, \"other\": 0, \"skipped\": 0, "
                       "\"finaliza_sped\": 0"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(recording::calls().front().args,
            (Texts{(dir_ / "saida").string(), "/opt/escrivania"}));  // the program's folder by default
}

TEST_F(Replay, OlderLayoutGetsEmptyTextsForTheMissingTrailingFields) {
  // C190 had 11 fields before 2010 (COD_OBS came later): the function still gets all it takes.
  const Outcome r = replay(write("old.txt", "|C190|000|5102|18,00|100,00|100,00|18,00|0|0|0|0|\n"));
  const auto calls = recordCalls();
  ASSERT_EQ(calls.size(), 1u) << r.out;
  EXPECT_EQ(calls[0].function, "RegistroC190");
  EXPECT_EQ(calls[0].args.size(), 11u);
  EXPECT_EQ(calls[0].args.at(9), "0");
  EXPECT_EQ(calls[0].args.at(10), std::nullopt);
}

TEST_F(Replay, RefusedAndOtherAnswersAreReportedPerLineAndSetStatusOne) {
  recording::setResult("Registro0190", -1);
  recording::setResult("Registro0400", 7);
  const Outcome r = replay(write("bad.txt", std::string(kHeader2025) + "|0001|0|\n|0190|UN|Unidade|\n|0400|A|B|\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"line\": 3, \"record\": \"0190\", \"function\": \"Registro0190\", \"result\": -1, "
                       "\"text\": \"|0190|UN|Unidade|\", \"reasons\": []}\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"line\": 4, \"record\": \"0400\", \"function\": \"Registro0400\", \"result\": 7"),
            std::string::npos);
  EXPECT_NE(r.out.find("\"accepted\": 2, \"refused\": 1, \"other\": 1"), std::string::npos) << r.out;
}

TEST_F(Replay, RaisedFailureIsReportedAndTheReplayGoesOn) {
  // A failure raised by the library gives "result": null with the failure text, and the following
  // 0190 line is still called.
  recording::raiseIn("Registro0001", "Exceção externa 0EEDFADE");
  const Outcome r = replay(write("raise.txt", std::string(kHeader2025) + "|0001|0|\n|0190|UN|Unidade|\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\"function\": \"Registro0001\", \"result\": null, \"failure\": \"Exceção externa 0EEDFADE\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(recordCalls().back().function, "Registro0190");
}

TEST_F(Replay, LinesThatCannotBeReplayedAreReportedAndSkipped) {
  // Of the seven lines only the header and the last 0001 are called; the other five are skipped
  // with a reason, and the status is 1. A code that is not four characters, like "C10", is
  // reported with a null record, and surplus fields are refused rather than dropped.
  const Outcome r =
      replay(write("skip.txt", std::string(kHeader2025) + "0001|0|\n"                   // no leading bar
                                                          "\n"                          // empty
                                                          "|X123|a|\n"                  // no such record
                                                          "|C10|a|\n"                   // not a record code
                                                          "|0190|UN|Unidade|demais|\n"  // one field too many
                                                          "|0001|0|\n"));
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> names;
  for (const auto& c : recordCalls()) names.push_back(c.function);
  EXPECT_EQ(names, (std::vector<std::string>{"Registro0000", "Registro0001"}));
  for (const char* expected :
       {"{\"line\": 2, \"record\": null, \"skipped\": \"a linha não tem a forma |…|\", \"text\": \"0001|0|\"}",
        "{\"line\": 3, \"record\": null, \"skipped\": \"a linha não tem a forma |…|\", \"text\": \"\"}",
        "{\"line\": 4, \"record\": \"X123\", \"skipped\": \"registro sem função na biblioteca\"",
        "{\"line\": 5, \"record\": null, \"skipped\": \"registro sem função na biblioteca\"",
        "{\"line\": 6, \"record\": \"0190\", \"skipped\": \"campos demais: 3 para Registro0190, que recebe 2\""})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  EXPECT_NE(r.out.find("\"lines\": 7, \"calls\": 2, \"accepted\": 2, \"refused\": 0, \"other\": 0, \"skipped\": 5"),
            std::string::npos)
      << r.out;
}

// clang-format off
struct DatedCase { const char* record; std::size_t fields; int period; const char* function; };
// The record, the number of fields on its line and the period as yyyymmdd pick the function. For
// C100 with 28 fields, 20120301 gives the older form and 20120401 or an unknown period (0) the
// current one; for 0220 and H005 the count decides, so H005 with 2 fields in 2024 still gets the
// older form. An unknown record gives an empty name.
const DatedCase kDatedCases[] = {
    {"C100", 28, 20120301, "RegistroC100_ANTES_ABR2012"},
    {"C100", 28, 20120401, "RegistroC100"},
    {"C100", 28, 0,        "RegistroC100"},
    {"D100", 22, 20120301, "RegistroD100_ANTES_ABR2012"},
    {"D100", 22, 20150101, "RegistroD100"},  // the 22-field form lasted until 2018
    {"D100", 24, 20200101, "RegistroD100"},
    {"0220", 2,  20210101, "Registro0220_2021"},
    {"0220", 2,  20230101, "Registro0220_2021"},  // by its count
    {"0220", 3,  20220101, "Registro0220"},
    {"0220", 3,  20210101, "Registro0220"},  // a later field in an earlier file: the library judges it
    {"E116", 8,  20101201, "RegistroE116_ANTES_JAN2011"},
    {"E116", 8,  20150101, "RegistroE116_ANTES_JAN2011"},
    {"E116", 9,  20110101, "RegistroE116"},
    {"E250", 8,  20100101, "RegistroE250_ANTES_JAN2011"},
    {"E250", 9,  20200101, "RegistroE250"},
    {"H005", 2,  20120601, "RegistroH005_ANTES_JUL2012"},
    {"H005", 3,  20120701, "RegistroH005"},
    {"H005", 2,  20240101, "RegistroH005_ANTES_JUL2012"},
    {"C170", 37, 20090101, "RegistroC170"},
    {"ZZZZ", 1,  20250101, ""},
};
// clang-format on

TEST(ReplayForms, DatedFormIsChosenByPeriodOrFieldCount) {
  for (const DatedCase& c : kDatedCases)
    EXPECT_EQ(headless::replayFunction(c.record, c.fields, c.period), c.function)
        << c.record << " " << c.fields << " " << c.period;
}

TEST(ReplayForms, EveryDatedFunctionOfTheLibraryIsKnown) {
  for (const esc::FunctionInfo& f : esc::kFunctions) {
    // Any record function of the library whose name has an underscore must be recognised as a
    // dated form, so adding one to the function table without teaching the replay makes this test
    // fail.
    if (f.kind == esc::FunctionKind::Record && f.name.find('_') != std::string_view::npos) {
      EXPECT_TRUE(headless::isKnownDatedForm(f.name)) << f.name;
    }
  }
}

TEST_F(Replay, PeriodComesFromTheHeaderLine) {
  const std::string c100 =
      "|C100|0|1|P1|55|00|1|123||15032012|15032012|100,00|9|0|0|100,00|9|0|0|0|0|0|0|0|0|0|0|0|0|\n";
  // The period comes from the header's first date, written ddmmyyyy: 01032012 is before April 2012
  // and picks the older C100, 01072012 the current one; with both dates empty the layout version
  // in the first field decides.
  for (const auto& [header, expected] : std::vector<std::pair<std::string, std::string>>{
           {"|0000|005|0|01032012|31032012|E|11222333000181||BA|1|2927408|||A|1|\n", "RegistroC100_ANTES_ABR2012"},
           {"|0000|006|0|01072012|31072012|E|11222333000181||BA|1|2927408|||A|1|\n", "RegistroC100"},
           // No date: the layout's version dates the file.
           {"|0000|005|0|||E|11222333000181||BA|1|2927408|||A|1|\n", "RegistroC100_ANTES_ABR2012"}}) {
    // Reset inside the loop, since recordCalls reads every call recorded since the last reset.
    recording::reset();
    replay(write("period.txt", header + c100));
    const auto calls = recordCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].function, expected) << header;
  }
}

TEST_F(Replay, Utf8AndWindows1252FilesGiveTheSameCalls) {
  // The Windows-1252 variant also uses "\r\n" endings while the UTF-8 one uses "\n", so equal
  // calls show that neither the encoding nor the line ending changes the texts.
  const std::string cp1252 = std::string(kHeader2025) + "|0001|0|\r\n|0190|PÇ|Peça – «ação» €|\r\n";
  const std::string utf8 = std::string(kHeader2025) + "|0001|0|\n|0190|PÇ|Peça – «ação» €|\n";
  replay(write("utf8.txt", utf8));
  const auto fromUtf8 = recordCalls();
  recording::reset();
  replay(write("cp1252.txt", esc::toCp1252(cp1252)));
  const auto fromCp1252 = recordCalls();
  ASSERT_EQ(fromUtf8.size(), 3u);
  ASSERT_EQ(fromCp1252.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fromUtf8[i].args, fromCp1252[i].args) << i;
  // Whatever the file's encoding, the library receives Windows-1252 bytes.
  EXPECT_EQ(fromUtf8[2].args.at(1), esc::toCp1252("Peça – «ação» €"));
  // The UTF-8 mark is no part of the first field.
  recording::reset();
  // The three-byte UTF-8 mark before the header must be removed, or the header would not be read
  // as 0000.
  replay(write("bom.txt", "\xEF\xBB\xBF" + utf8));
  EXPECT_EQ(recordCalls().at(2).args, fromUtf8[2].args);
}

TEST_F(Replay, CharacterOutsideWindows1252IsReportedForItsLine) {
  const Outcome r = replay(write("cjk.txt", std::string(kHeader2025) + "|0190|UN|Unidade ç|\n|0400|A|漢字|\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("{\"line\": 3, \"record\": null, \"skipped\": \"o caractere U+6F22 não existe no "
                       "Windows-1252\", \"text\": \"|0400|A|漢字|\"}"),
            std::string::npos)
      << r.out;
  const auto calls = recordCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args.at(1), esc::toCp1252("Unidade ç"));
}

TEST_F(Replay, SignedFileStopsAfterItsFirst9999) {
  // Replay stops at the first 9999, so the lines after it are never parsed, nothing is reported
  // for them, only 2 lines are counted and the status stays 0.
  const Outcome r = replay(write("signed.txt", std::string(kHeader2025) + "|9999|2|\r\n"
                                                                          "SBRCAAEPDR0AAAGtMIIGqTCCBZGgAwIBAgIIE\r\n"
                                                                          "\x01\x02\xff\xfe binary\r\n"
                                                                          "|9999|9|\r\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> names;
  for (const auto& c : recordCalls()) names.push_back(c.function);
  EXPECT_EQ(names, (std::vector<std::string>{"Registro0000", "Registro9999"}));
  EXPECT_NE(r.out.find("\"lines\": 2,"), std::string::npos) << r.out;
}

// Lines across the reader's 1 MiB steps, one longer than a step, and a last line without its end.
TEST_F(Replay, EveryLineArrivesWholeWhateverItsPlaceInTheReadingBuffer) {
  std::string file;
  std::vector<Texts> expected;
  // Thirty thousand 0190 lines with texts of 1 to 97 characters, alternating "\n" and "\r\n", land
  // at every offset of the reader's steps.
  for (int i = 0; i < 30000; ++i) {
    const std::string unit = "U" + std::to_string(i), text = std::string(static_cast<std::size_t>(i % 97), 'd') + "x";
    file += "|0190|" + unit + "|" + text + (i % 2 ? "|\r\n" : "|\n");
    expected.push_back({unit, text});
  }
  // 3 << 20 is 3,145,728 bytes, longer than a 1 MiB step, so the line must be joined across three
  // or more reads.
  const std::string huge(3u << 20, 'h');
  // The final line has no line end and must still be replayed.
  file += "|0190|G|" + huge + "|\n|0190|Z|fim|";
  expected.push_back({"G", huge});
  expected.push_back({"Z", "fim"});
  replay(write("big.txt", file));
  const auto calls = recordCalls();
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i].args, expected[i]) << "line " << i + 1;
}

TEST_F(Replay, LaterLinesOf9900AreLeftToTheLibrary) {
  // Of three 9900 lines only the first becomes a call; the others are not passed on.
  replay(write("9900.txt", "|9001|0|\n|9900|9001|1|\n|9900|9900|3|\n|9900|9990|1|\n|9990|5|\n"));
  std::vector<std::string> names;
  for (const auto& c : recordCalls()) names.push_back(c.function);
  EXPECT_EQ(names, (std::vector<std::string>{"Registro9001", "Registro9900", "Registro9990"}));
}

TEST_F(Replay, RefusedInicia_SPEDStopsBeforeAnyRecordAndAnotherAnswerIsReported) {
  recording::setResult("Inicia_SPED", -1);
  // A refused Inicia_SPED (-1) ends the run before any record and without Finaliza_SPED; the
  // report has a null line.
  const Outcome r = replay(write("ok.txt", std::string(kHeader2025)));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(recording::functionNames(), (std::vector<std::string>{"Inicia_SPED"}));
  EXPECT_NE(r.out.find("{\"line\": null, \"function\": \"Inicia_SPED\", \"result\": -1"), std::string::npos);
  // Any other answer is reported, and the file is replayed.
  recording::reset();
  // Any answer other than -1 is reported and sets status 1, but the file is still replayed and
  // closed.
  recording::setResult("Inicia_SPED", 3);
  const Outcome other = replay(write("ok.txt", std::string(kHeader2025)));
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(recording::functionNames(), (std::vector<std::string>{"Inicia_SPED", "Registro0000", "Finaliza_SPED"}));
  EXPECT_NE(other.out.find("{\"line\": null, \"function\": \"Inicia_SPED\", \"result\": 3"), std::string::npos);
}

TEST_F(Replay, UnreadableFileOrMissingArgumentExitsWithStatusTwo) {
  const std::string missing = (dir_ / "não existe.txt").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case must exit with status 2, write the message to standard error, print nothing to
  // standard output and call no library function. The missing-file message is checked only up to
  // ": ", since the reason after it comes from the system.
  for (const Case& c : std::vector<Case>{
           {{"--replay", missing}, "não foi possível ler " + missing + ": "},
           {{"--replay", dir_.string()}, "não foi possível ler " + dir_.string() + ": é uma pasta"},
           {{"--replay"}, "falta o arquivo depois de --replay"},
           {{"--replay", missing, "Button21"}, "--replay não aceita nomes de botões"},
           {{"--compare", "Button21"}, "--compare só vale com --replay"},
       }) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_TRUE(recording::calls().empty());
}

TEST_F(Replay, WithoutOutputAFreshTemporaryFolderIsUsedAndNamed) {
  // Without --output the program makes its own temporary folder, passes it to Inicia_SPED and
  // names it in the output as a JSON string; the test removes it afterwards.
  const Outcome r = run({"--replay", write("ok.txt", std::string(kHeader2025))});
  const std::string folder = recording::calls().at(0).args.at(0).value_or("");
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
  EXPECT_NE(folder.find("escrivania-replay-"), std::string::npos);
  EXPECT_NE(r.out.find("\"output\": " + headless::jsonString(folder)), std::string::npos) << r.out;
  fs::remove_all(folder);
}

}  // namespace
