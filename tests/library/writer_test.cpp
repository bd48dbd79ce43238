// The record writer through the library's exported functions: the file it writes, its counts, its
// names, the forms of each layout version, and the checks of every field.
#include <algorithm>
#include <cctype>
#include <map>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "library_fixture.h"

namespace libtest {
namespace {

using WriterTest = LibraryTest;

// Returns true as soon as any line holds part anywhere in it, so a test can match the start of an
// error message without its tail; an empty vector gives false.
bool contains(const std::vector<std::string>& lines, std::string_view part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Walks a whole file in block order, with most records written through expectWritten and a few
// given their own arguments, then compares the finished file byte for byte with a literal.
TEST_F(WriterTest, CorrectSequenceWritesTheGoldenFile) {
  ASSERT_EQ(start(), 0);
  expectWritten({"Registro0000", "Registro0001", "Registro0005", "Registro0100", "Registro0150", "Registro0190",
                 "Registro0200", "Registro0990", "RegistroB001", "RegistroB990", "RegistroC001", "RegistroC100",
                 "RegistroC170", "RegistroC190", "RegistroC990"});
  // The argument "1" is the opening record's indicator; the golden text shows D001 followed at
  // once by D990 with count 2, so block D holds only these two lines.
  EXPECT_EQ(call("RegistroD001", {"1"}), 0);
  expectWritten({"RegistroD990", "RegistroE001", "RegistroE100"});
  // The owing amount 18,00 matches the VL_ICMS of the single C100 and C190, and the E116 that
  // follows carries the same value.
  EXPECT_EQ(call("RegistroE110", assessmentOwing("18,00")), 0) << errors();  // the document's ICMS
  expectWritten({"RegistroE116", "RegistroE990", "RegistroG001", "RegistroG990"});
  EXPECT_EQ(call("RegistroH001", {"1"}), 0);
  expectWritten({"RegistroH990", "RegistroK001", "RegistroK990", "Registro1001", "Registro1010", "Registro1990",
                 "Registro9001", "Registro9900", "Registro9990", "Registro9999"});
  // Only a file that reached 9999 is finished with 0; the naming tests below show the -1 path.
  EXPECT_EQ(Finaliza_SPED(), 0);

  // Every line is pipe-delimited and ends in CRLF. Worked counts: 0990 says 8 because it counts
  // its own block including 0000 and itself; 9900 is listed 35 times (32 records before it plus
  // 9900, 9990 and 9999); 9990 says 38 = 9001 + 35 + 9990 + 9999; 9999 says 69 = 31 lines in
  // blocks 0 to 1 plus those 38.
  const std::string golden =
      "|0000|019|0|01012025|31012025|Empresa Exemplo Ltda|11222333000181||BA|12345663|2927408|||A|1|\r\n"
      "|0001|0|\r\n"
      "|0005|Exemplo|40170110|Rua das Flores|10||Centro|7132105555||contato@exemplo.com.br|\r\n"
      "|0100|Contador Exemplo|28461739078|BA012345||40170110|Rua das Flores|10||Centro|7132105555||"
      "contador@exemplo.com.br|2927408|\r\n"
      "|0150|P1|Fornecedor Exemplo|01058|11444777000161|||2927408||Rua B|20||Centro|\r\n"
      "|0190|UN|Unidade|\r\n"
      "|0200|ITEM1|Produto exemplo|||UN|00|01012100||01||18,00||\r\n"
      "|0990|8|\r\n"
      "|B001|1|\r\n"
      "|B990|2|\r\n"
      "|C001|0|\r\n"
      "|C100|1|1|P1|55|00|1|123|29250111222333000181550010000001231000001232|15012025|15012025|100,00|0|0|0|"
      "100,00|9|0|0|0|100,00|18,00|0|0|0|0|0|0|0|\r\n"
      "|C170|1|ITEM1||1|UN|100,00|0|0|000|5102||100,00|18,00|18,00|0|0|0|0|53|999|0|0|0|01|0|0|||0|01|0|0|||0|||"
      "\r\n"
      "|C190|000|5102|18,00|100,00|100,00|18,00|0|0|0|0||\r\n"
      "|C990|5|\r\n"
      "|D001|1|\r\n"
      "|D990|2|\r\n"
      "|E001|0|\r\n"
      "|E100|01012025|31012025|\r\n"
      "|E110|18,00|0|0|0|0|0|0|0|0|18,00|0|18,00|0|0|\r\n"
      "|E116|000|18,00|10022025|1234|||||012025|\r\n"
      "|E990|5|\r\n"
      "|G001|1|\r\n"
      "|G990|2|\r\n"
      "|H001|1|\r\n"
      "|H990|2|\r\n"
      "|K001|1|\r\n"
      "|K990|2|\r\n"
      "|1001|0|\r\n"
      "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|\r\n"
      "|1990|3|\r\n"
      "|9001|0|\r\n"
      "|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0005|1|\r\n|9900|0100|1|\r\n|9900|0150|1|\r\n|9900|0190|1|\r\n"
      "|9900|0200|1|\r\n|9900|0990|1|\r\n|9900|B001|1|\r\n|9900|B990|1|\r\n|9900|C001|1|\r\n|9900|C100|1|\r\n"
      "|9900|C170|1|\r\n|9900|C190|1|\r\n|9900|C990|1|\r\n|9900|D001|1|\r\n|9900|D990|1|\r\n|9900|E001|1|\r\n"
      "|9900|E100|1|\r\n|9900|E110|1|\r\n|9900|E116|1|\r\n|9900|E990|1|\r\n|9900|G001|1|\r\n|9900|G990|1|\r\n"
      "|9900|H001|1|\r\n|9900|H990|1|\r\n|9900|K001|1|\r\n|9900|K990|1|\r\n|9900|1001|1|\r\n|9900|1010|1|\r\n"
      "|9900|1990|1|\r\n|9900|9001|1|\r\n"
      "|9900|9900|35|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n"
      "|9990|38|\r\n"
      "|9999|69|\r\n";
  // finished() reads the file under its final name, so this also proves the rename happened.
  EXPECT_EQ(finished(), golden);
  // The temporary file must be gone once renamed; a leftover would mean the rename copied instead
  // of moved.
  EXPECT_FALSE(fs::exists(file(kTemporaryName)));
  // No error file means no call produced a reason.
  EXPECT_FALSE(fs::exists(file(kErrorName))) << errors();
}

// The counts come from the file itself: each closing record must agree with the lines around it.
TEST_F(WriterTest, ClosingRecordsCountTheLinesOfTheirBlocksAndTheFile) {
  // Opens a file whose counts are checked against its own lines instead of a literal, so adding
  // documents changes nothing in the expectations but the sums.
  openWholeFile();
  // Two participants and two units, each used; three documents of two items each, the second item
  // in the second unit and of its own CFOP, with a C190 for each CFOP; two NFCom.
  expectWritten({"Registro0150"});
  // A second participant P2 in field 02; it must be used by a document below, or finishing would
  // refuse it as declared and unused.
  EXPECT_EQ(callWith("Registro0150", 2, "P2"), 0) << errors();
  expectWritten({"Registro0190"});
  // A second unit CX, later used by each document's second item.
  EXPECT_EQ(callWith("Registro0190", 2, "CX"), 0) << errors();
  expectWritten({"Registro0200", "Registro0990"});
  EXPECT_EQ(call("RegistroB001", {"1"}), 0);
  expectWritten({"RegistroB990", "RegistroC001"});
  for (int doc = 0; doc < 3; ++doc) {
    Args c100 = valid("RegistroC100");
    // Index 2 is COD_PART; only the middle document goes to P2, so both participants are used.
    c100[2] = doc == 1 ? "P2" : "P1";
    // Twice the sample's values: the document's two items and totals.
    c100[10] = c100[14] = c100[19] = "200,00";  // VL_DOC, VL_MERC, VL_BC_ICMS
    c100[20] = "36,00";                         // VL_ICMS
    // Each document gets its own number and access key (123, 124, 125), so no two documents
    // repeat.
    c100[6] = std::to_string(123 + doc);
    c100[7] = nfeKey(123 + doc);
    EXPECT_EQ(call("RegistroC100", c100), 0) << errors();
    Args item = valid("RegistroC170");
    EXPECT_EQ(call("RegistroC170", item), 0) << errors();
    // Second item: NUM_ITEM 2, unit CX and CFOP 5101, so each document has two CFOPs and needs two
    // C190 lines.
    item[0] = "2", item[4] = "CX", item[9] = "5101";
    EXPECT_EQ(call("RegistroC170", item), 0) << errors();
    expectWritten({"RegistroC190"});
    // Field 03 is the CFOP; the C190 written by expectWritten covers the sample's 5102, this one
    // covers 5101.
    EXPECT_EQ(callWith("RegistroC190", 3, "5101"), 0) << errors();
  }
  expectWritten({"RegistroC990", "RegistroD001", "RegistroD700"});
  Args nfcom = valid("RegistroD700");
  // A second NFCom with its own number and a key that matches it.
  nfcom[6] = "2", nfcom[20] = nfeKey(2, "62");
  EXPECT_EQ(call("RegistroD700", nfcom), 0) << errors();
  expectWritten({"RegistroD990"});
  writeToEnd("RegistroE001", true, "108,00");  // three documents of 36,00
  ASSERT_EQ(Finaliza_SPED(), 0) << errors();

  // From here every check reads the finished file, tallying by record code, by block letter, by
  // 9900 entry and by closing record.
  const std::vector<std::string> lines = splitLines(finished());
  std::map<std::string, std::size_t> perRecord;
  std::map<char, std::size_t> perBlock;
  std::map<std::string, std::string> totals;  // 9900 lines: record -> count
  std::map<std::string, std::string> closing;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = splitFields(line);
    ASSERT_GE(f.size(), 2u) << line;
    ++perRecord[f[0]];
    // The first character of a record code is its block, so 9999 and every 9900 line count under
    // block '9'.
    ++perBlock[f[0][0]];
    if (f[0] == "9900") totals[f[1]] = f[2];
    // The ends_with test also catches 9990, which closes block 9; 9999 is added by name because it
    // closes the whole file.
    if (f[0].ends_with("990") || f[0] == "9999") closing[f[0]] = f[1];
  }
  // Every record present must have a 9900 line whose count equals its real number of lines.
  for (const auto& [code, count] : perRecord) EXPECT_EQ(totals[code], std::to_string(count)) << code;
  // operator[] in the loop above inserts any code missing from totals, so this size check is what
  // catches 9900 lines for records absent from the file.
  EXPECT_EQ(totals.size(), perRecord.size());
  // Only the blocks that hold more than their opening and closing records are checked here.
  for (const char block : std::string_view("0CDE9"))
    EXPECT_EQ(closing[std::string(1, block) + "990"], std::to_string(perBlock[block])) << block;
  // 9999 counts every line of the file, itself included.
  EXPECT_EQ(closing["9999"], std::to_string(lines.size()));
  // Three documents of two items each.
  EXPECT_EQ(perRecord["C170"], 6u);
  EXPECT_EQ(closing["0990"], "9");  // 0000, 0001, 0005, 0150 x2, 0190 x2, 0200 and 0990
}

// The console's canned sequence, with the console's own sample values: many fields are not valid
// EFD values, yet the file must come out whole, with every -1 explained. Its participant and its
// item are referred to by no written record, so the file keeps its temporary name.
TEST_F(WriterTest, ConsoleCannedSequenceGivesAWholeFileAndExplainsEachRefusal) {
  // A single address reused by 0005 and 0100, as the console does.
  const std::string email = "contato@escrivania.example.org";
  // Thirty steps, each a function name and its raw arguments; the later indexes into results
  // follow this order.
  const std::vector<std::pair<std::string, Args>> steps = {
      {"Registro0000",
       {"015", "0", "01/06/2013", "30/06/2013", "Nome empresarial", "11222333000181", "1234", "BA", "71203958",
        "2927408", "567", "", "A", "1"}},
      {"Registro0001", {"0"}},
      {"Registro0005",
       {"Nome de fantasia", "40170-110", "Logradouro", "236", "Complemento", "Bairro", "7132105555", "7132105555",
        email}},
      {"Registro0100",
       {"Nome do contabilista", "28461739078", "12345", "", "22222222", "Logradouro", "236", "Complemento", "Bairro",
        "7198765432", "7112345679", email, "2927408"}},
      {"Registro0150", {"123456", "321", "4901", "", "", "", "", "", "Logradouro", "123", "Complemento", "Bairro"}},
      {"Registro0190", {"123456", "01"}},
      {"Registro0200", {"12345", "02", "010107", "1234", "123456", "00", "5", "6", "", "00.00", "9", "1234567"}},
      {"Registro0400", {"1234567890", "01"}},
      {"Registro0990", {}},
      {"RegistroC001", {"0"}},
      {"RegistroC100", {"1", "0", "2", "01", "05", "1", "1", "", "", "",   "",   "0",  "",   "",
                        "",  "0", "",  "",   "",   "",  "",  "", "", "00", "00", "00", "00", "00"}},
      {"RegistroC170",
       {"01", "12345", "Descricao", "03", "123456", "05", "06", "1",  "715", "5.301", "1234567890", "09", "10",
        "11", "12",    "13",        "14", "1",      "02", "",   "17", "18",  "19",    "02",         "21", "22",
        "23", "24",    "25",        "02", "27",     "28", "29", "30", "31",  "32",    "33"}},
      {"RegistroC190", {"300", "1100", "", "00", "00", "00", "00", "00", "00", "00", ""}},
      {"RegistroC990", {}},
      {"RegistroD001", {"1"}},
      {"RegistroD990", {}},
      {"RegistroE001", {"0"}},
      {"RegistroE100", {"01/06/2013", "30/06/2013"}},
      {"RegistroE110", {"00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00", "00"}},
      {"RegistroE990", {}},
      {"RegistroG001", {"1"}},
      {"RegistroG990", {}},
      {"RegistroH001", {"1"}},
      {"RegistroH990", {}},
      {"Registro1001", {"1"}},
      {"Registro1990", {}},
      {"Registro9001", {"0"}},
      {"Registro9900", {}},
      {"Registro9990", {}},
      {"Registro9999", {}},
  };
  ASSERT_EQ(start(), 0);
  std::vector<std::int32_t> results;
  // Every step is called even after a refusal, and results keeps each answer by step index.
  for (const auto& [function, args] : steps) results.push_back(call(function, args));
  // Read before Finaliza_SPED, so these reasons are the calls' own and not the end-of-file checks.
  const std::vector<std::string> reasons = errorLines();  // of the calls
  // -1 because the participant and the item are declared and never used, as the two messages below
  // require.
  EXPECT_EQ(Finaliza_SPED(), -1) << errors();
  const std::vector<std::string> end = errorLines();
  EXPECT_TRUE(contains(end,
                       "Registro 0150, linha 5, campo 02 COD_PART, valor \"123456\": participante declarado e não "
                       "usado nos demais blocos; regra 0150-02-1."))
      << errors();
  EXPECT_TRUE(contains(end,
                       "Registro 0200, linha 7, campo 02 COD_ITEM, valor \"12345\": item declarado e não usado "
                       "nos demais blocos; regra 0200-R-2.c."))
      << errors();

  // The console's C100 is a voided number (COD_SIT 05): its C170 and C190 are refused and not
  // written. Everything else is in the file, in order, and the counts add up.
  const auto written = [](const std::string& code) { return code != "C170" && code != "C190"; };
  // partial() reads the file under its temporary name, the only name it has after the refused
  // finish.
  const std::vector<std::string> lines = splitLines(partial());
  // 28 of the 30 steps write, and the 9900 step writes 28 lines instead of 1: 27 + 28 = 55.
  ASSERT_EQ(lines.size(), 55u) << partial();
  std::size_t at = 0;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    // substr(8, 4) drops the 8 letters of "Registro" and keeps the four-character record code.
    const std::string code = steps[step].first.substr(8, 4);
    if (!written(code)) continue;
    ASSERT_EQ(splitFields(lines[at])[0], code) << "step " << step + 1;
    // The 9900 step writes one line per distinct record written, 28 of them (9 in block 0, 3 in C,
    // 2 in D, 4 in E, 2 each in G, H and 1, and 4 in block 9).
    at += code == "9900" ? 28 : 1;
  }
  // Block 0 has nine lines here, one more than the golden file, because the console also writes
  // 0400.
  EXPECT_EQ(lines[8], "|0990|9|");
  // Block C keeps only C001, C100 and C990 once the two child records are refused.
  EXPECT_EQ(lines[11], "|C990|3|");
  EXPECT_EQ(lines.back(), "|9999|55|");
  // 9990 counts 9001, the 28 lines of 9900, 9990 and 9999: 31.
  EXPECT_EQ(lines[lines.size() - 2], "|9990|31|");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "|9900|9900|28|"), lines.end());
  // The console's punctuation and dates are normalised.
  EXPECT_EQ(splitFields(lines[0])[3], "01062013");
  // The CEP "40170-110" is written without its hyphen.
  EXPECT_EQ(splitFields(lines[2])[2], "40170110");

  // Each refusal has its reasons, under its own record and line; each success has none.
  at = 1;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const std::string code = steps[step].first.substr(8, 4);
    const bool explained = written(code) ? contains(reasons, "Registro " + code + ", linha " + std::to_string(at) + ",")
                                         : contains(reasons, "Registro " + code + " (não gravado, após a linha " +
                                                                 std::to_string(at - 1) + "): o registro " + code +
                                                                 " não pode vir abaixo de um registro C100 de "
                                                                 "documento com COD_SIT 05 (numeração inutilizada)");
    // A step answers -1 exactly when it has reasons, and 0 exactly when it has none.
    EXPECT_EQ(results[step] == -1, explained) << code << " answered " << results[step];
    // The writer answers nothing else: every call is either 0 or -1.
    EXPECT_TRUE(results[step] == 0 || results[step] == -1);
    if (written(code)) at += code == "9900" ? 28 : 1;
  }
  // The header is still written, as the 55 lines show, though one of its fields was refused.
  EXPECT_EQ(results[0], -1);  // CPF "1234"
  EXPECT_EQ(results[1], 0);   // 0001
  EXPECT_EQ(results[6], -1);  // 0200: COD_ANT_ITEM filled, COD_NCM "5"
  EXPECT_EQ(results[29], 0);  // 9999
  EXPECT_TRUE(contains(reasons, "Registro 0000, linha 1, campo 08 CPF, valor \"1234\": deve ter exatamente 11"));
}

// -----------------------------------------------------------------------------------------------
// Names of the file.

TEST_F(WriterTest, FileKeepsItsTemporaryNameUntilFinishedWith9999) {
  // Checked before opening, so the name seen later can only come from this test.
  ASSERT_EQ(fs::exists(file(kFinalName)), false);
  openFile();
  EXPECT_TRUE(fs::exists(file(kTemporaryName)));
  EXPECT_FALSE(fs::exists(file(kFinalName)));

  // No 9999 was written, so the file is closed under its temporary name instead of being renamed.
  EXPECT_EQ(Finaliza_SPED(), -1);  // no 9999
  EXPECT_TRUE(fs::exists(file(kTemporaryName)));
  EXPECT_FALSE(fs::exists(file(kFinalName)));
  // The two lines openFile wrote are kept.
  EXPECT_EQ(splitLines(partial()).size(), 2u);
  EXPECT_TRUE(contains(errorLines(),
                       "Finaliza_SPED: o arquivo não foi encerrado com o registro 9999 e ficou com o "
                       "nome temporário EFD_ICMS_IPI.txt.parcial"));

  // The first Finaliza_SPED closed the file even though it answered -1, so a second one finds
  // nothing open.
  EXPECT_EQ(Finaliza_SPED(), -1);  // nothing open any more
  EXPECT_TRUE(contains(errorLines(), "Finaliza_SPED: nenhum arquivo aberto."));
}

TEST_F(WriterTest, FinishedFileReplacesAnEarlierOneOnlyWhenComplete) {
  // An earlier file already under the final name.
  std::ofstream(file(kFinalName), std::ios::binary) << "anterior";
  openFile();
  // This file has no 9999, so the earlier file must survive untouched.
  Finaliza_SPED();
  EXPECT_EQ(finished(), "anterior");

  openWholeFile();
  // A complete file, with 9999, does replace the earlier one.
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  EXPECT_TRUE(finished().starts_with("|0000|019|"));
  EXPECT_FALSE(fs::exists(file(kTemporaryName)));
}

#if !defined(_WIN32)
// A program that ends without Finaliza_SPED leaves the file under its temporary name, with what it
// had written, and the error file says why.
TEST_F(WriterTest, ProgramEndingWithAFileOpenLeavesItIncomplete) {
  // A child process lets the library's end-of-program handling run without ending the test
  // process.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const bool written = start() == 0 && call("Registro0000") == 0 && call("Registro0001") == 0;
    // std::exit runs the handlers of a normal program end, which a direct _exit would skip.
    std::exit(written ? 0 : 1);  // runs the library's own end, as a program's end does
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Status 0 means the start and both records succeeded, so the two lines checked next are 0000
  // and 0001.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(splitLines(partial()).size(), 2u);
  EXPECT_FALSE(fs::exists(file(kFinalName)));
  EXPECT_TRUE(contains(errorLines(),
                       "O programa terminou sem Finaliza_SPED: o arquivo ficou com o nome temporário "
                       "EFD_ICMS_IPI.txt.parcial."));
}
#endif

#if defined(__linux__)
// A disk that takes no more bytes: the failure is told once, every later call answers -1, and the
// file does not get its final name.
TEST_F(WriterTest, AFailedWriteIsToldAndTheFileKeepsItsTemporaryName) {
  // Writes to /dev/full fail with ENOSPC; without it the test has nothing to provoke.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // A symlink under the temporary name sends the library's file to /dev/full when it opens that
  // path.
  fs::create_symlink("/dev/full", file(kTemporaryName));
  ASSERT_EQ(start(), 0);
  // Its answer is not checked, because the failure may surface at this call or at the next one.
  call("Registro0000");  // its line goes to the disk now, or while the next call runs
  for (const char* f : {"Registro0001", "Registro0990", "Registro9001", "Registro9900", "Registro9990", "Registro9999"})
    EXPECT_EQ(call(f), -1) << f;
  EXPECT_EQ(Finaliza_SPED(), -1);
  EXPECT_FALSE(fs::exists(file(kFinalName)));
  const std::vector<std::string> reasons = errorLines();
  // Seven failing calls and the finish produce exactly one copy of the disk-full message.
  EXPECT_EQ(std::count_if(reasons.begin(), reasons.end(),
                          [](const std::string& r) {
                            return r ==
                                   "Erro de gravação no arquivo EFD_ICMS_IPI.txt.parcial: disco cheio (ENOSPC, "
                                   "código 28).";
                          }),
            1)
      << errors();
  // The finish repeats the cause in its own message and leaves the temporary name.
  EXPECT_TRUE(contains(reasons,
                       "Finaliza_SPED: houve erro de gravação no arquivo, disco cheio (ENOSPC, código 28); ele "
                       "ficou com o nome temporário EFD_ICMS_IPI.txt.parcial."))
      << errors();
}
#endif

TEST_F(WriterTest, StartingAgainClosesTheOpenFileAsIncompleteAndSaysSo) {
  openFile();
  // Leaves an open file with three lines and no 9999.
  ASSERT_EQ(call("Registro0005"), 0);
  ASSERT_EQ(start(), 0);
  // The new file has the same temporary path, so it truncates the abandoned one.
  EXPECT_EQ(partial(), "");  // the new file replaces the abandoned one
  const std::vector<std::string> reasons = errorLines();
  // The restart's closing message is the only reason written.
  ASSERT_EQ(reasons.size(), 1u) << errors();
  EXPECT_NE(reasons[0].find("Inicia_SPED: o arquivo em gravação foi fechado incompleto (sem o registro 9999)"),
            std::string::npos);

  // The abandoned file's state is gone: the new one starts again with 0000.
  EXPECT_EQ(call("Registro0001"), -1);
  EXPECT_EQ(call("Registro0000"), 0);
}

TEST_F(WriterTest, StartingAgainInAnotherFolderLeavesTheIncompleteFileWhereItWas) {
  openFile();
  // A second output folder under the same temporary directory.
  const fs::path other = dir_.path() / "outra";
  fs::create_directories(other);
  ASSERT_EQ(Inicia_SPED(text(other.string()), text(in_.string())), 0);
  // The abandoned file in the first folder keeps its two lines.
  EXPECT_EQ(splitLines(partial()).size(), 2u);
  // The closing reason lands in the first folder's error file.
  EXPECT_TRUE(contains(errorLines(), "fechado incompleto"));
  EXPECT_TRUE(fs::exists(other / kTemporaryName));
  // The new folder gets no error file, because its own start produced no reason.
  EXPECT_FALSE(fs::exists(other / kErrorName));
}

TEST_F(WriterTest, StartFailsWithoutUsableFolders) {
  // With no output folder there is nowhere to write a reason.
  EXPECT_EQ(Inicia_SPED(nullptr, nullptr), -1);
  EXPECT_EQ(Inicia_SPED(nullptr, text(in_.string())), -1);
  // A folder that does not exist is refused, and no temporary file is created anywhere.
  EXPECT_EQ(Inicia_SPED(text((dir_.path() / "nao-existe").string()), text(in_.string())), -1);
  EXPECT_FALSE(fs::exists(file(kTemporaryName)));

  // With a usable output folder the reason is written there.
  EXPECT_EQ(Inicia_SPED(text(out_.string()), nullptr), -1);
  EXPECT_TRUE(contains(errorLines(), "Inicia_SPED: "));
  // Removing one reference file from the input folder is enough to make the start fail.
  fs::remove(in_ / "PAIS.res");
  EXPECT_EQ(start(), -1);
  EXPECT_FALSE(fs::exists(file(kTemporaryName)));

  // Records have no file to go to, and say so.
  EXPECT_EQ(call("Registro0000"), -1);
  EXPECT_TRUE(contains(errorLines(), "Registro 0000: nenhum arquivo aberto; chame Inicia_SPED antes."));
}

// The folders arrive as Windows-1252 bytes, as the console passes the text of its boxes.
TEST_F(WriterTest, FoldersAreNamedInWindows1252) {
  // Names with characters outside ASCII, so a wrong conversion would name other folders.
  const fs::path out = dir_.path() / u8"saída ç", in = dir_.path() / u8"referências";
  fs::create_directories(out);
  fs::create_directories(in);
  copyReferenceFiles(in);
  // The UTF-8 bytes are copied into a std::string so they can be converted to Windows-1252 before
  // the call.
  const std::u8string outName = out.u8string(), inName = in.u8string();
  ASSERT_EQ(Inicia_SPED(text(esc::toCp1252(std::string(outName.begin(), outName.end()))),
                        text(esc::toCp1252(std::string(inName.begin(), inName.end())))),
            0);
  expectWritten({"Registro0000", "Registro0001", "Registro0005"});
  writeToEnd();
  EXPECT_EQ(Finaliza_SPED(), 0);
  // The finished file is found in the folder as named in UTF-8, so the library decoded the
  // Windows-1252 bytes back to the right path.
  EXPECT_TRUE(fs::exists(out / kFinalName));
}

TEST_F(WriterTest, NothingOfOneFileLeaksIntoTheNext) {
  // First file: layout 018, left with block C open.
  openFile("018");
  // Declares participant, units and item in the first file, left in block C.
  declareCodes();
  expectWritten({"Registro0990", "RegistroC001"});
  // -1 because block C is open and no 9999 was written.
  ASSERT_EQ(Finaliza_SPED(), -1);

  // Second file: counts restart, the block order is free again, the codes declared before are
  // gone (declared again, they repeat nothing), and COD_VER 019 gives D700 its DED.
  openWholeFile("019");
  // The same codes declared again must not be taken as repeats of the first file's.
  declareCodes();
  expectWritten({"Registro0990"});
  EXPECT_EQ(call("RegistroB001", {"1"}), 0);
  expectWritten({"RegistroB990", "RegistroC001", "RegistroC100", "RegistroC170", "RegistroC190", "RegistroC990",
                 "RegistroD001", "RegistroD700", "RegistroD990"});
  writeToEnd("RegistroE001", true, "18,00");
  ASSERT_EQ(Finaliza_SPED(), 0) << errors();
  const std::vector<std::string> lines = splitLines(finished());
  // The second file's block 0 counts only its own 7 lines.
  EXPECT_EQ(lines[6], "|0990|7|");
  EXPECT_EQ(lines[13], "|C990|5|");
  // 32 fields: the record code and the 31 of the 019 form, which includes DED.
  EXPECT_EQ(splitFields(lines[15]).size(), 32u);  // D700 and its 31 fields
  // 9999 equals the second file's own line count, so nothing of the first file was counted.
  EXPECT_EQ(lines.back(), "|9999|" + std::to_string(lines.size()) + "|");
}

TEST_F(WriterTest, AFilePeriodOfAnEarlyYearIsTheOneValuesAreJudgedIn) {
  // 0999 is a year of the calendar for the field check and for the period alike: the values are
  // judged in January 0999, when no layout version and no origin 8 of the goods (from 2013) existed.
  ASSERT_EQ(start(), 0);
  Args h = header("019");
  h[2] = "01010999";
  h[3] = "31010999";
  // 019 did not exist in 0999, so COD_VER is refused in that period.
  EXPECT_EQ(call("Registro0000", h), -1);
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Registro 0000, linha 1, campo 02 COD_VER, valor \"019\": valor "
                                                   "recusado pela validação vCod_Leiaute."});
  // Called directly, the validator answers 1 for accepted and 0 for refused, and still judges in
  // January 0999 even though the 0000 call answered -1.
  EXPECT_EQ(vCST_ICMS(text("800")), 0);
  EXPECT_EQ(vCST_ICMS(text("000")), 1);
}

// The codes of the dated tables, in a record, are judged in the period of the file's 0000: the
// shipped NCM and CFOP tables and the CST_ICMS list.
TEST_F(WriterTest, DatedCodesOfARecordAreJudgedInTheFilesPeriod) {
  struct Case {
    // The file's COD_VER, which also sets the file's month through header().
    const char* version;  // the file's month: 006 07/2012, 011 01/2017, 012 01/2018, 014 01/2020,
                          // 015 01/2021, 018 01/2024, 019 01/2025
    const char* function;
    // The field number, counted with REG as field 01.
    std::size_t position;
    const char* value;
    const char* validator;  // that refuses it; nullptr: accepted
  };
  const Case cases[] = {
      {"006", "Registro0200", 8, "38249031", nullptr},  // NCM of the 2012 edition only
      {"011", "Registro0200", 8, "38249031", "vCOD_NCM"},
      {"014", "Registro0200", 8, "02071210", "vCOD_NCM"},  // NCM from 01/04/2023
      {"019", "Registro0200", 8, "02071210", nullptr},
      {"014", "RegistroC190", 2, "061", "vCST_ICMS"},  // single-phase fuel ICMS, from 2023
      {"018", "RegistroC190", 2, "061", nullptr},
      {"006", "RegistroC190", 2, "102", nullptr},       // a CSOSN, before CST 102 existed
      {"006", "RegistroC190", 2, "810", "vCST_ICMS"},   // origin 8, from August 2013
      {"012", "RegistroC190", 3, "5453", "vCOD_CFOP"},  // CFOP from 01/12/2019
      {"015", "RegistroC190", 3, "5453", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.value + " in COD_VER " + c.version);
    openWholeFile(c.version);
    if (std::string_view(c.function) == "Registro0200") {
      // An item needs its unit declared in 0190 first.
      ASSERT_EQ(call("Registro0190"), 0) << errors();
    } else {
      // A document of the file's month from a declared participant.
      declareCodes();
      for (const char* f : {"Registro0990", "RegistroC001"}) ASSERT_EQ(call(f), 0) << f << "\n" << errors();
      // inPeriodOf moves the sample's dates into the file's month, so the document is judged in
      // the same period as the code.
      ASSERT_EQ(call("RegistroC100", inPeriodOf(valid("RegistroC100"), header(c.version))), 0) << errors();
    }
    // Refusal is expected exactly when the case names a validator.
    EXPECT_EQ(callWith(c.function, c.position, c.value), c.validator ? -1 : 0) << errors();
    if (c.validator) {
      // The message must name the refused value and the validator that refused it.
      EXPECT_TRUE(contains(
          errorLines(), std::string("valor \"") + c.value + "\": valor recusado pela validação " + c.validator + "."))
          << errors();
    }
    // Its answer is ignored: the file is left unfinished, and the next case opens a new one.
    Finaliza_SPED();
  }
}

// ESC_EXPECTED_VERSION is the version the build expects the library to report.
TEST_F(WriterTest, InfoVersaoGivesOurVersion) { EXPECT_EQ(Info_Versao(), ESC_EXPECTED_VERSION); }

// -----------------------------------------------------------------------------------------------
// The form each layout version asks for.

struct FormCase {
  // Printed as the case's name and turned into the test's name below.
  const char* what;
  const char* version;
  // Each entry may be "Function|value", which replaces the sample's field 02.
  std::vector<std::string> before;  // records written first, with their valid values
  const char* function;
  std::vector<std::pair<std::size_t, std::string>> changes;  // position -> value
  // The expected answer of the call under test.
  std::int32_t result;
  // The number of fields of the written line, the record code excluded.
  std::size_t fields;            // after REG, in the written line
  // A substring that must appear among the reasons of the calls.
  const char* reason;            // nullptr: none
  // E.g. "01012010-31012010" makes the file cover January 2010.
  const char* period = nullptr;  // "ddmmaaaa-ddmmaaaa": the file's, instead of the version's first month
};

// GoogleTest prints a case with this function, so failures show the case's text instead of raw
// bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

class VersionForms : public LibraryTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(VersionForms, WriteTheFormOfTheFilesLayout) {
  const FormCase& c = GetParam();
  ASSERT_EQ(start(), 0);
  Args h = header(c.version);
  if (c.period) {
    // Characters 0 to 7 are the start date; the dash is at 8, so the end date is 9 to 16.
    h[2] = std::string(c.period).substr(0, 8);
    h[3] = std::string(c.period).substr(9, 8);
  }
  // Its answer is not checked, since some cases give an unknown COD_VER; its reasons are still
  // matched below.
  call("Registro0000", h);
  ASSERT_EQ(call("Registro0001"), 0);
  ASSERT_EQ(call("Registro0005"), 0);
  for (const std::string& f : c.before) {
    // "Registro0190|CX": the sample with another code in field 02.
    const std::size_t bar = f.find('|');
    Args before = inPeriodOf(valid(f.substr(0, bar)), h);
    // at(0) is field 02.
    if (bar != std::string::npos) before.at(0) = f.substr(bar + 1);
    ASSERT_EQ(call(f.substr(0, bar), before), 0) << f << "\n" << errors();
  }
  Args args = inPeriodOf(valid(c.function), h);
  // at() keeps a wrong field number from writing outside the arguments.
  for (const auto& [position, value] : c.changes) args.at(position - 2) = value;
  EXPECT_EQ(call(c.function, args), c.result) << errors();
  // The reasons of the calls; the file, left unfinished, has others at its end.
  const std::vector<std::string> reasons = errorLines();
  // Closes the unfinished file and returns its lines.
  const std::vector<std::string> lines = closeAndReadPartial();
  // In every case the last line is the record under test, so a refusal here still writes the line.
  const std::vector<std::string> fields = splitFields(lines.back());
  EXPECT_EQ(fields[0], std::string(c.function).substr(8, 4));
  // The - 1 removes the record code from the count.
  EXPECT_EQ(fields.size() - 1, c.fields) << lines.back();
  if (c.reason) {
    EXPECT_TRUE(contains(reasons, c.reason)) << errors();
  } else {
    // A successful call must leave no reason at all.
    EXPECT_TRUE(reasons.empty()) << errors();
  }
}

// Prefixes of records written before the record under test, each with its sample values.
const std::vector<std::string> kToD = {"Registro0990", "RegistroD001"};
const std::vector<std::string> kToE116 = {"Registro0990", "RegistroE001", "RegistroE100", "RegistroE110"};
const std::vector<std::string> kToC177 = {"Registro0150", "Registro0190", "Registro0200", "Registro0990",
                                          "RegistroC001", "RegistroC100", "RegistroC170"};
const std::vector<std::string> kToH = {"Registro0990", "RegistroH001"};
// Declares the units UN and CX before the item.
const std::vector<std::string> kTo0220 = {"Registro0190", "Registro0190|CX", "Registro0200"};
const std::vector<std::string> kTo1 = {"Registro0990", "Registro1001"};
const std::vector<std::string> kToB = {"Registro0990", "RegistroB001"};

INSTANTIATE_TEST_SUITE_P(
    Writer, VersionForms,
    ::testing::Values(
        FormCase{"D700 gains an empty DED in 019", "019", kToD, "RegistroD700", {}, 0, 31, nullptr},
        FormCase{"D700 without DED before 019", "018", kToD, "RegistroD700", {}, 0, 30, nullptr},
        FormCase{"unknown COD_VER: forms of 019",
                 "999",
                 kToD,
                 "RegistroD700",
                 {},
                 0,
                 31,
                 "campo 02 COD_VER, valor \"999\": versão de leiaute desconhecida (de 002 a 020); o arquivo será "
                 "julgado pelo leiaute 019, o do seu período."},
        FormCase{"unknown COD_VER in 2010: forms of 003",
                 "001",
                 kToE116,
                 "RegistroE116",
                 {},
                 -1,
                 8,
                 "campo 02 COD_VER, valor \"001\": versão de leiaute desconhecida (de 002 a 020); o arquivo será "
                 "julgado pelo leiaute 003, o do seu período.",
                 "01012010-31012010"},
        FormCase{"unknown COD_VER before 2009: forms of 002",
                 "0",
                 kToE116,
                 "RegistroE116_ANTES_JAN2011",
                 {},
                 0,
                 8,
                 "campo 02 COD_VER, valor \"0\": versão de leiaute desconhecida (de 002 a 020); o arquivo será "
                 "julgado pelo leiaute 002, o mais próximo do seu período.",
                 "01112008-30112008"},
        FormCase{"1010 without the GIAF indicators until 2018",
                 "012",
                 kTo1,
                 "Registro1010",
                 {{11, ""}, {12, ""}, {13, ""}, {14, ""}},
                 0,
                 9,
                 nullptr},
        FormCase{"1010 with the GIAF indicators from 2019",
                 "013",
                 kTo1,
                 "Registro1010",
                 {{11, ""}, {14, ""}},
                 -1,
                 12,
                 "campo 11 IND_GIAF1, valor \"\": campo obrigatório não preenchido."},
        FormCase{"0100 without EMAIL in 2012", "006", {}, "Registro0100", {{13, ""}}, 0, 13, nullptr},
        FormCase{"0100 without EMAIL from 2013",
                 "007",
                 {},
                 "Registro0100",
                 {{13, ""}},
                 -1,
                 13,
                 "campo 13 EMAIL, valor \"\": campo obrigatório não preenchido."},
        FormCase{"B030 of model 3A", "019", kToB, "RegistroB030", {}, 0, 11, nullptr},
        FormCase{"B030 of another model",
                 "019",
                 kToB,
                 "RegistroB030",
                 {{2, "55"}},
                 -1,
                 11,
                 "campo 02 COD_MOD, valor \"55\": o único valor válido é \"3A\"."},
        FormCase{"E116 before 2011 in its own years", "003", kToE116, "RegistroE116_ANTES_JAN2011", {}, 0, 8, nullptr},
        FormCase{"E116 before 2011 in a 2025 file lacks MES_REF",
                 "019",
                 kToE116,
                 "RegistroE116_ANTES_JAN2011",
                 {},
                 -1,
                 9,
                 "campo 10 MES_REF, valor \"\": campo obrigatório no leiaute 019, que a função "
                 "RegistroE116_ANTES_JAN2011 não tem."},
        FormCase{"E116 in 2010 has no MES_REF",
                 "003",
                 kToE116,
                 "RegistroE116",
                 {},
                 -1,
                 8,
                 "campo 10 MES_REF, valor \"012025\": este campo não existe no leiaute 003; o valor não foi gravado."},
        FormCase{"0220 without bar code in 2021", "015", kTo0220, "Registro0220", {}, 0, 2, nullptr},
        FormCase{"0220 bar code in 2021 is refused",
                 "015",
                 kTo0220,
                 "Registro0220",
                 {{4, "7891234567895"}},
                 -1,
                 2,
                 "campo 04 COD_BARRA, valor \"7891234567895\": este campo não existe no leiaute 015"},
        FormCase{"0220 of 2021 in 2022", "016", kTo0220, "Registro0220_2021", {}, 0, 3, nullptr},
        FormCase{"C177 with IPI seals until 2018", "012", kToC177, "RegistroC177", {}, 0, 2, nullptr},
        FormCase{"C177 with IPI seals from 2019",
                 "013",
                 kToC177,
                 "RegistroC177",
                 {},
                 -1,
                 2,
                 "a forma do registro C177 desta função (COD_SELO_IPI, QT_SELO_IPI) não vale no leiaute 013; vale do "
                 "leiaute 002 ao 012."},
        FormCase{"H005 before July 2012", "005", kToH, "RegistroH005_ANTES_JUL2012", {}, 0, 2, nullptr},
        FormCase{"H005 from July 2012",
                 "006",
                 kToH,
                 "RegistroH005_ANTES_JUL2012",
                 {},
                 -1,
                 3,
                 "campo 04 MOT_INV, valor \"\": campo obrigatório no leiaute 006"},
        FormCase{"C100 before April 2012 has the form of C100",
                 "019",
                 {"Registro0150", "Registro0990", "RegistroC001"},
                 "RegistroC100_ANTES_ABR2012",
                 {},
                 0,
                 28,
                 nullptr}),
    [](const auto& info) {
      // GoogleTest names must be identifiers, so every character that is not a letter or digit
      // becomes '_', e.g. "D700 gains an empty DED in 019" becomes
      // "D700_gains_an_empty_DED_in_019".
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace libtest
