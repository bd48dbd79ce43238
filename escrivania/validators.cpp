// The 81 validators: identifier rules, reference-table look-ups and the value lists of the coded
// fields of the EFD ICMS/IPI layout. A list entry may carry the dates between which the layout
// accepts it; with a file open the entry must be valid on some day of the file's period, otherwise
// in any period. The ICMS tax situation's lists (CST_ICMS, CSOSN, origin) are generated from
// escrivania/data/cst_icms.csv and csosn.csv into code_lists.h.
#include "validators.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

#include "basics.h"
#include "code_lists.h"
#include "identifiers.h"
#include "layout.h"
#include "reference_tables.h"

namespace escrivania {
namespace {

struct Args {
  std::string_view first;
  std::string_view second;
};

using Check = bool (*)(const Args&);

// One accepted value of a coded field, with the days the layout accepts it.
struct Code {
  std::string_view value;
  std::uint32_t from = kNoStart;
  std::uint32_t to = kOpenEnd;
};

// A value of at most three characters as one number: its length, then its bytes.
constexpr std::uint32_t packed(std::string_view v) {
  std::uint32_t key = static_cast<std::uint32_t>(v.size());
  for (char c : v) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

template <const auto& kList>
bool inList(const Args& a) {
  static constexpr auto kKeys = [] {
    std::array<std::uint32_t, std::size(kList)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = packed(kList[i].value);
    return keys;
  }();
  static_assert(std::all_of(std::begin(kList), std::end(kList), [](const Code& c) { return c.value.size() <= 3; }));
  if (a.first.size() > 3) return false;
  const std::uint32_t key = packed(a.first);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return meets(kList[i].from, kList[i].to, currentPeriod());
  }
  return false;
}

// clang-format off

// Two-valued indicators whose codes are 0 and 1: IND_OPER, IND_EMIT, IND_MOV of the block
// openings and of C170, IND_ATIV, COD_FIN, IND_APUR, IND_ARM, IND_NAV, IND_NAT_FRT, IND_VEIC of
// D140, IND_REC of C510/1510, IND_MOV_ST, IND_AJ, TIPO_MEDICAO, COD_DOC_IMP, COD_DA, IND_PROF,
// IND_ESC, IND_SOC and IND_PREPAGO.
constexpr Code kZeroOne[] = {{"0"}, {"1"}};
// TP_PROD (C173), IND_PROP (H010), OPER (C105), IND_OBR (B460), IND_TP_LEIAUTE (K010),
// TIP_FAT (D700). OPER's "2" (refusal of receipt) came with a later guide whose start date the
// sources on hand do not give.
constexpr Code kZeroOneTwo[] = {{"0"}, {"1"}, {"2"}};
// IND_FRT_RED (D130), IND_TFA (D150), IND_DED (B460), IND_PROC of E112, E116, E250, E312, E316,
// 1922 and 1926.
constexpr Code kZeroOneTwoNine[] = {{"0"}, {"1"}, {"2"}, {"9"}};
// IDENT_MERC (0300).
constexpr Code kOneTwo[] = {{"1"}, {"2"}};
// TP_LIGACAO (C500, 1500) and FIN_DOCe of C500.
constexpr Code kOneTwoThree[] = {{"1"}, {"2"}, {"3"}};
// IND_DEST (C500).
constexpr Code kIndDest[] = {{"1"}, {"2"}, {"9"}};
// FIN_DOCe of D700 (NFCom): normal, substitution, adjustment.
constexpr Code kFinDoceNfcom[] = {{"0"}, {"3"}, {"4"}};

// IND_CARGA of C115 and D161 (kind of transport).
constexpr Code kIndCarga[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"9"}};
// IND_PROC of C111, which alone has 3 - SECEX/SRF.
constexpr Code kIndProcC111[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"9"}};
// IND_MED of C173: reference of the ICMS-ST base of a medicine.
constexpr Code kIndMed[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}};
// Table 4.1.1, document models of the ICMS. Start dates where the guide gives them: CT-e OS from
// April 2017, BP-e from 2018, NF3e from 2020.
constexpr Code kModelos[] = {
    {"01"}, {"1B"}, {"02"}, {"2D"}, {"2E"}, {"04"}, {"06"}, {"07"}, {"08"}, {"8B"}, {"09"}, {"10"},
    {"11"}, {"13"}, {"14"}, {"15"}, {"16"}, {"18"}, {"21"}, {"22"}, {"26"}, {"27"}, {"28"}, {"29"},
    {"55"}, {"57"}, {"59"}, {"60"}, {"62"}, {"63", 20180101}, {"65"}, {"66", 20200101},
    {"67", 20170401}};
// Table 4.4.2, consumption classes of piped water (COD_CONS of documents of model 29).
constexpr Code kConsumoAgua[] = {
    {"00"}, {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"06"}, {"07"},
    {"20"}, {"21"}, {"22"}, {"23"}, {"24"}, {"25"}, {"26"}, {"27"},
    {"80"},
    {"90"}, {"91"}, {"92"}, {"93"}, {"94"}, {"95"}, {"96"}, {"97"},
    {"99"}};
// Table 4.1.2, situation of the document; 04 (denied) and 05 (number voided) end with 2022.
constexpr Code kCodSit[] = {
    {"00"}, {"01"}, {"02"}, {"03"}, {"04", kNoStart, 20221231}, {"05", kNoStart, 20221231},
    {"06"}, {"07"}, {"08"}};
// IND_TIT of C140 (kind of credit title).
constexpr Code kIndTit[] = {{"00"}, {"01"}, {"02"}, {"03"}, {"99"}};
// IND_SERV of D530 (kind of communication service).
constexpr Code kIndServ[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"9"}};
// IND_PERFIL of 0000.
constexpr Code kPerfil[] = {{"A"}, {"B"}, {"C"}};
// IND_FRT of C100 and D100; 3 and 4 (own transport) since 2018. The meaning of 0, 1 and 2 changed
// in 2012 and 2018, their codes did not.
constexpr Code kIndFrt[] = {{"0"}, {"1"}, {"2"}, {"3", 20180101}, {"4", 20180101}, {"9"}};
// TIPO_ITEM of 0200.
constexpr Code kTipoItem[] = {
    {"00"}, {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"06"}, {"07"}, {"08"}, {"09"}, {"10"}, {"99"}};
// IND_PGTO of C100: 2 - others since July 2012; 9 - without payment stays valid.
constexpr Code kIndPgto[] = {{"0"}, {"1"}, {"2", 20120701}, {"9"}};
// IND_PGTO in the form before July 2012.
constexpr Code kIndPgtoAnt[] = {{"0"}, {"1"}, {"9"}};
// IND_VEIC_OPER of C175.
constexpr Code kIndVeicOper[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"9"}};
// IND_REC of D510 (kind of revenue of communication services).
constexpr Code kIndRecD510[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"9"}};
// IND_DOC of E530 (origin of the document of an IPI adjustment); 3 - fiscal document since 2018.
constexpr Code kIndDocE530[] = {{"0"}, {"1"}, {"2"}, {"3", 20180101}, {"9"}};
// IND_DOC of 1100 (export declaration); 2 - single export declaration (DU-E) since 2018.
constexpr Code kIndDoc1100[] = {{"0"}, {"1"}, {"2", 20180101}};
// TP_CHC of 1100 (kind of bill of lading).
constexpr Code kTpChc[] = {
    {"01"}, {"02"}, {"03"}, {"04"}, {"06"}, {"07"}, {"08"}, {"09"}, {"10"}, {"11"}, {"12"},
    {"13"}, {"14"}, {"16"}, {"17"}, {"18"}, {"19"}, {"20"}, {"91"}, {"92"}, {"93"}, {"99"}};
// COD_NAT_CC of 0500.
constexpr Code kNatCc[] = {{"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"09"}};
// IND_CTA of 0500: synthetic or analytic.
constexpr Code kIndCta[] = {{"S"}, {"A"}};
// TIPO_MOV of G125.
constexpr Code kTipoMov[] = {{"SI"}, {"IM"}, {"IA"}, {"CI"}, {"MC"}, {"BA"}, {"AT"}, {"PE"}, {"OT"}};
// COD_DISP of 1700.
constexpr Code kCodDisp[] = {{"00"}, {"01"}, {"02"}, {"03"}, {"04"}, {"05"}};
// COD_GRUPO_TENSAO of C500 and 1500.
constexpr Code kGrupoTensao[] = {
    {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"06"}, {"07"}, {"08"}, {"09"}, {"10"}, {"11"}, {"12"},
    {"13"}, {"14"}};
// TP_ASSINANTE of D500.
constexpr Code kTpAssinante[] = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}};
// IND_APUR_ICMS of 1900: apurações 4 to 6 (codes 6 to 8) since 2014.
constexpr Code kIndApurIcms[] = {{"3"}, {"4"}, {"5"}, {"6", 20140101}, {"7", 20140101}, {"8", 20140101}};
// Table 4.3.2, tax situation of the IPI.
constexpr Code kCstIpi[] = {
    {"00"}, {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"49"},
    {"50"}, {"51"}, {"52"}, {"53"}, {"54"}, {"55"}, {"99"}};
// Tables 4.3.3 and 4.3.4, tax situation of the PIS and of the COFINS (the same codes).
constexpr Code kCstPisCofins[] = {
    {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"06"}, {"07"}, {"08"}, {"09"}, {"49"},
    {"50"}, {"51"}, {"52"}, {"53"}, {"54"}, {"55"}, {"56"},
    {"60"}, {"61"}, {"62"}, {"63"}, {"64"}, {"65"}, {"66"}, {"67"},
    {"70"}, {"71"}, {"72"}, {"73"}, {"74"}, {"75"}, {"98"}, {"99"}};
// TP_RESIDUO of 1391.
constexpr Code kTpResiduo[] = {{"01"}, {"02"}, {"03"}, {"04"}};
// Table 4.5.5, classification of IPI taxpayers (CLAS_ESTAB_IND of 0002).
constexpr Code kClasEstab[] = {{"00"}, {"01"}, {"02"}, {"03"}, {"04"}, {"05"}, {"06"}, {"07"}, {"08"}, {"09"}};
// clang-format on

// The layout version (three digits) must be the one in force on the file's final date.
bool codLeiaute(const Args& a) {
  if (a.first.size() != 3 || !allDigits(a.first)) return false;
  const Period period = currentPeriod();
  const Period onEnd = period == kAnyPeriod ? kAnyPeriod : Period{period.to, period.to};
  for (const layout::LayoutVersion& v : layout::kLayoutVersions)
    if (v.number == toNumber(a.first)) return meets(v.from, v.to, onEnd);
  return false;
}

// Whether an entry of the code in a generated list is valid on some day of the file's period.
bool datedCode(std::span<const codes::DatedCode> list, std::uint32_t code) {
  auto it = std::lower_bound(list.begin(), list.end(), code,
                             [](const codes::DatedCode& e, std::uint32_t c) { return e.code < c; });
  const Period period = currentPeriod();
  for (; it != list.end() && it->code == code; ++it) {
    if (meets(it->from, it->to, period)) return true;
  }
  return false;
}

constexpr bool sortedByCode(std::span<const codes::DatedCode> list) {
  return std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
}
static_assert(sortedByCode(codes::kCstIcms) && sortedByCode(codes::kCsosn) && sortedByCode(codes::kOrigins));

// Origin of the goods (table A of the ICMS tax situation), one digit.
bool origem(const Args& a) {
  return a.first.size() == 1 && allDigits(a.first) && datedCode(codes::kOrigins, toNumber(a.first));
}

// ICMS tax situation: origin (table A) and taxation (table B), or the three-digit CSOSN of a
// Simples Nacional company; both lists dated. 102, 300 and 500 are in both, with their own dates.
bool cstIcms(const Args& a) {
  if (a.first.size() != 3 || !allDigits(a.first)) return false;
  const std::uint32_t code = toNumber(a.first);
  return datedCode(codes::kCstIcms, code) || datedCode(codes::kCsosn, code);
}

bool municipio(const Args& a) {
  if (a.first.size() != 7 || !allDigits(a.first)) return false;
  if (const auto tables = currentTables()) return tables->municipio.contains(toNumber(a.first), currentPeriod());
  return isMunicipioByRule(a.first);
}

// CFOP: four digits, or the usual written form "5.301"; group titles are not codes.
bool cfop(const Args& a) {
  std::string_view v = a.first;
  char digits[4];
  if (v.size() == 5 && v[1] == '.') {
    digits[0] = v[0];
    std::copy(v.begin() + 2, v.end(), digits + 1);
  } else if (v.size() == 4) {
    std::copy(v.begin(), v.end(), digits);
  } else {
    return false;
  }
  const std::string_view code(digits, 4);
  if (!allDigits(code)) return false;
  if (const auto tables = currentTables()) return tables->cfop.contains(toNumber(code), currentPeriod());
  const bool title = code.substr(2) == "00" || code.substr(2) == "50";
  return std::string_view("123567").find(code[0]) != std::string_view::npos && !title;
}

bool ncm(const Args& a) {
  if (a.first.size() != 8 || !allDigits(a.first)) return false;
  if (const auto tables = currentTables()) return tables->ncm.contains(toNumber(a.first), currentPeriod());
  const std::uint32_t chapter = toNumber(a.first.substr(0, 2));
  return chapter >= 1 && chapter <= 97 && chapter != 77;
}

// Country (BACEN code): five digits, or four for the same code without its leading zero.
bool pais(const Args& a) {
  if ((a.first.size() != 5 && a.first.size() != 4) || !allDigits(a.first)) return false;
  const std::uint32_t code = toNumber(a.first);
  if (const auto tables = currentTables()) return tables->pais.contains(code, currentPeriod());
  return code != 0;
}

struct Validator {
  ValidatorId id;
  Check check;
};

// clang-format off
constexpr Validator kValidators[] = {
    {ValidatorId::vCEP, [](const Args& a) { return isCep(a.first); }},
    {ValidatorId::vUF, [](const Args& a) { return isUf(a.first); }},
    {ValidatorId::vCPF, [](const Args& a) { return isCpf(a.first); }},
    {ValidatorId::vCNPJ, [](const Args& a) { return isCnpj(a.first); }},
    {ValidatorId::vInscEst, [](const Args& a) { return isInscricaoEstadual(a.first, a.second); }},
    {ValidatorId::vInd_tipo_operacao, inList<kZeroOne>},
    {ValidatorId::vMovimento, inList<kZeroOne>},
    {ValidatorId::vCod_Municipio, municipio},
    {ValidatorId::vInd_origem, origem},
    {ValidatorId::vCOD_CFOP, cfop},
    {ValidatorId::vCod_Leiaute, codLeiaute},
    {ValidatorId::vInd_tipo_transporte, inList<kIndCarga>},
    {ValidatorId::vInd_origem_processo, inList<kIndProcC111>},
    {ValidatorId::vCOD_NCM, ncm},
    {ValidatorId::vCOD_PAIS, pais},
    {ValidatorId::vInd_emitente_titulo, inList<kZeroOne>},
    {ValidatorId::vInd_tipo_referencia_base, inList<kIndMed>},
    {ValidatorId::vCod_modelo_documento_fiscal_4_1_1, inList<kModelos>},
    {ValidatorId::vCod_classific_item_4_4_2, inList<kConsumoAgua>},
    {ValidatorId::vInd_natureza_frete, inList<kZeroOne>},
    {ValidatorId::vInd_emitente_documento_fiscal, inList<kZeroOne>},
    {ValidatorId::vCod_situacao_documento_fiscal, inList<kCodSit>},
    {ValidatorId::vInd_tipo_receita, inList<kZeroOne>},
    {ValidatorId::vInd_tipo_titulo_credito, inList<kIndTit>},
    {ValidatorId::vInd_tipo_veiculo_transportador, inList<kZeroOne>},
    {ValidatorId::vInd_tipo_transporte_carga_coletada, inList<kIndCarga>},
    {ValidatorId::vInd_tipo_servico_prestado, inList<kIndServ>},
    {ValidatorId::vIND_PERFIL, inList<kPerfil>},
    {ValidatorId::vIND_ATIV, inList<kZeroOne>},
    {ValidatorId::vInd_tipo_frete, inList<kIndFrt>},
    {ValidatorId::vCOD_FIN, inList<kZeroOne>},
    {ValidatorId::vIND_MOV, inList<kZeroOne>},
    {ValidatorId::vTIPO_ITEM, inList<kTipoItem>},
    {ValidatorId::vIND_OPER, inList<kZeroOne>},
    {ValidatorId::vIND_PGTO, inList<kIndPgto>},
    {ValidatorId::vCOD_DOC_IMP, inList<kZeroOne>},
    {ValidatorId::vIND_APUR, inList<kZeroOne>},
    {ValidatorId::vTP_PROD, inList<kZeroOneTwo>},
    {ValidatorId::vIND_ARM, inList<kZeroOne>},
    {ValidatorId::vIND_VEIC_OPER, inList<kIndVeicOper>},
    {ValidatorId::vIND_FRT_RED, inList<kZeroOneTwoNine>},
    {ValidatorId::vIND_NAV, inList<kZeroOne>},
    {ValidatorId::vIND_TFA, inList<kZeroOneTwoNine>},
    {ValidatorId::vIND_REC, inList<kIndRecD510>},
    {ValidatorId::vIND_MOV_ST, inList<kZeroOne>},
    {ValidatorId::vIND_AJ, inList<kZeroOne>},
    {ValidatorId::vIND_DOC, inList<kIndDocE530>},
    {ValidatorId::vIND_PROP, inList<kZeroOneTwo>},
    {ValidatorId::vIND_DOC_Informe_tipo_documento, inList<kIndDoc1100>},
    {ValidatorId::vTP_CHC, inList<kTpChc>},
    {ValidatorId::vTIPO_MEDICAO, inList<kZeroOne>},
    {ValidatorId::vIDENT_MERC, inList<kOneTwo>},
    {ValidatorId::vCOD_NAT_CC, inList<kNatCc>},
    {ValidatorId::vIND_CTA, inList<kIndCta>},
    {ValidatorId::vTIPO_MOV, inList<kTipoMov>},
    {ValidatorId::vCOD_DISP, inList<kCodDisp>},
    {ValidatorId::vTP_LIGACAO, inList<kOneTwoThree>},
    {ValidatorId::vCOD_GRUPO_TENSAO, inList<kGrupoTensao>},
    {ValidatorId::vTP_ASSINANTE, inList<kTpAssinante>},
    {ValidatorId::vOPER, inList<kZeroOneTwo>},
    {ValidatorId::vIND_APUR_ICMS, inList<kIndApurIcms>},
    {ValidatorId::vCST_ICMS, cstIcms},
    {ValidatorId::vCST_IPI, inList<kCstIpi>},
    {ValidatorId::vCST_PIS, inList<kCstPisCofins>},
    {ValidatorId::vCST_COFINS, inList<kCstPisCofins>},
    {ValidatorId::vIND_PGTO_ANT, inList<kIndPgtoAnt>},
    {ValidatorId::vIND_DED, inList<kZeroOneTwoNine>},
    {ValidatorId::vIND_PROC, inList<kZeroOneTwoNine>},
    {ValidatorId::vIND_OBR, inList<kZeroOneTwo>},
    {ValidatorId::vIND_PROF, inList<kZeroOne>},
    {ValidatorId::vIND_ESC, inList<kZeroOne>},
    {ValidatorId::vIND_SOC, inList<kZeroOne>},
    {ValidatorId::vFIN_DOCe, inList<kOneTwoThree>},
    {ValidatorId::vIND_DEST, inList<kIndDest>},
    {ValidatorId::vTP_RESIDUO, inList<kTpResiduo>},
    {ValidatorId::vCLAS_ESTAB_IND, inList<kClasEstab>},
    {ValidatorId::vCOD_DA, inList<kZeroOne>},
    {ValidatorId::vIND_TP_LEIAUTE, inList<kZeroOneTwo>},
    {ValidatorId::vFIN_DOCe2, inList<kFinDoceNfcom>},
    {ValidatorId::vTIPO_FAT, inList<kZeroOneTwo>},
    {ValidatorId::vIND_PREPAGO, inList<kZeroOne>},
};
// clang-format on

// The rule of each validator, by id: every validator that the library exports has exactly one.
constexpr auto kChecks = [] {
  std::array<Check, kValidatorCount> checks{};
  for (const Validator& v : kValidators) checks[static_cast<std::size_t>(v.id)] = v.check;
  return checks;
}();
constexpr bool eachValidatorOnce() {
  std::array<int, kValidatorCount> rules{};
  for (const Validator& v : kValidators) ++rules[static_cast<std::size_t>(v.id)];
  return std::all_of(rules.begin(), rules.end(), [](int n) { return n == 1; });
}
static_assert(eachValidatorOnce(), "one rule for each exported validator");

// The bytes of a text, at most one past the longest value any validator accepts, so that a huge
// text costs no more than a short one.
constexpr std::size_t kLongestValue = 64;
std::string_view boundedBytes(esc::Text t) {
  if (t == nullptr) return {};
  std::size_t n = 0;
  while (n <= kLongestValue && t[n] != '\0') ++n;
  return {t, n};
}

std::uint8_t run(ValidatorId id, const Args& args) {
  if (id >= ValidatorId::None) return 0;
  try {
    return kChecks[static_cast<std::size_t>(id)](args) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

bool loadReferenceTables(std::string_view folder, std::string& reason) {
  try {
    const std::string utf8 = esc::toUtf8(folder);
    const std::filesystem::path path(std::u8string(utf8.begin(), utf8.end()));
    auto tables = readReferenceTables(path, reason);
    if (!tables) return false;
    installTables(std::move(tables));
    return true;
  } catch (const std::exception& e) {
    reason = std::string("arquivos de referência não puderam ser lidos: ") + e.what();
    return false;
  }
}

void setFilePeriod(std::string_view start, std::string_view end) {
  const auto from = parseDate(start);
  const auto to = parseDate(end);
  storePeriod(from && to && *from <= *to ? Period{*from, *to} : kAnyPeriod);
}

void clearFilePeriod() { storePeriod(kAnyPeriod); }

std::uint8_t validate(ValidatorId validator, std::initializer_list<esc::Text> args) {
  Args values;
  auto it = args.begin();
  if (it != args.end()) values.first = boundedBytes(*it++);
  if (it != args.end()) values.second = boundedBytes(*it);
  return run(validator, values);
}

std::uint8_t validateValues(ValidatorId validator, std::string_view first, std::string_view second) {
  return run(validator, {first, second});
}

std::uint8_t validateValues(std::string_view validator, std::string_view first, std::string_view second) {
  return run(validatorNamed(validator).value_or(ValidatorId::None), {first, second});
}

bool isValidator(std::string_view validator) { return validatorNamed(validator).has_value(); }

}  // namespace escrivania
