// The reference files: their form, what loading them does to the table validators, the rules used
// without them, and the files we ship.
#include "reference_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "identifiers.h"
#include "validators.h"

namespace escrivania {
namespace {

namespace fs = std::filesystem;

// The folder of the shipped reference files, given by the build as ESC_SHIPPED_TABLES; every test
// that counts shipped codes or copies the shipped files reads from here.
const fs::path kShipped = ESC_SHIPPED_TABLES;

// Reads in binary mode, so a BOM and CRLF line ends reach the caller unchanged; if the file cannot
// be opened, nothing is inserted and the result is an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates and writes in binary mode, so the given text replaces the whole file and "\n" is
// written as is, with no CRLF translation.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The codes of a shipped file, usable ones only.
std::vector<std::string> codesOf(const char* file) {
  // Skips blank lines and '#' lines, including the "#FIM|" end line, and treats the first
  // remaining line as the header. It drops rows that carry an "|S|" field, the CFOP group titles,
  // and keeps the text before the first '|'. For example, "5101|||N|Venda" yields "5101".
  std::vector<std::string> codes;
  std::istringstream in(readFile(kShipped / file));
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      header = true;
      continue;
    }
    if (line.find("|S|") != std::string::npos) continue;
    codes.push_back(line.substr(0, line.find('|')));
  }
  return codes;
}

class TempFolder {
 public:
  TempFolder() {
    // Shared by every TempFolder, so two folders made on the same clock tick still get different
    // names; it is atomic so that concurrent constructions never share a value.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("escrivania-validators-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
             "-" + std::to_string(counter++));
    // Throws on failure, so a test never runs against a folder that does not exist.
    fs::create_directories(path_);
  }
  // Uses the error_code overload so that a failed removal cannot throw from the destructor.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // A folder with the four shipped files.
  TempFolder& withShippedFiles() {
    // copy_file throws if the target already exists, so call this once on a fresh folder, before
    // any writeFile replaces one of the four files.
    for (const char* f : {"CFOP.res", "NCM.res", "MUNICIPIO.res", "PAIS.res"}) fs::copy_file(kShipped / f, path_ / f);
    return *this;
  }
  // The folder as UTF-8 bytes in a plain std::string, the form loadReferenceTables takes.
  std::string bytes() const {
    const std::u8string u8 = path_.u8string();
    return std::string(u8.begin(), u8.end());
  }

 private:
  fs::path path_;
};

class ReferenceTables : public ::testing::Test {
 protected:
  // Starts each test with nothing loaded and an empty library folder, so tables or failures from
  // an earlier test cannot leak into it.
  void SetUp() override { resetReferenceStateForTesting({}); }
  void TearDown() override {
    // The file period is global state as well. It is cleared here so a period set by a test does
    // not judge the next test's codes.
    clearFilePeriod();
    resetReferenceStateForTesting({});
  }
};

TEST_F(ReferenceTables, ShippedFilesAreCompleteAndWellFormed) {
  std::string reason;
  // Reads the four files straight from kShipped. On failure, reason holds the cause.
  const auto tables = readReferenceTables(kShipped, reason);
  ASSERT_TRUE(tables) << reason;
  // These counts are rows, not distinct codes: a code that left and came back has one row for each
  // validity.
  EXPECT_EQ(tables->municipio.size(), 5571u);
  EXPECT_EQ(tables->cfop.size(), 695u);
  // 695 CFOP rows against 619 usable codes means 76 rows are group titles carrying "|S|".
  EXPECT_EQ(codesOf("CFOP.res").size(), 619u);
  EXPECT_EQ(tables->pais.size(), 264u);
  EXPECT_EQ(tables->ncm.size(), 11420u);  // 11,418 codes, two of which left and came back
}

// The NCM history keeps its dates from the data to the look-up: the codes in force on each day
// counted in the data, edition by edition. A date lost on the way (a start or an end written
// empty, or a row of a code that came back dropped) changes some count.
TEST_F(ReferenceTables, ShippedNcmCountsTheCodesInForceOnEachDay) {
  std::string reason;
  const auto tables = readReferenceTables(kShipped, reason);
  ASSERT_TRUE(tables) << reason;
  // The set removes duplicates, so the 11,420 NCM rows collapse to 11,418 codes. stoul drops
  // leading zeros, so "01012100" becomes 1012100, the numeric key the table uses.
  std::set<std::uint32_t> codes;
  for (const std::string& c : codesOf("NCM.res")) codes.insert(static_cast<std::uint32_t>(std::stoul(c)));
  EXPECT_EQ(codes.size(), 11418u);
  // Days are YYYYMMDD numbers paired with the number of distinct codes expected in force on that
  // day.
  const std::pair<std::uint32_t, std::size_t> inForce[] = {
      {20120701, 10035},                                        // 2012 edition, lists of 2015
      {20160901, 10072},                                        // 2012 edition, lists of 2016
      {20180701, 10269},                                        // 2017 edition
      {20211201, 10277}, {20220701, 10438},                     // 2022 edition
      {20230701, 10457}, {20240901, 10500}, {20260705, 10515},  // the last table
  };
  for (const auto& [day, expected] : inForce) {
    const std::size_t n = static_cast<std::size_t>(std::count_if(codes.begin(), codes.end(), [&](std::uint32_t c) {
      // A one-day period {day, day}, so a code counts only if one of its rows covers that exact
      // day.
      return tables->ncm.contains(c, {day, day});
    }));
    EXPECT_EQ(n, expected) << day;
  }
}

// Checks the rule used without tables against every shipped municipality code. Real codes that
// break the check digit must still pass as exceptions.
TEST_F(ReferenceTables, EveryShippedMunicipalityKeepsTheCheckDigitOrIsAKnownException) {
  // The rule used without tables accepts every real code.
  for (const std::string& code : codesOf("MUNICIPIO.res")) EXPECT_TRUE(isMunicipioByRule(code)) << code;
}

TEST_F(ReferenceTables, TableValidatorsLookCodesUp) {
  TempFolder folder;
  folder.withShippedFiles();
  std::string reason;
  // Once this succeeds, the validators look codes up in these tables instead of applying only
  // their rules.
  ASSERT_TRUE(loadReferenceTables(folder.bytes(), reason)) << reason;

  struct Case {
    const char* validator;
    const char* value;
    bool valid;
  };
  // The cases show the accepted forms. Municipality codes must have exactly 7 digits. CFOP accepts
  // 4 digits, or a dot after the first digit only. NCM needs exactly 8 digits with no dots. PAIS
  // takes 5 digits, or 4 digits such as "1058" for 01058, but not 3. "5399" is refused here even
  // though the rule alone accepts it.
  const Case cases[] = {
      {"vCod_Municipio", "2927408", true},   {"vCod_Municipio", "5300108", true},  {"vCod_Municipio", "2201919", true},
      {"vCod_Municipio", "5101837", true},   {"vCod_Municipio", "9999999", false}, {"vCod_Municipio", "2927409", false},
      {"vCod_Municipio", "11002050", false}, {"vCod_Municipio", "292740", false},  {"vCOD_CFOP", "5.301", true},
      {"vCOD_CFOP", "5301", true},           {"vCOD_CFOP", "1102", true},          {"vCOD_CFOP", "7949", true},
      {"vCOD_CFOP", "1100", false},          {"vCOD_CFOP", "1.100", false},        {"vCOD_CFOP", "5000", false},
      {"vCOD_CFOP", "6450", false},          {"vCOD_CFOP", "5302", true},          {"vCOD_CFOP", "5399", false},
      {"vCOD_CFOP", "53.01", false},         {"vCOD_CFOP", "5.3010", false},       {"vCOD_CFOP", "5,301", false},
      {"vCOD_CFOP", "4301", false},          {"vCOD_NCM", "01012100", true},       {"vCOD_NCM", "84713012", true},
      {"vCOD_NCM", "01011100", false},       {"vCOD_NCM", "010111000", false},     {"vCOD_NCM", "0101.21.00", false},
      {"vCOD_NCM", "0101210", false},        {"vCOD_PAIS", "01058", true},         {"vCOD_PAIS", "1058", true},
      {"vCOD_PAIS", "00132", true},          {"vCOD_PAIS", "132", false},          {"vCOD_PAIS", "01", false},
      {"vCOD_PAIS", "99999", false},         {"vCOD_PAIS", "010580", false},
  };
  // The validators return nonzero for a valid value, hence the comparison with 0.
  for (const Case& c : cases)
    EXPECT_EQ(validateValues(c.validator, c.value) != 0, c.valid) << c.validator << " " << c.value;
}

// With a file period set (DDMMYYYY start and end), a code is valid only if one of its rows is in
// force in that period.
TEST_F(ReferenceTables, ValidityDatesOfTheTablesFollowTheFilesPeriod) {
  TempFolder folder;
  folder.withShippedFiles();
  std::string reason;
  ASSERT_TRUE(loadReferenceTables(folder.bytes(), reason)) << reason;
  struct Case {
    const char* validator;
    const char* value;
    const char* start;
    const char* end;
    bool valid;
  };
  const Case cases[] = {
      {"vCOD_NCM", "32071010", "01092024", "30092024", true},  // ended 30/09/2024
      {"vCOD_NCM", "32071010", "01102024", "31102024", false},
      {"vCOD_NCM", "02071210", "01032023", "31032023", false},  // began 01/04/2023
      {"vCOD_NCM", "02071210", "01042023", "30042023", true},
      {"vCOD_NCM", "01012100", "01012015", "31012015", true},  // of the NCM edition before 2022 too
      {"vCOD_NCM", "01012100", "01012009", "31012009", true},  // no start known: since always
      // Gone with the 2017 edition (subheading 3824.90 deleted).
      {"vCOD_NCM", "38249031", "01012012", "31012012", true},
      {"vCOD_NCM", "38249031", "01012017", "31012017", false},
      // Of the 2012 and 2017 editions, gone on 01/04/2022.
      {"vCOD_NCM", "44201000", "01012012", "31012012", true},
      {"vCOD_NCM", "94019090", "01042020", "30042020", true},
      {"vCOD_NCM", "85176231", "01012024", "31012024", false},
      {"vCOD_NCM", "85177010", "01022026", "28022026", false},
      // New on 01/02/2026.
      {"vCOD_NCM", "65061090", "01122025", "31122025", false},
      {"vCOD_NCM", "65061090", "01022026", "28022026", true},
      // In the 2012 edition, absent from the 2017 one, back in 2022: two rows.
      {"vCOD_NCM", "29038910", "01012012", "31012012", true},
      {"vCOD_NCM", "29038910", "01012019", "31012019", false},
      {"vCOD_NCM", "29038910", "01042022", "30042022", true},
      // CFOP of Ajuste SINIEF 20/19 (from 01/12/2019) and 27/19 (from 03/02/2020).
      {"vCOD_CFOP", "1453", "01112019", "30112019", false},
      {"vCOD_CFOP", "1453", "01122019", "31122019", true},
      {"vCOD_CFOP", "6.456", "01122019", "31122019", true},
      {"vCOD_CFOP", "1657", "01012020", "31012020", false},
      {"vCOD_CFOP", "1657", "01022020", "29022020", true},
      {"vCOD_CFOP", "5102", "01012009", "31012009", true},
      {"vCOD_PAIS", "00153", "01012015", "31012015", false},  // NF-e code since 2017
      {"vCOD_PAIS", "00153", "01012017", "31012017", true},
  };
  for (const Case& c : cases) {
    // Each case sets its own period before validating, so one case's period never judges another.
    setFilePeriod(c.start, c.end);
    EXPECT_EQ(validateValues(c.validator, c.value) != 0, c.valid) << c.validator << " " << c.value << " " << c.start;
  }
  // With no period, any row of a code makes it valid. Every code in these cases has some row, so
  // all of them must pass below.
  clearFilePeriod();
  for (const Case& c : cases) EXPECT_NE(validateValues(c.validator, c.value), 0) << c.validator << " " << c.value;
}

// Placeholders that real files carry in COD_NCM, and codes that no table has, whatever the period.
TEST_F(ReferenceTables, ShippedTablesRefuseCodesOfNoPeriod) {
  TempFolder folder;
  folder.withShippedFiles();
  std::string reason;
  ASSERT_TRUE(loadReferenceTables(folder.bytes(), reason)) << reason;
  // Each of these must be refused under both dated periods and under the empty period, which
  // stands for no file open.
  const std::pair<const char*, const char*> refused[] = {
      {"vCOD_NCM", "99999999"}, {"vCOD_NCM", "00000000"}, {"vCOD_NCM", "11111111"}, {"vCOD_NCM", "88888889"},
      {"vCOD_NCM", "23456789"}, {"vCOD_CFOP", "1405"},    {"vCOD_CFOP", "2450"},  // a group title, dated as its codes
                                                                                  // are
  };
  for (const auto& [start, end] :
       {std::pair{"01012012", "31012012"}, std::pair{"01022026", "28022026"}, std::pair{"", ""}}) {
    setFilePeriod(start, end);
    for (const auto& [validator, value] : refused)
      EXPECT_EQ(validateValues(validator, value), 0) << validator << " " << value << " " << start;
  }
}

// Dated rows of our own small tables: a code of one edition only, one created later, one that
// left and came back, one with no dates; a CFOP created and one revoked, and a dated title.
TEST_F(ReferenceTables, CodesAreJudgedInTheFilesPeriodByTheirRows) {
  TempFolder folder;
  folder.withShippedFiles();
  // Replaces only NCM.res, keeping the other shipped files. The end mark counts rows, not codes: 5
  // rows here for 4 codes, since 10030000 appears twice.
  writeFile(folder.path() / "NCM.res",
            "CODIGO|INICIO|FIM|DESCRICAO\n"
            "10010000||31122016|Só na edição de 2012\n"
            "10020000|01042022||Criado com a edição de 2022\n"
            "10030000||31032022|Saiu em 2022\n"
            "10030000|01042023||Voltou em 2023\n"
            "10040000|||Sem datas\n"
            "#FIM|5\n");
  // The count of 4 includes the title row 1450, which parses as a row but is never a usable code.
  writeFile(folder.path() / "CFOP.res",
            "CODIGO|INICIO|FIM|TITULO|DESCRICAO\n"
            "1450|01122019||S|Título criado com os códigos\n"
            "1453|01122019||N|Criado em dezembro de 2019\n"
            "5101|||N|Sem datas\n"
            "5405||31122015|N|Revogado no fim de 2015\n"
            "#FIM|4\n");
  std::string reason;
  ASSERT_TRUE(loadReferenceTables(folder.bytes(), reason)) << reason;

  struct Case {
    const char* validator;
    const char* value;
    const char* start;  // empty: no file open
    const char* end;
    bool valid;
  };
  // A period only has to overlap a row, not lie inside it. For example, 10020000 starts on
  // 01/04/2022, and 15/03–14/04/2022 passes because it contains that day. 10050000 and 5102 are
  // absent from these small tables, and the shipped rows they replaced do not count, so both are
  // refused even with no period. The title 1450 is refused even inside its own validity.
  const Case cases[] = {
      {"vCOD_NCM", "10010000", "01072012", "31072012", true},
      {"vCOD_NCM", "10010000", "01122016", "31122016", true},
      {"vCOD_NCM", "10010000", "01012017", "31012017", false},
      {"vCOD_NCM", "10010000", "01012025", "31012025", false},
      {"vCOD_NCM", "10010000", "", "", true},
      {"vCOD_NCM", "10020000", "01012017", "31012017", false},
      {"vCOD_NCM", "10020000", "01032022", "31032022", false},
      {"vCOD_NCM", "10020000", "01042022", "30042022", true},
      {"vCOD_NCM", "10020000", "15032022", "14042022", true},  // a period across its first day
      {"vCOD_NCM", "10020000", "", "", true},
      {"vCOD_NCM", "10030000", "01012012", "31012012", true},
      {"vCOD_NCM", "10030000", "01032022", "31032022", true},
      {"vCOD_NCM", "10030000", "01042022", "30042022", false},
      {"vCOD_NCM", "10030000", "01032023", "31032023", false},
      {"vCOD_NCM", "10030000", "01042023", "30042023", true},
      {"vCOD_NCM", "10030000", "", "", true},
      {"vCOD_NCM", "10040000", "01012009", "31012009", true},
      {"vCOD_NCM", "10040000", "01072026", "31072026", true},
      {"vCOD_NCM", "10050000", "", "", false},
      {"vCOD_CFOP", "1453", "01112019", "30112019", false},
      {"vCOD_CFOP", "1.453", "01122019", "31122019", true},
      {"vCOD_CFOP", "1453", "", "", true},
      {"vCOD_CFOP", "1450", "01122019", "31122019", false},
      {"vCOD_CFOP", "5101", "01012009", "31012009", true},
      {"vCOD_CFOP", "5405", "01122015", "31122015", true},
      {"vCOD_CFOP", "5405", "01012016", "31012016", false},
      {"vCOD_CFOP", "5405", "", "", true},
      {"vCOD_CFOP", "5102", "", "", false},
  };
  for (const Case& c : cases) {
    // The empty strings in the cases clear the period, as the Case comment notes.
    setFilePeriod(c.start, c.end);
    EXPECT_EQ(validateValues(c.validator, c.value) != 0, c.valid)
        << c.validator << " " << c.value << " in " << c.start << "-" << c.end;
  }
}

// Relies on SetUp leaving no folder and nothing loaded.
TEST_F(ReferenceTables, WithoutTablesTheRulesAloneDecide) {
  // No file in the library's folder and nothing loaded.
  EXPECT_NE(validateValues("vCod_Municipio", "2927408"), 0);
  // Breaks the check digit but is accepted, so the rule carries exceptions for real codes.
  EXPECT_NE(validateValues("vCod_Municipio", "3152131"), 0);  // breaks the check digit, but real
  EXPECT_EQ(validateValues("vCod_Municipio", "2927409"), 0);
  EXPECT_NE(validateValues("vCOD_CFOP", "5.301"), 0);
  EXPECT_EQ(validateValues("vCOD_CFOP", "1100"), 0);
  EXPECT_EQ(validateValues("vCOD_CFOP", "1150"), 0);
  EXPECT_EQ(validateValues("vCOD_CFOP", "4101"), 0);
  // Accepted because a rule can only check the form of a code, not whether it exists.
  EXPECT_NE(validateValues("vCOD_CFOP", "5399"), 0) << "a rule cannot know which codes exist";
  EXPECT_NE(validateValues("vCOD_NCM", "01011100"), 0);
  EXPECT_EQ(validateValues("vCOD_NCM", "77011100"), 0);
  EXPECT_EQ(validateValues("vCOD_NCM", "98011100"), 0);
  EXPECT_NE(validateValues("vCOD_PAIS", "1058"), 0);
  EXPECT_EQ(validateValues("vCOD_PAIS", "00000"), 0);
}

TEST_F(ReferenceTables, BeforeAnyLoadTheTablesOfTheLibrarysFolderAreUsed) {
  TempFolder folder;
  folder.withShippedFiles();
  // A municipality code that keeps the check digit but is in no table.
  std::set<std::string> real;
  for (const std::string& c : codesOf("MUNICIPIO.res")) real.insert(c);
  std::string fake;
  // Searches a bounded range for the first code that passes the rule but is missing from the
  // shipped table. The assert below stops the test if none is found.
  for (int n = 1100000; n < 1101000 && fake.empty(); ++n) {
    const std::string s = std::to_string(n);
    if (isMunicipioByRule(s) && !real.contains(s)) fake = s;
  }
  ASSERT_FALSE(fake.empty());

  // Names the folder of the library's tables while nothing is loaded. The first validation then
  // uses that folder's tables, so the fake code is refused even though its check digit is right.
  resetReferenceStateForTesting(folder.path());
  EXPECT_EQ(validateValues("vCod_Municipio", fake), 0) << "looked up in the folder's table";
  EXPECT_NE(validateValues("vCod_Municipio", "2927408"), 0);

  TempFolder broken;
  broken.withShippedFiles();
  // Without PAIS.res the folder is incomplete, so none of its tables is used, not even the intact
  // MUNICIPIO.res. The rule alone decides and accepts the fake code.
  fs::remove(broken.path() / "PAIS.res");
  resetReferenceStateForTesting(broken.path());
  EXPECT_NE(validateValues("vCod_Municipio", fake), 0) << "an incomplete folder is not used: the rule decides";
}

TEST_F(ReferenceTables, MissingOrMalformedFilesAreRefusedWithTheReasonAndTheOldTablesStay) {
  TempFolder good;
  good.withShippedFiles();
  std::string reason;
  ASSERT_TRUE(loadReferenceTables(good.bytes(), reason)) << reason;

  TempFolder missing;
  missing.withShippedFiles();
  fs::remove(missing.path() / "NCM.res");
  // The failed load fills reason with the missing file's name and "não encontrado", and must not
  // replace the tables loaded from the good folder.
  EXPECT_FALSE(loadReferenceTables(missing.bytes(), reason));
  EXPECT_NE(reason.find("NCM.res"), std::string::npos) << reason;
  EXPECT_NE(reason.find("não encontrado"), std::string::npos) << reason;

  TempFolder malformed;
  malformed.withShippedFiles();
  writeFile(malformed.path() / "CFOP.res", "CODIGO|INICIO|FIM|TITULO|DESCRICAO\n5301|||N|Ok\n53O2|||N|Letra\n");
  EXPECT_FALSE(loadReferenceTables(malformed.bytes(), reason));
  EXPECT_NE(reason.find("CFOP.res"), std::string::npos) << reason;
  EXPECT_NE(reason.find("linha 3"), std::string::npos) << reason;

  // An empty folder name is refused with a reason, not treated as the current directory.
  EXPECT_FALSE(loadReferenceTables("", reason));
  EXPECT_FALSE(reason.empty());

  // The tables of the good folder are still in use.
  EXPECT_EQ(validateValues("vCOD_CFOP", "1100"), 0);
  // The rule alone accepts 01011100 (see the rules-only test), so its refusal proves the good
  // folder's tables are still in use. 1100 is refused by the rule too, so that check alone would
  // not prove it.
  EXPECT_EQ(validateValues("vCOD_NCM", "01011100"), 0);
}

TEST_F(ReferenceTables, AFolderNamedInWindows1252IsFound) {
  TempFolder parent;
  // The folder is created under its UTF-8 name.
  const fs::path folder = parent.path() / fs::path(u8"Configuração");
  fs::create_directories(folder);
  for (const char* f : {"CFOP.res", "NCM.res", "MUNICIPIO.res", "PAIS.res"}) fs::copy_file(kShipped / f, folder / f);
  std::string reason;
  const std::u8string u8 = parent.path().u8string();
  // The same name with ç and ã written as single Windows-1252 bytes. The load must reach the
  // folder created above.
  const std::string cp1252 = std::string(u8.begin(), u8.end()) + "/Configura\xE7\xE3o";
  EXPECT_TRUE(loadReferenceTables(cp1252, reason)) << reason;
}

// Each case is parsed on its own, and reason must contain the given part. Ends are inclusive: a
// row ending on 31122020 and another starting on 31122020 are both in force that day, hence
// "vigência sobreposta". The end mark must be last, even after a comment, and must give the row
// count as a number.
struct MalformedCase {
  TableKind kind;
  const char* text;
  const char* reason;  // a part of the reason given
};

// clang-format off
const MalformedCase kMalformed[] = {
    {TableKind::Municipio, "", "cabeçalho"},
    {TableKind::Municipio, "# só comentários\n\n", "cabeçalho"},
    {TableKind::Municipio, "1100015|||Alta Floresta D'Oeste - RO\n", "linha 1: esperado o cabeçalho"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM\n", "linha 1: esperado o cabeçalho"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n", "nenhum código"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015||Alta Floresta\n", "linha 2: esperados 4 campos"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015||||Alta\n", "linha 2: esperados 4 campos"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n110001|||Curto\n", "não tem 7 algarismos"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n11000155|||Longo\n", "não tem 7 algarismos"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n 1100015|||Branco\n", "não tem 7 algarismos"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|31022020||Data\n", "data de início"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015||2020-01-01|Data\n", "data de fim"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|02012020|01012020|Datas\n", "posterior"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|||\n", "descrição vazia"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|||Nome \xE7\n", "UTF-8"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|||Nome\tcom tabulação\n", "UTF-8"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015|||A\n1100023|||B\n1100015|||C\n",
     "linha 4: o código repete o da linha 2"},
    {TableKind::Municipio, "CODIGO|INICIO|FIM|DESCRICAO\n1100015||31122020|A\n1100015|31122020||B\n",
     "vigência sobreposta"},
    {TableKind::Cfop, "CODIGO|INICIO|FIM|DESCRICAO\n5301|||Serviço\n", "esperado o cabeçalho"},
    {TableKind::Cfop, "CODIGO|INICIO|FIM|TITULO|DESCRICAO\n5301|||X|Serviço\n", "TITULO"},
    {TableKind::Cfop, "CODIGO|INICIO|FIM|TITULO|DESCRICAO\n4301|||N|Serviço\n", "não começa por"},
    {TableKind::Ncm, "CODIGO|INICIO|FIM|DESCRICAO\n0101210|||Curto\n", "não tem 8 algarismos"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n1058|||BRASIL\n", "não tem 5 algarismos"},
    // The end mark: present, last, and counting the codes.
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n", "falta a linha final \"#FIM|\" com o número de códigos: o arquivo pode ter sido cortado (códigos lidos: 1)"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n#FIM|2\n",
     "linha 3: a linha final declara 2 códigos, mas o arquivo tem 1"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n#FIM|1\n00132|||AFEGANISTAO\n",
     "linha 4: texto depois da linha final"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n#FIM|1\n# nota\n", "linha 4: texto depois"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n#FIM|um\n", "linha 3: a linha final deve ser"},
    {TableKind::Pais, "CODIGO|INICIO|FIM|DESCRICAO\n01058|||BRASIL\n#FIM|\n", "linha 3: a linha final deve ser"},
};
// clang-format on

TEST(ReferenceFileForm, MalformedFilesAreRefusedWithTheLineAndTheFault) {
  for (const MalformedCase& c : kMalformed) {
    CodeTable table;
    std::string reason;
    // parseTable checks text in memory against the form of the given kind, without touching files
    // or the loaded tables.
    EXPECT_FALSE(parseTable(c.kind, c.text, table, reason)) << c.text;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << "reason \"" << reason << "\" for:\n" << c.text;
  }
}

// Our files cut short at the end of a line, as a copy that stopped or a disk that filled up leaves
// them: refused, naming the file, instead of holding fewer codes.
TEST_F(ReferenceTables, FilesCutShortAtALineEndAreRefused) {
  for (const char* name : {"CFOP.res", "NCM.res", "MUNICIPIO.res", "PAIS.res"}) {
    const std::string whole = readFile(kShipped / name);
    for (const double part : {0.5, 0.999}) {
      // Finds the last newline at or before the given fraction of the file and keeps it, so the
      // cut file ends at a line end. For example, a 1000-byte file with part 0.5 is searched
      // backwards from byte 500.
      const std::size_t cut = whole.rfind('\n', static_cast<std::size_t>(static_cast<double>(whole.size()) * part)) + 1;
      TempFolder folder;
      folder.withShippedFiles();
      writeFile(folder.path() / name, whole.substr(0, cut));
      std::string reason;
      EXPECT_FALSE(loadReferenceTables(folder.bytes(), reason)) << name << " cut at " << cut;
      // The reason names the file and says the end mark is missing, not that codes are short.
      EXPECT_NE(reason.find(std::string("arquivo de referência ") + name + " malformado"), std::string::npos) << reason;
      EXPECT_NE(reason.find("falta a linha final \"#FIM|"), std::string::npos) << reason;
    }
    // Only the end mark lost.
    TempFolder folder;
    folder.withShippedFiles();
    // Keeps every code row and drops only the "#FIM|" line onward, so the missing end mark alone
    // must cause the refusal.
    writeFile(folder.path() / name, whole.substr(0, whole.rfind("#FIM|")));
    std::string reason;
    EXPECT_FALSE(loadReferenceTables(folder.bytes(), reason)) << name;
  }
}

TEST(ReferenceFileForm, CommentsBlankLinesBomAndWindowsLineEndsAreAccepted) {
  // Covers a BOM, CRLF line ends, a comment before and after the header, and a blank line after
  // "#FIM|". A blank line after the end mark is accepted, while a comment there is refused (see
  // kMalformed).
  const std::string text =
      "\xEF\xBB\xBF# Tabela de teste\r\n\r\nCODIGO|INICIO|FIM|DESCRICAO\r\n# um comentário no meio\r\n"
      "1100015|||Alta Floresta D'Oeste - RO\r\n1100023|01012010|31122019|Ariquemes - RO\r\n"
      "1100023|01012021||Ariquemes de novo - RO\r\n#FIM|3\r\n\r\n";
  CodeTable table;
  std::string reason;
  ASSERT_TRUE(parseTable(TableKind::Municipio, text, table, reason)) << reason;
  // Three rows for two codes: size counts rows.
  EXPECT_EQ(table.size(), 3u);
  EXPECT_TRUE(table.contains(1100015, kAnyPeriod));
  EXPECT_TRUE(table.contains(1100023, {20150101, 20150131}));
  // The first row ends on 31/12/2019 and the second starts on 01/01/2021, so January 2020 lies in
  // the gap.
  EXPECT_FALSE(table.contains(1100023, {20200101, 20200131})) << "between its two validities";
  EXPECT_TRUE(table.contains(1100023, {20210101, 20210131}));
  EXPECT_FALSE(table.contains(1100031, kAnyPeriod));
}

TEST(ReferenceFileForm, DatesAreCalendarDates) {
  // Returns the date as a YYYYMMDD number. 2024 is a leap year, so 29/02 is accepted.
  EXPECT_EQ(parseDate("29022024"), 20240229u);
  EXPECT_EQ(parseDate("31122025"), 20251231u);
  // Refused: 29/02 of a non-leap year, 31 April, day 00, month 13, month 00, seven digits, a
  // letter, and an empty string.
  for (const char* s : {"29022023", "31042024", "00012024", "01132024", "01002024", "1012024", "0101202A", ""}) {
    EXPECT_FALSE(parseDate(s)) << s;
  }
}

TEST_F(ReferenceTables, ValidatorsStaySoundWhileTablesAreReloaded) {
  TempFolder full;
  full.withShippedFiles();
  TempFolder small;
  small.withShippedFiles();
  // The small set keeps only 5101 in CFOP and only Salvador in MUNICIPIO, while NCM and PAIS stay
  // shipped.
  writeFile(small.path() / "CFOP.res", "CODIGO|INICIO|FIM|TITULO|DESCRICAO\n5101|||N|Venda\n#FIM|1\n");
  writeFile(small.path() / "MUNICIPIO.res", "CODIGO|INICIO|FIM|DESCRICAO\n2927408|||Salvador - BA\n#FIM|1\n");

  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // In both sets: always valid. In the full set only: either verdict. In neither: never.
        if (!validateValues("vCOD_CFOP", "5101") || !validateValues("vCod_Municipio", "2927408")) ++wrong;
        // 5.301 exists only in the full set, so either verdict is right and the result is
        // discarded. The call still exercises a look-up while the tables are being swapped.
        validateValues("vCOD_CFOP", "5.301");
        // 1100 and 2927409 are in neither set, so accepting either one during a swap counts as a
        // fault.
        if (validateValues("vCOD_CFOP", "1100") || validateValues("vCod_Municipio", "2927409")) ++wrong;
      }
    });
  }
  std::string reason;
  for (int i = 0; i < 40; ++i) {
    // Alternates between the full folder (even i) and the small one, 20 loads each. The period is
    // set and cleared between loads, so it also changes while readers run.
    EXPECT_TRUE(loadReferenceTables((i % 2 ? small : full).bytes(), reason)) << reason;
    setFilePeriod("01012025", "31012025");
    clearFilePeriod();
  }
  // Stops the readers and joins them before reading the count, so every increment has been made.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace escrivania
