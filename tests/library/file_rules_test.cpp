// The rules between the lines of one file: a valid month of our own, written with one change per
// case; the rule the change breaks is named in the error file, and the changes that break nothing
// (near misses of those rules) leave the file accepted.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "sample_month.h"

namespace libtest {
namespace {

// The participant P1 of the samples: its CNPJ (its municipality is in Bahia, 29).
constexpr std::string_view kSupplier = "11444777000161";
// The item's last entry (C176) for a refund of ST: an NF-e number 77 of participant P1, with `key`.
Step lastEntry(const std::string& key) {
  // Fills the ninth of the 26 fields of C176 with `key` and keeps every other field fixed, so the
  // two key rules and the near miss that use it differ only in the key they pass.
  return {"RegistroC176",
          {"55",    "77", "1", "10012025", "P1", "1", "10,000", "10,000", key, "1", "10,00", "18,00", "10,00",
           "1,800", "",   "",  "1",        "1",  "",  "",       "",       "",  "",  "",      "",      ""}};
}

// One case: a label, a change applied to a fresh copy of the valid month, and the rule code
// expected in the error text.
struct FileCase {
  const char* what;
  std::function<void(Month&)> change;
  const char* rule;  // the rule broken; nullptr: the file is accepted
};

// Lets the test framework print a failing case by its label.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

class FileRulesCases : public LibraryTest, public ::testing::WithParamInterface<FileCase> {};

// Each case starts from the same valid month, applies its change, feeds the records in order and
// then finishes, so a failure comes from that one change.
TEST_P(FileRulesCases, BreakTheirRuleOrPass) {
  const FileCase& c = GetParam();
  Month m = validMonth();
  c.change(m);
  // No record may be sent before start() succeeds.
  ASSERT_EQ(start(), 0);
  int refused = 0;
  // Counts any nonzero answer as a refusal, not only -1, and goes on sending the rest of the
  // month.
  for (const Step& s : m) refused += call(s.function, s.args) != 0;
  // Rules between lines, such as a participant never used, can only be judged at the end, so the
  // finish is what catches them.
  const std::int32_t finished = Finaliza_SPED();
  // An accepted case needs both no refused record and a finish of 0.
  if (!c.rule) {
    EXPECT_EQ(refused, 0) << errors();
    EXPECT_EQ(finished, 0) << errors();
    return;
  }
  // A broken rule may show either as a refused record or as a failed finish; either one passes.
  EXPECT_TRUE(refused > 0 || finished == -1) << errors();
  // The trailing period keeps a rule from matching a longer code that begins with it, e.g.
  // "C100-09-3" inside "C100-09-35".
  EXPECT_NE(errors().find("; regra " + std::string(c.rule) + "."), std::string::npos) << errors();
}

// Each test is named by testName applied to its label.
INSTANTIATE_TEST_SUITE_P(
    Breaks, FileRulesCases,
    ::testing::Values(
        FileCase{"the valid month", [](Month&) {}, nullptr},
        // declares
        FileCase{"a participant declared twice",
                 [](Month& m) { insertAfter(m, "Registro0150", sample("Registro0150")); }, "0150-R-5"},
        FileCase{"a unit declared twice written alike",
                 [](Month& m) { insertAfter(m, "Registro0190", sample("Registro0190")); }, "0190-R-1"},
        // refers, with alternatives and parts of tables
        FileCase{"an item of a document not declared", [](Month& m) { set(m, "RegistroC170", 3, "ITEM9"); },
                 "C170-03-1"},
        FileCase{
            "a second document entered on the first's day but issued after it",
            [](Month& m) {
              set(m, "RegistroC100", 10, "10012025");  // the first issued on the 10th, entered on the 15th
              // A second C100, number 124 with its own key, issued on the 20th, is placed after
              // the first document's total so that it follows the first document in the file.
              insertAfter(m, "RegistroC190", sample("RegistroC100", {{8, "124"}, {9, nfeKey(124)}, {10, "20012025"}}));
              // Gives the second document an item and a total of its own, so that only the date
              // rule can fail.
              insertAfter(m, "RegistroC100", sample("RegistroC170"), 1);
              insertAfter(m, "RegistroC170", sample("RegistroC190"), 1);
              // The amount owed must cover both documents' ICMS, or a balance rule would break as
              // well.
              owe(m, "36,00");
            },
            "C100-11-3"},
        FileCase{"a unit of a document not declared", [](Month& m) { set(m, "RegistroC170", 6, "KG"); }, "C170-06-2"},
        FileCase{"an inventory line in a unit that is no item's unit of stock",
                 [](Month& m) { addInventory(m, "ITEM1", "KG"); }, "H010-03-1.b"},
        FileCase{"a production item of a type that is not produced",
                 [](Month& m) {
                   set(m, "RegistroK001", 2, "0");
                   // Block K is built from nothing: the opening value 0 means the block has data,
                   // as the "block with data and nothing in it" case shows for H001.
                   insertAfter(m, "RegistroK001", {"RegistroK010", {"0"}});
                   insertAfter(m, "RegistroK010", {"RegistroK100", {"01012025", "31012025"}});
                   // A stock line of ITEM1 at the end of January; what makes it wrong is the item
                   // type set next.
                   insertAfter(m, "RegistroK100", {"RegistroK200", {"31012025", "ITEM1", "10", "0", ""}});
                   set(m, "Registro0200", 7, "07");  // material of use and consumption
                 },
                 "K200-03-2"},
        FileCase{"an atomic item declared nowhere in block 0",
                 [](Month& m) {
                   // ITEM9 is declared by no 0200, so the 0221 points at nothing.
                   insertAfter(m, "Registro0200", {"Registro0221", {"ITEM9", "12"}});
                 },
                 "0221-02-1"},
        // unused, and the children that exempt an item
        FileCase{"a participant declared and used nowhere",
                 [](Month& m) {
                   // A copy of P1 under the code P2, which no document names.
                   insertAfter(m, "Registro0150", sample("Registro0150", {{2, "P2"}}));
                 },
                 "0150-02-1"},
        FileCase{"an item declared and used nowhere",
                 [](Month& m) {
                   // A copy of ITEM1's record under the code ITEM2, named by no line.
                   insertAfter(m, "Registro0200", sample("Registro0200", {{2, "ITEM2"}}));
                 },
                 "0200-R-2.d"},
        // unique
        FileCase{"two items of a document with one number",
                 [](Month& m) { insertAfter(m, "RegistroC170", step(m, "RegistroC170")); }, "C170-R-2"},
        FileCase{"one document twice",
                 [](Month& m) {
                   // Copies the existing C100 as it stands, so the same document appears twice
                   // with the same number and key.
                   insertAfter(m, "RegistroC190", step(m, "RegistroC100"));
                   // The copy gets its own item and total so that the uniqueness rule is the only
                   // one broken.
                   insertAfter(m, "RegistroC100", sample("RegistroC170"), 1);
                   insertAfter(m, "RegistroC170", sample("RegistroC190"), 1);
                 },
                 "C100-R-39"},
        // keys
        FileCase{"an own document whose key's check digit is wrong",
                 [](Month& m) {
                   set(m, "RegistroC100", 3, "0");
                   // Bumps the key's last character by one, wrapping 9 to 0, so only the check
                   // digit is wrong.
                   std::string key = nfeKey(123);
                   key.back() = key.back() == '9' ? '0' : static_cast<char>(key.back() + 1);
                   set(m, "RegistroC100", 9, key);
                   // An own electronic document with items would also break C100-R-13, so the
                   // items are removed to leave one error.
                   remove(m, "RegistroC170");
                 },
                 "C100-09-3"},
        FileCase{"a key whose number is not the document's", [](Month& m) { set(m, "RegistroC100", 8, "124"); },
                 "C100-09-6"},
        FileCase{"the last entry's key issued by another company than its participant",
                 [](Month& m) { insertAfter(m, "RegistroC170", lastEntry(nfeKey(77, "55", "11222333000181"))); },
                 "C176-10-4"},
        FileCase{"the last entry's key from another state than its participant's",
                 [](Month& m) { insertAfter(m, "RegistroC170", lastEntry(nfeKey(77, "55", kSupplier, "35"))); },
                 "C176-10-6"},
        // period
        FileCase{"a document dated after the period", [](Month& m) { set(m, "RegistroC100", 10, "01022025"); },
                 "C100-10-1"},
        FileCase{"an inventory more than two months before the period",
                 [](Month& m) {
                   // The inventory date is set to 31/10/2024, more than two months before a
                   // January 2025 period.
                   addInventory(m, "ITEM1", "UN");
                   set(m, "RegistroH005", 2, "31102024");
                 },
                 "H005-02-2"},
        // requires and forbids: among the children, in the block, in the file
        FileCase{"a document without its total", [](Month& m) { remove(m, "RegistroC190"); }, "C100-R-7.a"},
        FileCase{"an own electronic document with an item and no item detail",
                 [](Month& m) { set(m, "RegistroC100", 3, "0"); }, "C100-R-13"},
        FileCase{"an inventory line with the ST detail of an inventory taken for another reason than the end of ST",
                 [](Month& m) {
                   // ST detail under an inventory line whose inventory keeps its default reason.
                   addInventory(m, "ITEM1", "UN");
                   // Inserted after the inventory line, as its child.
                   insertAfter(m, "RegistroH010", {"RegistroH030", {"1,00", "10,00", "1,80", "0"}});
                 },
                 "H030-R-2"},
        FileCase{"an inventory of value zero with lines",
                 [](Month& m) {
                   // Lines remain while the inventory's total value is set to zero.
                   addInventory(m, "ITEM1", "UN");
                   set(m, "RegistroH005", 3, "0");
                 },
                 "H010-R-2"},
        FileCase{"a block with data and nothing in it", [](Month& m) { set(m, "RegistroH001", 2, "0"); }, "H001-02-3"},
        FileCase{"a block without data and a record in it",
                 [](Month& m) { insertAfter(m, "RegistroD001", sample("RegistroD700")); }, "D001-R-3"},
        FileCase{"block H missing",
                 [](Month& m) {
                   // Both the opening and the closing record are removed, so block H is absent,
                   // not just emptied.
                   remove(m, "RegistroH001");
                   // Without this removal an orphan closing record would be reported instead.
                   remove(m, "RegistroH990");
                 },
                 "H001-R-5"},
        FileCase{"February without its inventory",
                 [](Month& m) {
                   // Moves every record into February through inPeriodOf, using a header whose
                   // period runs from 01/02/2025 to 28/02/2025.
                   for (Step& s : m) {
                     Args h = validRecords().at("Registro0000");
                     h[2] = "01022025", h[3] = "28022025";
                     // The month carries no inventory, and February requires one.
                     s.args = inPeriodOf(s.args, h);
                   }
                 },
                 "H001-R-6"},
        // near misses that stay accepted
        FileCase{"an NFC-e without participant and without items",
                 [](Month& m) {
                   set(m, "RegistroC100", 3, "0");
                   set(m, "RegistroC100", 4, "");
                   set(m, "RegistroC100", 5, "65");
                   set(m, "RegistroC100", 9, nfeKey(123, "65"));
                   // Fields 23 to 29 are emptied together.
                   for (std::size_t field = 23; field <= 29; ++field)
                     set(m, "RegistroC100", field, "");  // no ST, IPI, PIS, COFINS
                   // An NFC-e without items is allowed, so removing them must not raise C100-R-13.
                   remove(m, "RegistroC170");
                   // A second, ordinary NF-e with its own item and total follows, so the file
                   // still has an item in use.
                   insertAfter(m, "RegistroC190", sample("RegistroC100", {{8, "124"}, {9, nfeKey(124)}}));
                   insertAfter(m, "RegistroC100", sample("RegistroC170"), 1);
                   insertAfter(m, "RegistroC170", sample("RegistroC190"));
                   owe(m, "36,00");  // both documents' ICMS
                 },
                 nullptr},
        FileCase{"the last entry's key issued by its participant in its state",
                 [](Month& m) { insertAfter(m, "RegistroC170", lastEntry(nfeKey(77, "55", kSupplier))); }, nullptr},
        FileCase{"an item used only in the inventory",
                 [](Month& m) {
                   // ITEM2 is named only by the inventory line, which must count as a use and
                   // spare it from 0200-R-2.d.
                   insertAfter(m, "Registro0200", sample("Registro0200", {{2, "ITEM2"}}));
                   addInventory(m, "ITEM2", "UN");
                 },
                 nullptr},
        FileCase{"a unit used only by a conversion, its item used only by it",
                 [](Month& m) {
                   // Unit CX and item ITEM2 are both new; the conversion added under ITEM2, the
                   // second 0200, is the only thing that uses either.
                   insertAfter(m, "Registro0190", sample("Registro0190", {{2, "CX"}}));
                   insertAfter(m, "Registro0200", sample("Registro0200", {{2, "ITEM2"}}));
                   insertAfter(m, "Registro0200", sample("Registro0220"), 1);
                 },
                 nullptr},
        FileCase{"an atomic item declared after the item it makes up, used only there",
                 [](Month& m) {
                   // The 0221 under ITEM1 names ITEM2 before ITEM2's own 0200 appears, right after
                   // it.
                   insertAfter(m, "Registro0200", {"Registro0221", {"ITEM2", "12"}});
                   insertAfter(m, "Registro0221", sample("Registro0200", {{2, "ITEM2"}}));
                 },
                 nullptr},
        FileCase{"one unit converted under two items",
                 [](Month& m) {
                   // CX is converted under ITEM1 and, through the trailing 1, under ITEM2 as well;
                   // the same unit under two items is not a duplicate.
                   insertAfter(m, "Registro0190", sample("Registro0190", {{2, "CX"}}));
                   insertAfter(m, "Registro0200", sample("Registro0220"));
                   insertAfter(m, "Registro0220", sample("Registro0200", {{2, "ITEM2"}}));
                   insertAfter(m, "Registro0200", sample("Registro0220"), 1);
                 },
                 nullptr},
        FileCase{"units written in other cases, accented letters included",
                 [](Month& m) {
                   // Declares a unit with an accented letter, which the second item line then
                   // writes in the other case.
                   insertAfter(m, "Registro0190", {"Registro0190", {"P\xC7", "Peca"}});
                   set(m, "Registro0200", 6, "Un");
                   set(m, "RegistroC170", 6, "un");
                   // Two items of 60,00 and 40,00 that total the document.
                   set(m, "RegistroC170", 7, "60,00");
                   set(m, "RegistroC170", 13, "60,00");
                   set(m, "RegistroC170", 15, "10,80");
                   // Item 2 takes the other 40,00, and 10,80 plus 7,20 keeps the document's 18,00
                   // of ICMS.
                   insertAfter(
                       m, "RegistroC170",
                       sample("RegistroC170", {{2, "2"}, {6, "p\xE7"}, {7, "40,00"}, {13, "40,00"}, {15, "7,20"}}));
                 },
                 nullptr}),
    [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace libtest

namespace libtest {
namespace {

// An own NF-e whose key names another issuer's CNPJ breaks C100-09-5; but when the CNPJ of 0000 is
// itself refused by its check digits, the keys are not compared with it (one error, not one per
// document).
TEST_F(LibraryTest, KeysAreComparedOnlyWithACnpjThatPassesItsOwnCheck) {
  // Runs the same month twice, first with a valid header CNPJ and then with one whose check digit
  // is wrong.
  for (const bool validHeader : {true, false}) {
    SCOPED_TRACE(validHeader ? "valid CNPJ in 0000" : "CNPJ of 0000 with a wrong check digit");
    Month m = validMonth();
    // Only the last digit changes, so the header CNPJ fails its own check.
    if (!validHeader) set(m, "Registro0000", 7, "11222333000182");
    set(m, "RegistroC100", 3, "0");
    set(m, "RegistroC100", 9, nfeKey(123, "55", "11444777000161"));
    ASSERT_EQ(start(), 0);
    // The answers are ignored here, because only whether C100-09-5 appears in the error text is
    // under test.
    for (const Step& s : m) call(s.function, s.args);
    Finaliza_SPED();
    // The rule must be reported if and only if the header CNPJ is valid.
    EXPECT_EQ(errors().find("; regra C100-09-5.") != std::string::npos, validHeader) << errors();
  }
}

}  // namespace
}  // namespace libtest

namespace libtest {
namespace {

// Items of one document that follow one another: each line's codes are looked up for themselves,
// whatever the line before named (codes alike but for one byte, long codes alike at both ends,
// units in other cases, one missing code twice in a row), and each number repeated is told.
struct ItemLinesCase {
  const char* what;
  // Each one becomes a copy of ITEM1's 0200 under this code.
  std::vector<std::string> items;                 // declared in 0200 besides ITEM1
  // The item lines replace the month's single C170, in this order.
  std::vector<std::array<std::string, 3>> lines;  // C170: NUM_ITEM, COD_ITEM, UNID
  std::vector<const char*> rules;                 // by line: the rule it breaks, or nullptr
};

void PrintTo(const ItemLinesCase& c, std::ostream* os) { *os << c.what; }

class ItemLines : public LibraryTest, public ::testing::WithParamInterface<ItemLinesCase> {};

TEST_P(ItemLines, EachLineIsJudgedForItself) {
  const ItemLinesCase& c = GetParam();
  // The rules are indexed by item line, so both lists must be the same length.
  ASSERT_EQ(c.lines.size(), c.rules.size());
  Month m = validMonth();
  for (const std::string& item : c.items) insertAfter(m, "Registro0200", sample("Registro0200", {{2, item}}));
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const auto& [number, item, unit] = c.lines[i];
    Step line = sample("RegistroC170", {{2, number}, {3, item}, {6, unit}});
    // The first line overwrites the existing C170 and each later one goes after the previous one,
    // which keeps the order of `lines`.
    if (i == 0)
      step(m, "RegistroC170") = line;
    else
      insertAfter(m, "RegistroC170", line, static_cast<int>(i) - 1);
  }
  ASSERT_EQ(start(), 0);
  // File line numbers are 1-based, so the step at index i is line i + 1; these are what the error
  // lines cite.
  std::vector<std::size_t> itemLines;  // the line number of each C170
  for (std::size_t i = 0; i < m.size(); ++i) {
    const std::int32_t answer = call(m[i].function, m[i].args);
    if (m[i].function != "RegistroC170") continue;
    // Read before the push, so the count of C170s seen so far indexes this line's rule.
    const char* rule = c.rules[itemLines.size()];
    itemLines.push_back(i + 1);
    // A line that breaks a rule must be refused with -1 at once, not just reported at the end.
    EXPECT_EQ(answer, rule ? -1 : 0) << "item line " << itemLines.size() << "\n" << errors();
  }
  Finaliza_SPED();
  const std::vector<std::string> lines = errorLines();
  for (std::size_t k = 0; k < itemLines.size(); ++k) {
    const std::string at = "linha " + std::to_string(itemLines[k]) + ",";
    // Picks the first error at this line that names a C170 rule, so errors from other records are
    // ignored.
    const auto told = std::find_if(lines.begin(), lines.end(), [&](const std::string& e) {
      return e.find(at) != std::string::npos && e.find("; regra C170-") != std::string::npos;
    });
    // A clean line must carry no C170 rule at all, which catches a code or number carried over
    // from the line before.
    if (!c.rules[k]) {
      EXPECT_EQ(told, lines.end()) << "item line " << k + 1 << "\n" << errors();
      continue;
    }
    ASSERT_NE(told, lines.end()) << "item line " << k + 1 << "\n" << errors();
    // The error found must name exactly the expected rule.
    EXPECT_NE(told->find("; regra " + std::string(c.rules[k]) + "."), std::string::npos) << *told;
  }
}

// The rule codes the item-line cases expect.
constexpr const char* kMissing = "C170-03-1";
constexpr const char* kNoUnit = "C170-06-2";
constexpr const char* kRepeated = "C170-R-2";

// In the last case "1", "01" and "001" pass on first use and only exact repeats are refused, so
// numbers are compared as written, not as values.
INSTANTIATE_TEST_SUITE_P(
    Lines, ItemLines,
    ::testing::Values(
        ItemLinesCase{"one missing item twice in a row",
                      {},
                      {{"1", "ITEM9", "UN"}, {"2", "ITEM9", "UN"}, {"3", "ITEM1", "UN"}},
                      {kMissing, kMissing, nullptr}},
        ItemLinesCase{"a declared item between two missing ones",
                      {},
                      {{"1", "ITEM9", "UN"}, {"2", "ITEM1", "UN"}, {"3", "ITEM9", "UN"}},
                      {kMissing, nullptr, kMissing}},
        ItemLinesCase{"short codes alike but for one byte",
                      {"A1B"},
                      {{"1", "A1B", "UN"}, {"2", "A2B", "UN"}, {"3", "A1C", "UN"}, {"4", "A1B", "UN"}},
                      {nullptr, kMissing, kMissing, nullptr}},
        ItemLinesCase{"codes of twelve bytes alike but for the ninth",
                      {"ABCDEFGH1JKL"},
                      {{"1", "ABCDEFGH1JKL", "UN"}, {"2", "ABCDEFGH2JKL", "UN"}, {"3", "ABCDEFGH1JKL", "UN"}},
                      {nullptr, kMissing, nullptr}},
        ItemLinesCase{"long codes alike in their first and last eight bytes",
                      {"ITEMXXXX1YYYYYYYY", "ITEMXXXX12YYYYYYYY"},
                      {{"1", "ITEMXXXX1YYYYYYYY", "UN"},
                       {"2", "ITEMXXXX2YYYYYYYY", "UN"},
                       {"3", "ITEMXXXX12YYYYYYYY", "UN"},
                       {"4", "ITEMXXXX13YYYYYYYY", "UN"}},
                      {nullptr, kMissing, nullptr, kMissing}},
        ItemLinesCase{"a unit in other cases, then one not declared in any case",
                      {},
                      {{"1", "ITEM1", "un"}, {"2", "ITEM1", "Un"}, {"3", "ITEM1", "kg"}, {"4", "ITEM1", "KG"}},
                      {nullptr, nullptr, kNoUnit, kNoUnit}},
        ItemLinesCase{"a number repeated after others",
                      {},
                      {{"1", "ITEM1", "UN"},
                       {"2", "ITEM1", "UN"},
                       {"1", "ITEM1", "UN"},
                       {"999", "ITEM1", "UN"},
                       {"999", "ITEM1", "UN"}},
                      {nullptr, nullptr, kRepeated, nullptr, kRepeated}},
        ItemLinesCase{"numbers alike but for their leading zeros",
                      {},
                      {{"1", "ITEM1", "UN"},
                       {"01", "ITEM1", "UN"},
                       {"001", "ITEM1", "UN"},
                       {"01", "ITEM1", "UN"},
                       {"001", "ITEM1", "UN"}},
                      {nullptr, nullptr, nullptr, kRepeated, kRepeated}}),
    [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace libtest
