// escrivania-run --replay with our library: a file the library wrote replays unchanged, refusals
// come with the library's reasons, and --compare tells the input's wrong counts apart.
#include "replay.h"

#include <sstream>

#include "library_fixture.h"

namespace libtest {
namespace {

// Fixture that builds SPED files through the library and replays them with --compare always on, so
// every test can read both the calls' results and the comparison from the printed JSON lines.
class ReplayTest : public LibraryTest {
 protected:
  // A complete, valid file of several blocks, as the library writes it.
  std::string validFile() {
    // Writes every block from 0000 to the end in layout order, each call expected to answer 0;
    // records with no explicit arguments take the fixture's valid values, and the few calls with
    // arguments override only what those defaults would get wrong.
    EXPECT_EQ(start(), 0);
    expectWritten({"Registro0000", "Registro0001", "Registro0005", "Registro0150", "Registro0190"});
    // Position 2 is the record's first argument, so this 0190 declares the unit CX that the 0220
    // written next refers to.
    EXPECT_EQ(callWith("Registro0190", 2, "CX"), 0) << errors();  // the unit 0220 converts
    expectWritten({"Registro0200", "Registro0220", "Registro0990"});
    // Block B is opened with the single argument 1 and closed at once by B990, with no records
    // between them; D and G below follow the same pattern.
    EXPECT_EQ(call("RegistroB001", {"1"}), 0);
    expectWritten({"RegistroB990", "RegistroC001", "RegistroC100", "RegistroC170", "RegistroC190", "RegistroC990"});
    EXPECT_EQ(call("RegistroD001", {"1"}), 0);
    expectWritten({"RegistroD990", "RegistroE001", "RegistroE100"});
    EXPECT_EQ(call("RegistroE110", assessmentOwing("18,00")), 0) << errors();  // the document's ICMS
    expectWritten({"RegistroE116", "RegistroE990"});
    EXPECT_EQ(call("RegistroG001", {"1"}), 0);
    expectWritten({"RegistroG990", "RegistroH001", "RegistroH005", "RegistroH010", "RegistroH990"});
    writeToEnd("RegistroK001");
    // Only after a successful Finaliza_SPED does finished() hold the complete file, which is what
    // the tests replay.
    EXPECT_EQ(Finaliza_SPED(), 0) << errors();
    return finished();
  }

  // What one replay produced: the exit status, the whole standard output, and that output split
  // into its lines.
  struct Outcome {
    int status;
    std::vector<std::string> lines;  // the JSON lines printed
    std::string out;
  };
  // Writes the contents as entrada.txt in the test's folder and replays them into a replay folder,
  // with compare on.
  Outcome replay(std::string_view contents) {
    const fs::path file = dir_.path() / "entrada.txt";
    // Written in binary so the \r\n line endings reach the replay exactly as given.
    std::ofstream(file, std::ios::binary) << contents;
    headless::ReplayOptions options;
    options.file = file.string();
    options.output = (dir_.path() / "replay").string();
    options.input = in_.string();
    options.compare = true;
    std::ostringstream out, err;
    const int status = headless::replay(options, out, err);
    // Refusals and differences are reported as JSON lines on out, so the error stream stays empty
    // whether or not the calls were accepted.
    EXPECT_TRUE(err.str().empty()) << err.str();
    Outcome o{status, {}, out.str()};
    std::istringstream lines(o.out);
    for (std::string l; std::getline(lines, l);) o.lines.push_back(l);
    return o;
  }
  // Replaces only the first occurrence; when the text is absent, the test fails and the text is
  // returned unchanged.
  static std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
};

TEST_F(ReplayTest, FileTheLibraryWroteReplaysWithEveryCallZeroAndComparesIdentical) {
  const std::string file = validFile();
  const Outcome r = replay(file);
  EXPECT_EQ(r.status, 0) << r.out;
  // A file replayed without a refusal or a difference prints nothing but its summary line.
  ASSERT_EQ(r.lines.size(), 1u) << r.out;
  EXPECT_NE(r.lines[0].find("\"refused\": 0, \"other\": 0, \"skipped\": 0, \"finaliza_sped\": 0"), std::string::npos)
      << r.out;
  EXPECT_NE(r.lines[0].find("\"identical\": true, \"different\": 0, \"not_written\": 0, \"extra\": 0, "
                            "\"input_counts_wrong\": 0"),
            std::string::npos)
      << r.out;
  // The replayed file must match the input byte for byte, line endings included.
  EXPECT_EQ(readFile(dir_.path() / "replay" / kFinalName), file);
}

TEST_F(ReplayTest, RefusedLinesComeWithTheReasonsTheLibraryWrote) {
  std::string file = validFile();
  // A CNPJ with a wrong check digit (written, refused) and an item moved above its document (not written).
  file = replaced(file, "|11444777000161|", "|11444777000162|");
  const std::size_t c170 = file.find("|C170|");
  // The length runs through the line's \r\n, the +2, so the cut takes a whole line and leaves no
  // blank line behind.
  const std::string item = file.substr(c170, file.find("\r\n", c170) + 2 - c170);
  file.erase(c170, item.size());
  file.insert(file.find("|C100|"), item);

  const Outcome r = replay(file);
  // Status 1 means that at least one call answered -1.
  EXPECT_EQ(r.status, 1);
  // Returns the first printed line that contains the given part, or an empty string when no line
  // does.
  auto lineOf = [&](std::string_view part) {
    for (const std::string& l : r.lines)
      if (l.find(part) != std::string::npos) return l;
    return std::string();
  };
  const std::string cnpj = lineOf("\"record\": \"0150\"");
  EXPECT_NE(cnpj.find("\"result\": -1"), std::string::npos) << r.out;
  EXPECT_NE(cnpj.find("\"reasons\": [\"Registro 0150, linha 4, campo 05 CNPJ, valor \\\"11444777000162\\\""),
            std::string::npos)
      << cnpj;
  const std::string moved = lineOf("\"function\": \"RegistroC170\"");
  EXPECT_NE(moved.find("\"line\": 13"), std::string::npos) << r.out;
  EXPECT_NE(moved.find("Registro C170 (não gravado, após a linha 12)"), std::string::npos) << moved;
  // The item is missing from the written file, and each count that included it differs.
  EXPECT_NE(lineOf("{\"compare\": \"not_written\", \"line\": 13, \"input\": \"|C170|"), "");
  EXPECT_NE(lineOf("{\"compare\": \"different\", \"line\": 16, \"written_line\": 15, \"input\": \"|C990|5|\", "
                   "\"written\": \"|C990|4|\"}"),
            "")
      << r.out;
  // Two refusals: the CNPJ line and the moved item.
  EXPECT_NE(lineOf("\"refused\": 2"), "") << r.out;
}

TEST_F(ReplayTest, CompareTellsTheInputsWrongCountsFromLinesWrittenDifferently) {
  std::string file = validFile();
  // The two wrong counts are recounted by the library, so the written file stays correct and they
  // are reported as input_count rather than as different lines; only the padded 0190 text really
  // writes a different line.
  file = replaced(file, "|C990|5|", "|C990|7|");
  file = replaced(file, "|9900|C170|1|", "|9900|C170|3|");
  file = replaced(file, "|0190|UN|Unidade|", "|0190|UN|  Unidade|");  // the library trims it

  const Outcome r = replay(file);
  // Wrong counts in the input are not refusals, so no call returns -1.
  EXPECT_EQ(r.status, 0) << r.out;  // every call answered 0
  std::string compared;
  for (const std::string& l : r.lines)
    if (l.starts_with("{\"compare\"")) compared += l + "\n";
  EXPECT_EQ(compared,
            "{\"compare\": \"different\", \"line\": 5, \"written_line\": 5, \"input\": \"|0190|UN|  Unidade|\", "
            "\"written\": \"|0190|UN|Unidade|\"}\n"
            "{\"compare\": \"input_count\", \"line\": 16, \"record\": \"C990\", \"input\": \"7\", \"counted\": 5}\n"
            "{\"compare\": \"input_count\", \"record\": \"9900\", \"counts\": \"C170\", \"input\": \"3\", "
            "\"counted\": 1}\n");
  // The count errors are tallied apart: different stays at 1, the trimmed 0190, while
  // input_counts_wrong is 2.
  EXPECT_NE(r.lines.back().find("\"identical\": false, \"different\": 1, \"not_written\": 0, \"extra\": 0, "
                                "\"input_counts_wrong\": 2"),
            std::string::npos)
      << r.out;
}

// A hand-written file in the older layout 015 must replay through the library's dated record
// functions and come out identical, line for line.
TEST_F(ReplayTest, OlderLayoutReplaysThroughItsDatedForms) {
  // July 2021, layout 015: 0220 without COD_BARRA, through Registro0220_2021. The item, used by no
  // document, has its conversion (which exempts it since July 2012), and the unit CX is used only there.
  const std::string file =
      "|0000|015|0|01072021|31072021|Empresa Exemplo Ltda|11222333000181||BA|12345663|2927408|||A|1|\r\n"
      "|0001|0|\r\n"
      "|0005|Exemplo|40170110|Rua das Flores|10||Centro|7132105555||contato@exemplo.com.br|\r\n"
      "|0190|UN|Unidade|\r\n"
      "|0190|CX|Caixa|\r\n"
      "|0200|ITEM1|Produto exemplo|||UN|00|01012100||01||18,00||\r\n"
      "|0220|CX|12|\r\n"
      "|0990|8|\r\n"
      "|B001|1|\r\n"
      "|B990|2|\r\n"
      "|C001|1|\r\n"
      "|C990|2|\r\n"
      "|D001|1|\r\n"
      "|D990|2|\r\n"
      "|E001|0|\r\n"
      "|E100|01072021|31072021|\r\n"
      "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|\r\n"
      "|E990|4|\r\n"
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
      "|9900|0000|1|\r\n"
      "|9900|0001|1|\r\n"
      "|9900|0005|1|\r\n"
      "|9900|0190|2|\r\n"
      "|9900|0200|1|\r\n"
      "|9900|0220|1|\r\n"
      "|9900|0990|1|\r\n"
      "|9900|B001|1|\r\n"
      "|9900|B990|1|\r\n"
      "|9900|C001|1|\r\n"
      "|9900|C990|1|\r\n"
      "|9900|D001|1|\r\n"
      "|9900|D990|1|\r\n"
      "|9900|E001|1|\r\n"
      "|9900|E100|1|\r\n"
      "|9900|E110|1|\r\n"
      "|9900|E990|1|\r\n"
      "|9900|G001|1|\r\n"
      "|9900|G990|1|\r\n"
      "|9900|H001|1|\r\n"
      "|9900|H990|1|\r\n"
      "|9900|K001|1|\r\n"
      "|9900|K990|1|\r\n"
      "|9900|1001|1|\r\n"
      "|9900|1010|1|\r\n"
      "|9900|1990|1|\r\n"
      "|9900|9001|1|\r\n"
      "|9900|9900|30|\r\n"
      "|9900|9990|1|\r\n"
      "|9900|9999|1|\r\n"
      "|9990|33|\r\n"
      "|9999|60|\r\n";
  const Outcome r = replay(file);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"identical\": true"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace libtest
