// The presence rules: the values of some fields of a record (its situation, its model, a filled
// field) make other fields of the same record required, optional or empty, some in a range of
// periods only. One table of calls, each with its answer and the reasons the error file gives.
#include <utility>

#include "library_fixture.h"

namespace libtest {
namespace {

using Changes = std::vector<std::pair<std::size_t, std::string>>;

// The values with some fields changed; positions as the layout numbers them (02: the first value).
Args with(Args values, const Changes& changes) {
  for (const auto& [position, value] : changes) values.at(position - 2) = value;
  return values;
}

// Only the fields at these positions keep their values; the others are left empty.
Args only(const Args& values, std::initializer_list<std::size_t> kept) {
  Args a(values.size());
  for (const std::size_t position : kept) a.at(position - 2) = values.at(position - 2);
  return a;
}

// A document key of that model (the model is in the key's characters 21 and 22), of document 123.
std::string key(std::string_view model) { return nfeKey(123, model); }

const Args& nfe() { return validRecords().at("RegistroC100"); }

// A C100 of an NFC-e as the guide asks for it: no participant, no ST, IPI, PIS nor COFINS values.
Args nfce() {
  return with(
      nfe(),
      {{4, ""}, {5, "65"}, {9, key("65")}, {23, ""}, {24, ""}, {25, ""}, {26, ""}, {27, ""}, {28, ""}, {29, ""}});
}

// A complementary or special-regime entry that gives only what identifies it.
Args identifiedEntry(const std::string& situation) {
  return only(with(nfe(), {{2, "0"}, {3, "1"}, {6, situation}}), {2, 3, 4, 5, 6, 8, 9, 10});
}

// An entry of an electricity bill (C500, model 06) from a supplier.
Args electricityBill() {
  Args a(39);
  return with(a, {{2, "0"},
                  {3, "1"},
                  {4, "P1"},
                  {5, "06"},
                  {6, "00"},
                  {7, "U"},
                  {9, "01"},
                  {10, "123"},
                  {11, "15012025"},
                  {12, "15012025"},
                  {13, "100,00"},
                  {14, "0"},
                  {15, "100,00"},
                  {26, "1"},
                  {27, "05"}});
}

// An entry of an NF3e (C500, model 66), normal (FIN_DOCE 1), with its key.
Args nf3e() {
  return with(electricityBill(), {{5, "66"}, {7, "001"}, {9, ""}, {26, ""}, {27, ""}, {28, key("66")}, {29, "1"}});
}

// An entry of a CT-e (D100, model 57) from a carrier.
Args cte() {
  Args a(24);
  return with(a, {{2, "0"},         {3, "1"},         {4, "P1"},       {5, "57"},
                  {6, "00"},        {7, "1"},         {9, "77"},       {10, nfeKey(77, "57")},
                  {11, "15012025"}, {12, "15012025"}, {13, "0"},       {15, "50,00"},
                  {16, "0"},        {17, "1"},        {18, "50,00"},   {19, "0"},
                  {20, "0"},        {21, "0"},        {24, "2927408"}, {25, "2927408"}});
}

const Calls kBlockC = {{"Registro0990", {}}, {"RegistroC001", {"0"}}};
// A document's complementary information (C110), under which C113 refers to other documents.
const Calls kUnderComplement = {{"Registro0450", {"INF1", "Informação complementar"}},
                                kBlockC[0],
                                kBlockC[1],
                                {"RegistroC100", {}},
                                {"RegistroC110", {"INF1", ""}}};
const Calls kBlockD = {{"Registro0990", {}}, {"RegistroD001", {"0"}}};

struct PresenceCase {
  const char* what;
  const char* version;  // COD_VER of the file, whose period is the version's first month
  Calls before;         // written first, after 0000 and 0001 (empty values: the valid sample's)
  const char* function;
  Args args;
  std::int32_t result;
  std::vector<std::string> reasons;  // each in one of the call's error lines; none when empty
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.what; }

class PresenceRules : public LibraryTest, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(PresenceRules, AnswerAndReasons) {
  const PresenceCase& c = GetParam();
  openWholeFile(c.version);
  declareCodes();
  // The samples' dates of January 2025 moved into the file's month.
  const Args h = header(c.version);
  for (const auto& [function, args] : c.before)
    ASSERT_EQ(call(function, inPeriodOf(args.empty() ? valid(function) : args, h)), 0) << function << "\n" << errors();
  const std::size_t before = errorLines().size();
  EXPECT_EQ(call(c.function, inPeriodOf(c.args, h)), c.result) << errors();

  std::vector<std::string> reasons = errorLines();
  reasons.erase(reasons.begin(), reasons.begin() + static_cast<std::ptrdiff_t>(before));
  if (c.reasons.empty()) {
    EXPECT_TRUE(reasons.empty()) << errors();
  }
  for (const std::string& part : c.reasons)
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(),
                            [&](const std::string& l) { return l.find(part) != std::string::npos; }))
        << part << "\n"
        << errors();
}

INSTANTIATE_TEST_SUITE_P(
    Writer, PresenceRules,
    ::testing::Values(
        // NFC-e (model 65): no participant, and none of the values it does not carry.
        PresenceCase{"NFC-e without a participant", "019", kBlockC, "RegistroC100", nfce(), 0, {}},
        PresenceCase{"NFC-e naming a participant",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(nfce(), {{4, "P1"}}),
                     -1,
                     {"campo 04 COD_PART, valor \"P1\": em documento com COD_MOD 65 (NFC-e) este campo fica vazio."}},
        PresenceCase{"NFC-e with an IPI of zero",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(nfce(), {{25, "0"}}),
                     -1,
                     {"campo 25 VL_IPI, valor \"0\": em documento com COD_MOD 65 (NFC-e) este campo fica vazio."}},
        PresenceCase{"NFC-e without its key",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(nfce(), {{9, ""}}),
                     -1,
                     {"campo 09 CHV_NFE, valor \"\": em documento com COD_MOD 65 (NFC-e) este campo é obrigatório."}},
        PresenceCase{"NF-e without a participant",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(nfe(), {{4, ""}}),
                     -1,
                     {"campo 04 COD_PART, valor \"\": campo obrigatório não preenchido."}},
        // A document referred to (C113): an NFC-e has no participant, an NF-e has one.
        PresenceCase{"referred NFC-e without a participant",
                     "019",
                     kUnderComplement,
                     "RegistroC113",
                     {"1", "0", "", "65", "1", "", "456", "10012025", nfeKey(456, "65")},
                     0,
                     {}},
        PresenceCase{"referred NF-e without a participant",
                     "019",
                     kUnderComplement,
                     "RegistroC113",
                     {"0", "1", "", "55", "1", "", "456", "10012025", nfeKey(456, "55")},
                     -1,
                     {"campo 04 COD_PART, valor \"\": campo obrigatório não preenchido."}},
        // Complementary (06, 07) and special-regime (08) documents: the fields that identify them are
        // required, the others optional; what is filled is still checked.
        PresenceCase{"complementary entry with identifying fields only",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     identifiedEntry("06"),
                     0,
                     {}},
        PresenceCase{"late complementary entry with identifying fields only",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     identifiedEntry("07"),
                     0,
                     {}},
        PresenceCase{"special-regime entry with identifying fields only",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     identifiedEntry("08"),
                     0,
                     {}},
        PresenceCase{"complementary entry without its participant",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(identifiedEntry("06"), {{4, ""}}),
                     -1,
                     {"campo 04 COD_PART, valor \"\": campo obrigatório não preenchido."}},
        PresenceCase{"complementary entry with a malformed value",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(identifiedEntry("06"), {{12, "1,2,3"}}),
                     -1,
                     {"campo 12 VL_DOC, valor \"1,2,3\""}},
        // The NF-e key: required of every NF-e from April 2012 (special regime included), before
        // that of the informant's own only.
        PresenceCase{"special-regime NF-e without its key",
                     "019",
                     kBlockC,
                     "RegistroC100",
                     with(identifiedEntry("08"), {{9, ""}}),
                     -1,
                     {"campo 09 CHV_NFE, valor \"\": em documento com COD_MOD 55 (NF-e) este campo é obrigatório "
                      "(regra dos períodos a partir de 01/04/2012)."}},
        PresenceCase{"January 2012: a supplier's special-regime NF-e without its key",
                     "005",
                     kBlockC,
                     "RegistroC100_ANTES_ABR2012",
                     with(identifiedEntry("08"), {{9, ""}}),
                     0,
                     {}},
        PresenceCase{"January 2012: an own NF-e without its key",
                     "005",
                     kBlockC,
                     "RegistroC100_ANTES_ABR2012",
                     with(nfe(), {{3, "0"}, {9, ""}}),
                     -1,
                     {"campo 09 CHV_NFE, valor \"\": em documento com COD_MOD 55 e IND_EMIT 0 (NF-e de emissão "
                      "própria) este campo é obrigatório (regra dos períodos até 31/03/2012)."}},
        // Until 2010 a cancelled document left its key empty, own NF-e included.
        PresenceCase{"2010: a cancelled own NF-e with its key",
                     "003",
                     kBlockC,
                     "RegistroC100",
                     only(with(nfe(), {{6, "02"}}), {2, 3, 5, 6, 7, 8, 9}),
                     -1,
                     {"campo 09 CHV_NFE, valor \"" + key("55") +
                      "\": em documento com COD_SIT 02 (cancelado ou denegado, antes de 2011) este campo fica "
                      "vazio (regra dos períodos até 31/12/2010)."}},
        // Electricity and gas bills (C500).
        PresenceCase{"complementary electricity bill with identifying fields only",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     only(with(electricityBill(), {{6, "06"}}), {2, 3, 4, 5, 6, 7, 10, 11}),
                     0,
                     {}},
        // The layout leaves them empty in entries, but files the official validator accepted fill them.
        PresenceCase{"electricity bill entry with its destination and municipality",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     with(electricityBill(), {{31, "1"}, {32, "2927408"}}),
                     0,
                     {}},
        PresenceCase{"cancelled electricity bill with a key",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     with(only(with(electricityBill(), {{6, "02"}}), {2, 3, 5, 6, 7, 10, 11}), {{28, key("66")}}),
                     -1,
                     {"campo 28 CHV_DOCE, valor \"" + key("66") +
                      "\": em documento com COD_SIT 02 e COD_MOD 06 (cancelado) este campo fica vazio."}},
        PresenceCase{"cancelled NF3e with its key",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     only(with(nf3e(), {{6, "02"}}), {2, 3, 5, 6, 7, 10, 11, 28}),
                     0,
                     {}},
        PresenceCase{"cancelled electricity bill with an item",
                     "019",
                     {kBlockC[0],
                      kBlockC[1],
                      {"RegistroC500", only(with(electricityBill(), {{6, "02"}}), {2, 3, 5, 6, 7, 10, 11})}},
                     "RegistroC590",
                     {"000", "1253", "0", "100,00", "0", "0", "0", "0", "0", ""},
                     -1,
                     {"o registro C590 não pode vir abaixo de um registro C500 de documento com COD_SIT 02 "
                      "(cancelado), que não tem registros filhos."}},
        PresenceCase{"NF3e with a consumption class",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     with(nf3e(), {{9, "01"}}),
                     -1,
                     {"campo 09 COD_CONS, valor \"01\": em documento com COD_MOD 66 (NF3e) este campo fica vazio."}},
        PresenceCase{"electricity bill with an NF3e finality",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     with(electricityBill(), {{29, "1"}}),
                     -1,
                     {"campo 29 FIN_DOCE, valor \"1\": em documento com COD_MOD 06 (modelo que não é NF3e) este "
                      "campo fica vazio."}},
        // A rule on a field that a layout version lacks does not hold in it: COD_MOD_DOC_REF came in
        // 2022, so a substitute NF3e of 2021 names the key it replaces without it.
        PresenceCase{"2021: substitute NF3e with the key it replaces",
                     "015",
                     kBlockC,
                     "RegistroC500",
                     with(nf3e(), {{29, "2"}, {30, key("66")}}),
                     0,
                     {}},
        PresenceCase{"2025: substitute NF3e without the model it replaces",
                     "019",
                     kBlockC,
                     "RegistroC500",
                     with(nf3e(), {{29, "2"}, {30, key("66")}}),
                     -1,
                     {"campo 34 COD_MOD_DOC_REF, valor \"\": em documento com FIN_DOCE 2 (substituição) este "
                      "campo é obrigatório.",
                      "campo 30 CHV_DOCE_REF, valor \"" + key("66") +
                          "\": em documento com COD_MOD_DOC_REF vazio (não substitui NF3e) este campo fica vazio."}},
        // Transport documents (D100).
        PresenceCase{"special-regime CT-e entry with identifying fields only",
                     "019",
                     kBlockD,
                     "RegistroD100",
                     only(with(cte(), {{6, "08"}}), {2, 3, 4, 5, 6, 7, 9, 10, 11}),
                     0,
                     {}},
        PresenceCase{"BP-e naming a participant",
                     "019",
                     kBlockD,
                     "RegistroD100",
                     with(cte(), {{2, "1"}, {3, "0"}, {5, "63"}, {10, key("63")}, {17, ""}}),
                     -1,
                     {"campo 04 COD_PART, valor \"P1\": em documento com COD_MOD 63 (BP-e) este campo fica vazio."}},
        PresenceCase{"substitute CT-e without the key it replaces",
                     "019",
                     kBlockD,
                     "RegistroD100",
                     with(cte(), {{13, "3"}}),
                     -1,
                     {"campo 14 CHV_CTE_REF, valor \"\": em documento com TP_CT_E 3 (CT-e de substituição) este "
                      "campo é obrigatório."}},
        PresenceCase{"normal CT-e naming a replaced key",
                     "019",
                     kBlockD,
                     "RegistroD100",
                     with(cte(), {{14, key("57")}}),
                     -1,
                     {"campo 14 CHV_CTE_REF, valor \"" + key("57") +
                      "\": em documento com TP_CT_E 0 (CT-e que não é de substituição) este campo fica vazio."}},
        PresenceCase{"2021: a service without its municipalities",
                     "015",
                     kBlockD,
                     "RegistroD100",
                     with(cte(), {{2, "1"}, {3, "0"}, {24, ""}, {25, ""}}),
                     0,
                     {}},
        PresenceCase{"2025: a service without its municipalities",
                     "019",
                     kBlockD,
                     "RegistroD100",
                     with(cte(), {{2, "1"}, {3, "0"}, {24, ""}, {25, ""}}),
                     -1,
                     {"campo 24 COD_MUN_ORIG, valor \"\": campo obrigatório não preenchido."}},
        // A filled field that makes another required, in a record that is no document.
        PresenceCase{"production order ended without its start",
                     "019",
                     {{"Registro0990", {}}, {"RegistroK001", {"0"}}, {"RegistroK100", {"01012025", "31012025"}}},
                     "RegistroK230",
                     {"", "20012025", "", "ITEM1", "10"},
                     -1,
                     {"campo 02 DT_INI_OP, valor \"\": em registro K230 com DT_FIN_OP preenchido (ordem de "
                      "produção concluída) este campo é obrigatório."}},
        PresenceCase{"production without an order",
                     "019",
                     {{"Registro0990", {}}, {"RegistroK001", {"0"}}, {"RegistroK100", {"01012025", "31012025"}}},
                     "RegistroK230",
                     {"", "", "", "ITEM1", "10"},
                     0,
                     {}}),
    [](const auto& info) { return testName(info.param.what); });

}  // namespace
}  // namespace libtest
