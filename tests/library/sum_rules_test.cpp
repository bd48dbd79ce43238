// The sums and formulas of one file: the valid month of our own, whose totals agree with the lines
// they total, written with one change per case. A change that breaks a sum names its rule in the
// error file: at the record's call when the line alone decides (its call answers -1), when the
// line's children are known otherwise (Finaliza_SPED answers -1 and the file keeps its temporary
// name), or as a warning that changes no answer. The near misses (the same amounts written otherwise, lines that a
// rule's condition leaves out, values no sum can judge) leave the file accepted.
#include <algorithm>
#include <functional>
#include <set>

#include "library_fixture.h"
#include "sample_month.h"

namespace libtest {
namespace {

enum class Answer { Accepted, RefusedAtCall, RefusedAtEnd, Warned };

struct SumCase {
  const char* what;
  std::function<void(Month&)> change;
  const char* rule;  // the only rule the error file names; nullptr: none
  Answer answer;
  const char* shown = nullptr;  // a part of the error file, when the case says what is computed
};

void PrintTo(const SumCase& c, std::ostream* os) { *os << c.what; }

// The ids of the rules an error file names ("...; regra C100-22-1." or "...; regra X (aviso: ...).").
std::set<std::string> rulesNamed(const std::string& errors) {
  std::set<std::string> ids;
  for (std::size_t at = errors.find("; regra "); at != std::string::npos; at = errors.find("; regra ", at + 1)) {
    const std::size_t from = at + 8;
    std::string id = errors.substr(from, errors.find_first_of(" \r\n", from) - from);
    if (id.ends_with('.')) id.pop_back();  // the end of the reason
    ids.insert(id);
  }
  return ids;
}

// A second document of the participant, number `number`, with its item and its total.
void addDocument(Month& m, int number) {
  insertAfter(
      m, "RegistroC190", sample("RegistroC100", {{8, std::to_string(number)}, {9, nfeKey(number)}}),
      static_cast<int>(std::count_if(m.begin(), m.end(), [](const Step& s) { return s.function == "RegistroC190"; })) -
          1);
  insertAfter(m, "RegistroC100", sample("RegistroC170"), 1);
  insertAfter(m, "RegistroC170", sample("RegistroC190"), 1);
  owe(m, std::to_string(18 * (number - 122)) + ",00");  // 18,00 for each document, 123 the first
}

// The document split in two items of their own CFOP, each with its analytic line: 60,00 and 40,00.
void splitDocument(Month& m) {
  set(m, "RegistroC170", 7, "60,00");
  set(m, "RegistroC170", 13, "60,00");
  set(m, "RegistroC170", 15, "10,80");
  insertAfter(m, "RegistroC170",
              sample("RegistroC170", {{2, "2"}, {7, "40,00"}, {11, "5101"}, {13, "40,00"}, {15, "7,20"}}));
  set(m, "RegistroC190", 5, "60,00");
  set(m, "RegistroC190", 6, "60,00");
  set(m, "RegistroC190", 7, "10,80");
  insertAfter(m, "RegistroC190", sample("RegistroC190", {{3, "5101"}, {5, "40,00"}, {6, "40,00"}, {7, "7,20"}}));
}

// The document an entry (IND_OPER 0) of CFOP 1102, bought from the participant: its ICMS a credit.
void entry(Month& m) {
  set(m, "RegistroC100", 2, "0");
  set(m, "RegistroC170", 11, "1102");
  set(m, "RegistroC190", 3, "1102");
}

// An IPI filer's month (IND_ATIV 0): its IPI assessment (E500) with one line per CFOP and CST_IPI
// (E510) of IPI `ipi` and its totals (E520) of debits `debits`, owing them.
void ipiAssessment(Month& m, const std::string& ipi, const std::string& debits) {
  set(m, "Registro0000", 15, "0");
  insertAfter(m, "Registro0001", {"Registro0002", {"00"}});  // the industry's class
  insertAfter(m, "RegistroE116", {"RegistroE500", {"0", "01012025", "31012025"}});
  insertAfter(m, "RegistroE500", {"RegistroE510", {"5102", "50", "100,00", "100,00", ipi}});
  insertAfter(m, "RegistroE510", {"RegistroE520", {"0", debits, "0", "0", "0", "0", debits}});
}

// A production order of the month (K290) that makes PROD, a finished product of block 0, (K291)
// from `consumed` (K292); block K of the full layout (K010).
void production(Month& m, const std::string& consumed) {
  insertAfter(m, "Registro0200", sample("Registro0200", {{2, "PROD"}, {7, "04"}}));
  set(m, "RegistroK001", 2, "0");
  insertAfter(m, "RegistroK001", {"RegistroK010", {"0"}});
  insertAfter(m, "RegistroK010", {"RegistroK100", {"01012025", "31012025"}});
  insertAfter(m, "RegistroK100", {"RegistroK290", {"01012025", "31012025", "OP1"}});
  insertAfter(m, "RegistroK290", {"RegistroK291", {"PROD", "10"}});
  insertAfter(m, "RegistroK291", {"RegistroK292", {consumed, "5"}});
}

// An inventory of value `value` whose lines are the items' values `lines` (each its quantity 1).
void inventory(Month& m, const std::string& value, std::initializer_list<std::string> lines) {
  set(m, "RegistroH001", 2, "0");
  insertAfter(m, "RegistroH001", sample("RegistroH005", {{3, value}}));
  auto at = m.begin() + (&step(m, "RegistroH005") - m.data());
  for (const std::string& line : lines)
    at = m.insert(at + 1, {"RegistroH010", {"ITEM1", "UN", "1", line, line, "0", "", "", "", ""}});
}

// A cancelled document of our own (COD_SIT 02), number 124, with VL_DOC `value`.
Step cancelled(const std::string& value) {
  Args c100(validRecords().at("RegistroC100").size());
  const Args kept = {"1", "0", "", "55", "02", "1", "124", nfeKey(124)};
  std::copy(kept.begin(), kept.end(), c100.begin());
  c100[10] = value;
  return {"RegistroC100", c100};
}

// The assessment with a balance carried from the month before (VL_SLD_CREDOR_ANT) of `previous`:
// with the debits of 18,00 the balance is zero, nothing is paid, and the rest is carried forward.
void creditCarried(Month& m, const std::string& previous, const std::string& forward) {
  set(m, "RegistroE110", 10, previous);
  set(m, "RegistroE110", 11, "0");
  set(m, "RegistroE110", 13, "0");
  set(m, "RegistroE110", 14, forward);
  remove(m, "RegistroE116");
}

// An adjustment of the assessment (E111) of code `code` and value 5,00, the E110's field `field`
// holding it, the balance and the tax to pay becoming `balance`, paid by the E116.
void adjusted(Month& m, const std::string& code, std::size_t field, const std::string& total,
              const std::string& balance) {
  insertAfter(m, "RegistroE110", {"RegistroE111", {code, "", "5,00"}});
  set(m, "RegistroE110", field, total);
  set(m, "RegistroE110", 11, balance);
  set(m, "RegistroE110", 13, balance);
  set(m, "RegistroE116", 3, balance);
}

// Fuel moved through one tank and two pumps (volumes in thousandths): 1000 in stock, 500 entered,
// 200,250 and 100,250 sold by the pumps; `sold` and `pumped` what the day and the second pump say.
void fuel(Month& m, const std::string& sold = "300,500", const std::string& pumped = "100,250") {
  set(m, "Registro1010", 4, "S");  // IND_COMB
  const Args day = {"1000,000", "500,000", "1500,000", sold, "1199,500", "0", "0", "1199,500"};
  Args fuelDay = {"ITEM1", "31012025"};
  fuelDay.insert(fuelDay.end(), day.begin(), day.end());
  Args tank = {"1"};
  tank.insert(tank.end(), day.begin(), day.end());
  insertAfter(m, "Registro1010", {"Registro1300", fuelDay});
  insertAfter(m, "Registro1300", {"Registro1310", tank});
  insertAfter(m, "Registro1310", {"Registro1320", {"1", "", "", "", "", "", "10200,250", "10000,000", "0", "200,250"}});
  insertAfter(m, "Registro1320", {"Registro1320", {"2", "", "", "", "", "", "5100,250", "5000,000", "0", pumped}});
}

// The CIAP of the month: an asset of block 0 (0300, its cost centre 0305, its account 0500 and
// centre 0600) with its initial balance of 4800,00 in block G, the installment of 100,00 of which
// 80 % is appropriated, and other credits (G126) of 40,00; with `applied` ICMS, the asset's entry
// document (G130) and its item (G140) applying that much.
void ciap(Month& m, const std::string& otherCredits = "40,00", const std::string& applied = "") {
  insertAfter(m, "Registro0200", {"Registro0300", {"BEM1", "1", "Maquina", "", "1.01", "48"}});
  insertAfter(m, "Registro0300", {"Registro0305", {"CC1", "Producao", "10"}});
  insertAfter(m, "Registro0305", {"Registro0500", {"01012025", "01", "A", "1", "1.01", "Ativo imobilizado"}});
  insertAfter(m, "Registro0500", {"Registro0600", {"01012025", "CC1", "Producao"}});
  set(m, "RegistroG001", 2, "0");
  insertAfter(m, "RegistroG001",
              {"RegistroG110",
               {"01012025", "31012025", "4800,00", "100,00", "8000,00", "10000,00", "0,8", "80,00", otherCredits}});
  insertAfter(m, "RegistroG110", {"RegistroG125", {"BEM1", "01012025", "SI", "4800,00", "0", "0", "0", "1", "100,00"}});
  insertAfter(m, "RegistroG125",
              {"RegistroG126", {"01012025", "31012025", "1", "100,00", "4000,00", "10000,00", "0,4", "40,00"}});
  if (applied.empty()) return;
  insertAfter(m, "RegistroG126",
              {"RegistroG130", {"1", "P1", "55", "1", "77", nfeKey(77, "55", "11444777000161"), "10012025", ""}});
  insertAfter(m, "RegistroG130", {"RegistroG140", {"1", "ITEM1", "1", "UN", applied, "0", "0", "0"}});
}

// A company of the Federal District, which reports its ISS in block B: a society of professionals
// (B500 with one professional of B510, due `due` a month), deductions of its professionals' ISS (B460
// with IND_OBR 2, its observation in 0460) of `deducted` (none when empty), and the ISS assessment
// (B470) saying `owed` is to be paid for them.
void professionals(Month& m, const std::string& due, const std::string& deducted, const std::string& owed) {
  set(m, "Registro0000", 9, "DF");
  set(m, "Registro0000", 10, "0730000100109");
  set(m, "Registro0000", 11, "5300108");
  set(m, "RegistroB001", 2, "0");
  const std::string zero = "0";
  insertAfter(m, "RegistroB001",
              {"RegistroB470", {zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, owed}});
  if (!deducted.empty()) {
    insertAfter(m, "Registro0200", {"Registro0460", {"OBS1", "Deducao do ISS dos profissionais"}});
    insertAfter(m, "RegistroB001", {"RegistroB460", {"0", deducted, "", "", "", "OBS1", "2"}});
  }
  insertAfter(m, "RegistroB470", {"RegistroB500", {"1000,00", "1", due}});
  insertAfter(m, "RegistroB500", {"RegistroB510", {"0", "1", "0", "28461739078", "Profissional Exemplo"}});
}

class SumRulesCases : public LibraryTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(SumRulesCases, BreakTheirRuleOrPass) {
  const SumCase& c = GetParam();
  Month m = validMonth();
  c.change(m);
  ASSERT_EQ(start(), 0);
  int refused = 0;
  for (const Step& s : m) refused += call(s.function, s.args) != 0;
  const std::int32_t finished = Finaliza_SPED();
  const std::string e = errors();
  const std::set<std::string> expected = c.rule ? std::set<std::string>{c.rule} : std::set<std::string>{};
  EXPECT_EQ(rulesNamed(e), expected) << e;
  switch (c.answer) {
    case Answer::Accepted:
      EXPECT_EQ(refused, 0) << e;
      EXPECT_EQ(finished, 0) << e;
      break;
    case Answer::Warned:
      EXPECT_EQ(refused, 0) << e;
      EXPECT_EQ(finished, 0) << e;
      EXPECT_NE(e.find("; regra " + std::string(c.rule) + " (aviso: não muda a resposta)."), std::string::npos) << e;
      break;
    case Answer::RefusedAtCall:  // told once, by the call's answer: the file itself is complete
      EXPECT_GT(refused, 0) << e;
      EXPECT_EQ(finished, 0) << e;
      break;
    case Answer::RefusedAtEnd:
      EXPECT_EQ(refused, 0) << e;
      EXPECT_EQ(finished, -1) << e;
      EXPECT_NE(e.find("Finaliza_SPED: o arquivo tem erros entre registros"), std::string::npos) << e;
      break;
  }
  if (c.shown) {
    EXPECT_NE(e.find(c.shown), std::string::npos) << e;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sums, SumRulesCases,
    ::testing::Values(
        SumCase{"the valid month", [](Month&) {}, nullptr, Answer::Accepted},
        SumCase{"a society of professionals owing its monthly ISS",
                [](Month& m) { professionals(m, "300,00", "", "300,00"); }, nullptr, Answer::Accepted},
        SumCase{"the society's ISS a cent above its monthly due, judged when block B closes",
                [](Month& m) { professionals(m, "300,00", "", "300,01"); }, "B470-15-1", Answer::RefusedAtEnd,
                "Registro B470, linha 9, campo 15 VL_ISS_REC_UNI, valor \"300,01\""},
        SumCase{"the society's ISS without the deductions of the professionals' ISS",
                [](Month& m) { professionals(m, "300,00", "50,00", "300,00"); }, "B470-15-1", Answer::RefusedAtEnd,
                "(valor calculado: 250,00)"},
        SumCase{"deductions above the society's due: nothing to pay",
                [](Month& m) { professionals(m, "300,00", "350,00", "0"); }, nullptr, Answer::Accepted},
        // A document against its analytic lines (C190), judged when its children are known.
        SumCase{"the document's ICMS a cent above its analytic line's",
                [](Month& m) { set(m, "RegistroC100", 22, "18,01"); }, "C100-22-1", Answer::RefusedAtEnd,
                "Registro C100, linha 11, campo 22 VL_ICMS, valor \"18,01\": VL_ICMS diferente da soma do VL_ICMS "
                "dos registros C190 do documento (valor calculado: 18,00); regra C100-22-1."},
        SumCase{"the document's base a cent above its analytic line",
                [](Month& m) { set(m, "RegistroC100", 21, "100,01"); }, "C100-21-1", Answer::RefusedAtEnd,
                "campo 21 VL_BC_ICMS, valor \"100,01\""},
        SumCase{"the document's ST a cent where its analytic line has none",
                [](Month& m) { set(m, "RegistroC100", 24, "0,01"); }, "C100-24-1", Answer::RefusedAtEnd,
                "(valor calculado: 0,00)"},
        SumCase{"the first of two documents a cent off, judged when the second begins",
                [](Month& m) {
                  addDocument(m, 124);
                  set(m, "RegistroC100", 22, "17,99");
                },
                "C100-22-1", Answer::RefusedAtEnd, "Registro C100, linha 11, campo 22"},
        SumCase{"the second of two documents a cent off",
                [](Month& m) {
                  addDocument(m, 124);
                  set(m, "RegistroC100", 22, "18,01", 1);
                },
                "C100-22-1", Answer::RefusedAtEnd, "Registro C100, linha 14, campo 22"},
        SumCase{"a discount of the document that its items do not have (when it has items)",
                [](Month& m) { set(m, "RegistroC100", 15, "5,00"); }, "C100-15-1.a", Answer::RefusedAtEnd,
                "(valor calculado: 0,00); regra C100-15-1.a."},
        SumCase{"VL_DOC a cent above the analytic lines: a warning",
                [](Month& m) { set(m, "RegistroC100", 12, "100,01"); }, "C100-12-1", Answer::Warned,
                "(valor calculado: 100,00); regra C100-12-1 (aviso"},
        SumCase{"a total with more decimals than its field: only the field's own reason",
                [](Month& m) { set(m, "RegistroC100", 22, "18,001"); }, nullptr, Answer::RefusedAtCall},
        SumCase{"an analytic line with more decimals than its field: the document is not judged",
                [](Month& m) { set(m, "RegistroC190", 7, "17,999"); }, nullptr, Answer::RefusedAtCall},
        SumCase{"a cancelled document with a value: only the presence rule's reason",
                [](Month& m) { insertAfter(m, "RegistroC190", cancelled("100,00")); }, nullptr,
                Answer::RefusedAtCall},
        // Lines of a document's children at any depth, and conditions on the summed lines.
        SumCase{"an inventory a cent above its lines",
                [](Month& m) { inventory(m, "1000,01", {"600,00", "400,00"}); }, "H005-03-1", Answer::RefusedAtEnd,
                "(valor calculado: 1000,00); regra H005-03-1."},
        SumCase{"cents that binary fractions do not add up, a cent off",
                [](Month& m) { inventory(m, "0,31", {"0,10", "0,20"}); }, "H005-03-1", Answer::RefusedAtEnd,
                "(valor calculado: 0,30)"},
        SumCase{"the day's closing stock a thousandth above its tank's",
                [](Month& m) {
                  fuel(m);
                  set(m, "Registro1300", 11, "1199,501");
                },
                "1310-10-1", Answer::RefusedAtEnd, "(valor calculado: 1199,500); regra 1310-10-1."},
        SumCase{"other credits of the CIAP a cent above its G126 lines (two levels down)",
                [](Month& m) { ciap(m, "40,01"); }, "G110-10-3", Answer::RefusedAtEnd,
                "(valor calculado: 40,00); regra G110-10-3."},
        SumCase{"an asset whose entry document applies less ICMS than the asset's (has:G130)",
                [](Month& m) { ciap(m, "40,00", "4000,00"); }, "G125-05-4", Answer::RefusedAtEnd,
                "campo 05 VL_IMOB_ICMS_OP, valor \"4800,00\": VL_IMOB_ICMS_OP maior que a soma do VL_ICMS_OP_APLICADO "
                "dos itens G140 (valor calculado: 4000,00); regra G125-05-4."},
        SumCase{"an adjustment of other debits (E111) left out of its total",
                [](Month& m) { adjusted(m, "BA000001", 4, "0", "18,00"); }, "E110-04-1", Answer::RefusedAtEnd,
                "campo 04 VL_TOT_AJ_DEBITOS, valor \"0,00\": VL_TOT_AJ_DEBITOS diferente da soma dos ajustes E111 de "
                "outros débitos (valor calculado: 5,00)"},
        SumCase{"the payment (E116) a cent below the tax", [](Month& m) { set(m, "RegistroE116", 3, "17,99"); },
                "E110-13-4", Answer::RefusedAtEnd, "(valor calculado: 17,99)"},
        SumCase{"special debits (DEB_ESP) not paid by the E116",
                [](Month& m) { adjusted(m, "BA050001", 15, "5,00", "18,00"); }, "E110-13-4", Answer::RefusedAtEnd, "(valor calculado: 13,00)"},
        // Formulas of one line, judged at its call.
        SumCase{"the balance written as the credit instead of zero (max0)",
                [](Month& m) {
                  creditCarried(m, "30,00", "12,00");
                  set(m, "RegistroE110", 11, "12,00");
                  set(m, "RegistroE110", 13, "12,00");
                  insertAfter(m, "RegistroE110", sample("RegistroE116", {{3, "12,00"}}));
                },
                "E110-11-1", Answer::RefusedAtCall,
                "campo 11 VL_SLD_APURADO, valor \"12,00\": VL_SLD_APURADO diferente do saldo dos débitos menos os "
                "créditos (valor calculado: 0,00); regra E110-11-1."},
        SumCase{"the credit to carry forward left at zero", [](Month& m) { creditCarried(m, "30,00", "0"); },
                "E110-14-1", Answer::RefusedAtCall, "(valor calculado: 12,00)"},
        SumCase{"the tax to pay not less its deductions",
                [](Month& m) { adjusted(m, "BA040001", 12, "5,00", "18,00"); }, "E110-13-1", Answer::RefusedAtCall,
                "(valor calculado: 13,00)"},
        SumCase{"an item's ICMS a cent below its analytic line's",
                [](Month& m) { set(m, "RegistroC170", 15, "17,99"); }, "C190-07-1.a", Answer::RefusedAtCall,
                "Registro C190, linha 13, campo 07 VL_ICMS, valor \"18,00\": VL_ICMS diferente da soma do VL_ICMS "
                "dos itens (C170) com o mesmo CST, CFOP e alíquota (valor calculado: 17,99); regra C190-07-1.a."},
        SumCase{"an analytic line's base apart from its items of the same CST, CFOP and rate",
                [](Month& m) {
                  splitDocument(m);
                  set(m, "RegistroC190", 6, "50,00");  // the items of CFOP 5102 have 60,00
                  set(m, "RegistroC190", 6, "50,00", 1);
                },
                "C190-06-1.a", Answer::RefusedAtCall, "(valor calculado: 60,00); regra C190-06-1.a."},
        SumCase{"the assessment's debits short of the month's exits",
                [](Month& m) { owe(m, "17,00"); }, "E110-02-4", Answer::RefusedAtCall,
                "Registro E110, linha 19, campo 02 VL_TOT_DEBITOS, valor \"17,00\": VL_TOT_DEBITOS diferente da "
                "soma do ICMS das saídas do período (valor calculado: 18,00); regra E110-02-4."},
        SumCase{"an entry's ICMS left out of the credits",
                [](Month& m) {
                  entry(m);
                  owe(m, "0");
                  remove(m, "RegistroE116");
                },
                "E110-06-2", Answer::RefusedAtCall, "(valor calculado: 18,00); regra E110-06-2."},
        SumCase{"an extemporaneous exit among the month's debits",
                [](Month& m) {
                  set(m, "RegistroC100", 6, "01");
                  set(m, "RegistroE110", 15, "18,00");  // DEB_ESP, as it should
                  set(m, "RegistroE116", 3, "36,00");
                },
                "E110-02-4", Answer::RefusedAtCall,
                "(valor calculado: 0,00); regra E110-02-4."},
        SumCase{"ST retained in the state where the month's documents retained none",
                [](Month& m) {
                  insertAfter(m, "RegistroE116", {"RegistroE200", {"BA", "01012025", "31012025"}});
                  insertAfter(m, "RegistroE200",
                              {"RegistroE210",
                               {"1", "0", "0", "0", "0", "0", "5,00", "0", "0", "5,00", "0", "5,00", "0", "0"}});
                  insertAfter(m, "RegistroE210", sample("RegistroE250", {{3, "5,00"}}));
                },
                "E210-08-1", Answer::RefusedAtCall, "(valor calculado: 0,00); regra E210-08-1."},
        SumCase{"an assessment line's IPI missing from the debits",
                [](Month& m) { ipiAssessment(m, "5,00", "0"); }, "E520-03-1", Answer::RefusedAtCall,
                "(valor calculado: 5,00); regra E520-03-1."},
        SumCase{"IPI debits that the month's documents do not have",
                [](Month& m) { ipiAssessment(m, "5,00", "5,00"); }, "E510-06-1.a", Answer::RefusedAtCall,
                "(valor calculado: 0,00); regra E510-06-1.a."},
        SumCase{"a production order that consumes the item it makes",
                [](Month& m) { production(m, "PROD"); }, "K292-02-2", Answer::RefusedAtCall,
                "campo 02 COD_ITEM, valor \"PROD\": código do insumo igual ao de um produto resultante (K291)"},
        SumCase{"an installment above its asset's ICMS over its number of installments",
                [](Month& m) {
                  ciap(m);
                  set(m, "RegistroG125", 10, "100,02");  // 4800,00 over 48 is 100,00
                },
                "G125-10-2", Answer::RefusedAtCall, "(valor calculado: 100,00); regra G125-10-2."},
        SumCase{"a product among its own components",
                [](Month& m) { insertAfter(m, "Registro0200", {"Registro0210", {"ITEM1", "1", "0"}}); }, "0210-02-2",
                Answer::RefusedAtCall, "campo 02 COD_ITEM_COMP, valor \"ITEM1\": item componente igual ao produto"},
        SumCase{"a pump's sales a thousandth above its meters' difference",
                [](Month& m) { fuel(m, "300,501", "100,251"); },
                "1320-11-1", Answer::RefusedAtCall, "(valor calculado: 100,250); regra 1320-11-1."},
        // Near misses that stay accepted.
        SumCase{"two items and two analytic lines that add up to the document", splitDocument, nullptr,
                Answer::Accepted},
        SumCase{"two documents, each with its totals", [](Month& m) { addDocument(m, 124); }, nullptr,
                Answer::Accepted},
        SumCase{"the same amounts written with fewer decimals",
                [](Month& m) {
                  set(m, "RegistroC190", 5, "100");
                  set(m, "RegistroC190", 6, "100,0");
                  set(m, "RegistroC190", 7, "18,0");
                },
                nullptr, Answer::Accepted},
        SumCase{"a discount of the document that its item has",
                [](Month& m) {
                  set(m, "RegistroC100", 15, "5,00");
                  set(m, "RegistroC170", 38, "5,00");
                },
                nullptr, Answer::Accepted},
        SumCase{"a cancelled document, without values nor analytic lines",
                [](Month& m) { insertAfter(m, "RegistroC190", cancelled("")); }, nullptr, Answer::Accepted},
        SumCase{"an inventory whose lines add up to its value",
                [](Month& m) { inventory(m, "1000,00", {"600,00", "400,00"}); }, nullptr, Answer::Accepted},
        SumCase{"cents that binary fractions do not add up exactly",
                [](Month& m) { inventory(m, "0,30", {"0,10", "0,20"}); }, nullptr, Answer::Accepted},
        SumCase{"amounts too large to add up are not judged",
                [](Month& m) { inventory(m, "0,01", {"90000000000000000,00", "90000000000000000,00"}); }, nullptr,
                Answer::Accepted},
        SumCase{"a credit carried forward: the balance is zero, not negative (max0)",
                [](Month& m) { creditCarried(m, "30,00", "12,00"); }, nullptr, Answer::Accepted},
        SumCase{"an adjustment of other debits in its total",
                [](Month& m) { adjusted(m, "BA000001", 4, "5,00", "23,00"); }, nullptr, Answer::Accepted},
        SumCase{"an adjustment of other credits is no debit",
                [](Month& m) { adjusted(m, "BA020001", 8, "5,00", "13,00"); }, nullptr, Answer::Accepted},
        SumCase{"special debits paid by the E116 with the tax",
                [](Month& m) {
                  adjusted(m, "BA050001", 15, "5,00", "23,00");
                  set(m, "RegistroE110", 11, "18,00");
                  set(m, "RegistroE110", 13, "18,00");
                },
                nullptr, Answer::Accepted},
        SumCase{"an item's rate written without decimals, its analytic line's with them",
                [](Month& m) { set(m, "RegistroC170", 14, "18"); }, nullptr, Answer::Accepted},
        SumCase{"an entry's ICMS among the credits",
                [](Month& m) {
                  entry(m);
                  owe(m, "0");
                  set(m, "RegistroE110", 6, "18,00");   // VL_TOT_CREDITOS
                  set(m, "RegistroE110", 14, "18,00");  // VL_SLD_CREDOR_TRANSPORTAR
                  remove(m, "RegistroE116");
                },
                nullptr, Answer::Accepted},
        SumCase{"an extemporaneous exit among the special debits, paid with the tax",
                [](Month& m) {
                  set(m, "RegistroC100", 6, "01");
                  owe(m, "0");
                  set(m, "RegistroE110", 15, "18,00");  // DEB_ESP
                  set(m, "RegistroE116", 3, "18,00");
                },
                nullptr, Answer::Accepted},
        SumCase{"a document without items: its analytic line stands alone",
                [](Month& m) {
                  set(m, "RegistroC100", 3, "0");  // own issue: items not listed
                  remove(m, "RegistroC170");
                  inventory(m, "100,00", {"100,00"});  // the item in use
                },
                nullptr, Answer::Accepted},
        SumCase{"a production order that consumes another item",
                [](Month& m) { production(m, "ITEM1"); }, nullptr, Answer::Accepted},
        SumCase{"an IPI assessment without IPI in the month", [](Month& m) { ipiAssessment(m, "0", "0"); }, nullptr,
                Answer::Accepted},
        SumCase{"fuel moved through one tank and two pumps", [](Month& m) { fuel(m); }, nullptr, Answer::Accepted},
        SumCase{"the day's sales some litres from its pumps', as real files write them",
                [](Month& m) { fuel(m, "300,162"); }, nullptr, Answer::Accepted},
        SumCase{"the CIAP of the month", [](Month& m) { ciap(m); }, nullptr, Answer::Accepted},
        SumCase{"an asset whose entry document applies all its ICMS", [](Month& m) { ciap(m, "40,00", "4800,00"); },
                nullptr, Answer::Accepted}),
    [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace libtest
