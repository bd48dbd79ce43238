// The page "Funções Adicionais" pressed through the console core against the recording library.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>

#include "console.h"
#include "function_table.h"
#include "pages.h"
#include "pages_fixture.h"
#include "recording.h"

namespace {

// Every test reads the page's buttons through this span, either by walking all of them or by
// searching it by caption.
std::span<const app::Button> page() { return pages::kFuncoesAdicionais.buttons; }

// Searches by exact caption and returns the first match, so a second button with the same caption
// could never be reached. A missing caption throws, which fails the calling test instead of
// returning a reference to nothing.
const app::Button& button(std::string_view caption) {
  for (const app::Button& b : page())
    if (b.caption == caption) return b;
  throw std::runtime_error("no button " + std::string(caption) + " on the validation page");
}

// Decides which dialog a press must produce: Validation buttons answer in a "box", and every other
// button answers through the plain "message" dialog.
bool isValidation(const app::Button& b) { return b.action.kind == app::Kind::Validation; }

// Adds nothing of its own: press, form and dialogs all come from PagesFixture.
class ValidationPage : public PagesFixture {};

// Each button is pressed once and its recorded call is checked against the function table. Calls
// are then counted per function and compared with a map that gives every Validator in
// esc::kFunctions the count 1, plus Info_Versao. A validator reached by two buttons would count 2,
// and one that no button reaches would be absent, so either case fails the final comparison.
TEST_F(ValidationPage, EveryValidatorIsCalledByExactlyOneButtonAndTheVersionByOne) {
  std::map<std::string, int> pressesPerFunction;
  for (const app::Button& b : page()) {
    const Pressed pressed = press(b);
    const Shown shown = pressed.dialog();
    const recording::Call& call = pressed.call;
    // The row names the function it calls, as the console's other views of a button rely on.
    EXPECT_EQ(app::functionsCalled(b), std::vector<std::string_view>{call.function}) << b.caption;
    const esc::FunctionInfo* info = esc::findFunction(call.function);
    ASSERT_NE(info, nullptr) << call.function;
    // The arguments passed must match the table's argumentCount exactly, so a one-argument
    // validator that is handed two fails here.
    EXPECT_EQ(call.args.size(), static_cast<std::size_t>(info->argumentCount)) << b.caption;
    EXPECT_TRUE(call.headersWellFormed) << b.caption;
    // Validators answer in their own box, never through the result handler's plain dialog.
    EXPECT_EQ(shown.dialog, isValidation(b) ? "box" : "message") << b.caption;
    EXPECT_EQ(shown.icon, app::Icon::None) << b.caption;
    // The key is a std::string, so these counts compare directly with the expected map built from
    // the table's names.
    ++pressesPerFunction[call.function];
  }

  std::map<std::string, int> expected;
  for (const esc::FunctionInfo& f : esc::kFunctions)
    if (f.kind == esc::FunctionKind::Validator) expected[std::string(f.name)] = 1;
  // Pins the table at 81 validators, so a change to the table stops the test here rather than
  // showing up only as a map mismatch.
  ASSERT_EQ(expected.size(), 81u);
  // Info_Versao is not of kind Validator, but one button calls it, so it is added by hand with a
  // count of 1.
  expected["Info_Versao"] = 1;
  EXPECT_EQ(pressesPerFunction, expected);
}

// Zero is the only invalid byte. Each button's two texts differ in their last word alone, and its
// box caption does not depend on the verdict.
TEST_F(ValidationPage, VerdictByteChoosesTheTextAndNeverTheCaption) {
  // Six buttons end their invalid text in a lower-case "inválido".
  const std::vector<std::string_view> lowerCase = {"Ind tipo transporte",     "Origem do processo",
                                                   "Ind tipo titulo credito", "Ind tip veiculo transp",
                                                   "transp carga coletada",   "Ind tipo servi prestado"};
  // Counts the validation buttons whose caption is in lowerCase. The final check of 6 also proves
  // that every listed caption exists on the page as a validation button.
  int lowerCaseSeen = 0;
  for (const app::Button& b : page()) {
    if (!isValidation(b)) continue;
    const std::string_view fn = b.action.function;
    std::map<int, Shown> byVerdict;
    // 2 and 255 must show the same text as 1, so any nonzero verdict byte counts as valid. Each
    // verdict is set for this button's function before its own press.
    for (int verdict : {0, 1, 2, 255}) {
      recording::setResult(fn, verdict);
      byVerdict[verdict] = press(b).dialog();
    }
    const std::string& valid = byVerdict[1].text;
    const std::string& invalid = byVerdict[0].text;
    EXPECT_EQ(byVerdict[2].text, valid) << b.caption;
    EXPECT_EQ(byVerdict[255].text, valid) << b.caption;
    EXPECT_EQ(valid, b.action.validText) << b.caption;
    EXPECT_EQ(invalid, b.action.invalidText) << b.caption;

    // Picks the invalid word by case: the six listed captions expect " inválido", and all others
    // expect " Inválido".
    const bool lower = std::ranges::find(lowerCase, b.caption) != lowerCase.end();
    lowerCaseSeen += lower ? 1 : 0;
    const std::string_view validWord = " Válido";
    const std::string_view invalidWord = lower ? " inválido" : " Inválido";
    ASSERT_TRUE(valid.ends_with(validWord)) << b.caption << ": " << valid;
    ASSERT_TRUE(invalid.ends_with(invalidWord)) << b.caption << ": " << invalid;
    // Strips each last word and compares what remains. For example, "Integridade de CEP Válido"
    // without " Válido" and "Integridade de CEP Inválido" without " Inválido" both leave
    // "Integridade de CEP".
    EXPECT_EQ(valid.substr(0, valid.size() - validWord.size()), invalid.substr(0, invalid.size() - invalidWord.size()))
        << b.caption;

    // The caption, dialog kind and icon are checked under all four verdicts, so the box never
    // changes with the verdict.
    for (const auto& [verdict, shown] : byVerdict) {
      EXPECT_EQ(shown.dialog, "box") << b.caption << " verdict " << verdict;
      EXPECT_EQ(shown.caption, b.action.boxCaption) << b.caption << " verdict " << verdict;
      EXPECT_EQ(shown.icon, app::Icon::None) << b.caption << " verdict " << verdict;
    }
  }
  EXPECT_EQ(lowerCaseSeen, 6);
}

// A per-function result overrides the default verdict. vCEP is set to 2 and shows Válido even
// though the default is 0. UF has no result of its own, so it follows the default: 0 makes it
// Inválido, and changing the default to 255 makes it Válido.
TEST_F(ValidationPage, DefaultVerdictAndPerFunctionVerdictBothReachTheBox) {
  recording::setDefaultVerdict(0);
  recording::setResult("vCEP", 2);
  EXPECT_EQ(press(button("CEP")).dialog().text, "Integridade de CEP Válido");
  EXPECT_EQ(press(button("UF")).dialog().text, "Integridade de UF Inválido");
  recording::setDefaultVerdict(255);
  EXPECT_EQ(press(button("UF")).dialog().text, "Integridade de UF Válido");
}

// Texts shared by several buttons: only the box caption tells the buttons apart.
TEST_F(ValidationPage, SharedTextsAreToldApartByTheirBoxCaptions) {
  // box is the expected caption of the dialog box. The texts are compared byte for byte, including
  // leading blanks and the case of the last word.
  struct Case {
    std::string_view caption;
    std::string valid, invalid, box;
  };
  const std::vector<std::vector<Case>> groups = {
      {{"IND_OPER", "Indicador do tipo de operação Válido", "Indicador do tipo de operação Inválido", "vIND_OPER"},
       {"OPER", "Indicador do tipo de operação Válido", "Indicador do tipo de operação Inválido", "vOPER"},
       {"Tipo Operação", "Indicador do tipo de operação Válido", "Indicador do tipo de operação Inválido",
        "vInd_tipo_operacao"}},
      {{"IND_PGTO", "Indicador do tipo de pagamento Válido", "Indicador do tipo de pagamento Inválido", "vIND_PGTO"},
       {"IND_PGTO_ANT", "Indicador do tipo de pagamento Válido", "Indicador do tipo de pagamento Inválido",
        "vIND_PGTO_ANT"}},
      {{"IND_REC", "Indicador do tipo de receita Válido", "Indicador do tipo de receita Inválido", "vIND_REC"},
       {"Ind Tipo Receita", " Indicador do tipo de receita Válido", " Indicador do tipo de receita Inválido",
        "vInd_tipo_receita"}},
      {{"vIND_PROC", "Indicador da origem do processo Válido", "Indicador da origem do processo Inválido", "vIND_PROC"},
       {"Origem do processo", "Indicador da origem do processo Válido", "Indicador da origem do processo inválido",
        "vInd_origem_processo"}},
      {{"FIN_DOCe", "Finalidade da emissão do documento eletrônico Válido",
        "Finalidade da emissão do documento eletrônico Inválido", "vFIN_DOCe"},
       {"FIN_DOCe2", "Finalidade da emissão do documento eletrônico Válido",
        "Finalidade da emissão do documento eletrônico Inválido", "FIN_DOCe"}},
  };
  // Each button is pressed under verdict 1 and then under verdict 0, and its box caption is
  // collected for the distinctness check.
  for (const auto& group : groups) {
    std::vector<std::string> boxes;
    for (const Case& c : group) {
      const app::Button& b = button(c.caption);
      recording::setResult(b.action.function, 1);
      EXPECT_EQ(press(b).dialog(), (Shown{"box", c.box, c.valid})) << c.caption;
      recording::setResult(b.action.function, 0);
      EXPECT_EQ(press(b).dialog(), (Shown{"box", c.box, c.invalid})) << c.caption;
      boxes.push_back(c.box);
    }
    // After sorting, adjacent_find returns end only when no two neighbours are equal, meaning
    // every box caption in the group is different. For example, "vIND_PGTO" and "vIND_PGTO_ANT"
    // pass.
    std::ranges::sort(boxes);
    EXPECT_EQ(std::ranges::adjacent_find(boxes), boxes.end()) << group.front().caption;
  }
}

// Names and words that look like slips are the console's own and stay as they are.
TEST_F(ValidationPage, OddNamesAndSpellingsStandAsTheyAre) {
  struct Case {
    std::string_view caption;
    std::string function, valid, box;
  };
  // The function called and the box caption need not match the button caption. The COD_CA button
  // calls vCOD_DA, and the CST_COFINS box is captioned "vCOFINS". Double spaces and leading blanks
  // are part of the expected text.
  const Case cases[] = {
      {"COD_CA", "vCOD_DA", "Código do modelo do documento de arrecadação Válido", "vCOD_DA"},
      {"CST_COFINS", "vCST_COFINS", "Código da Situação Tributária referente ao COFINS Válido", "vCOFINS"},
      {"Codigo do Leiaute", "vCod_Leiaute", "Codigo do Laiaute Válido", "vCod_Leiaute"},
      {"IND_SOC", "vIND_SOC", "Indicador de  participação societária Válido", "vIND_SOC"},
      {"Movimento", "vMovimento", " Valor Para o Movimento Válido", "Verifica_Movimento"},
      {"IND_TP_LEIAUTE", "vIND_TP_LEIAUTE", "Indicador de tipo de leiaute adotado Válido", "IND_TP_LEIAUTE"},
  };
  for (const Case& c : cases) {
    // Clearing the recording here leaves functionNames holding only the call made by this press.
    recording::reset();
    EXPECT_EQ(press(button(c.caption)).dialog(), (Shown{"box", c.box, c.valid})) << c.caption;
    EXPECT_EQ(recording::functionNames(), std::vector<std::string>{c.function}) << c.caption;
  }
}

// Clicks through form directly and inspects recording::calls, so the test sees the exact argument
// list passed to the library.
TEST_F(ValidationPage, ArgumentsReachTheLibraryAsFixedTexts) {
  struct Case {
    std::string_view caption;
    Args args;
  };
  const Case cases[] = {
      {"Insc. Est.", {std::nullopt, std::nullopt}},  // two empty texts: two null pointers
      {"UF", {"DF"}},
      {"CNPJ", {"11222333000181"}},
      {"CFOP", {"5.301"}},
      {"CEP", {"40301110"}},
      {"Versão da DLL", {}},
  };
  for (const Case& c : cases) {
    recording::reset();
    form.click(button(c.caption));
    const auto calls = recording::calls();
    // Each click must produce exactly one library call. The "Versão da DLL" case checks that the
    // version call receives no arguments at all.
    ASSERT_EQ(calls.size(), 1u) << c.caption;
    EXPECT_EQ(calls[0].args, c.args) << c.caption;
    EXPECT_TRUE(calls[0].headersWellFormed) << c.caption;
  }
}

// Both int32 extremes and the negative values must print as ordinary signed decimals, inside the
// fixture's dialogs.title.
TEST_F(ValidationPage, VersionIsShownAloneInPlainDecimal) {
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0"},   {-1, "-1"}, {1, "1"}, {30000, "30000"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
      {-7, "-7"}, {10, "10"},
  };
  for (const auto& [version, text] : cases) {
    recording::setResult("Info_Versao", version);
    // -1 and 0 are not results to report: the plain dialog holds the number and nothing else.
    EXPECT_EQ(press(button("Versão da DLL")).dialog(), (Shown{"message", dialogs.title, text})) << version;
  }
  // There is no reset between cases, so the names accumulate: one Info_Versao call per case, eight
  // in all.
  EXPECT_EQ(recording::functionNames(), std::vector<std::string>(std::size(cases), "Info_Versao"));
}

// Changing vCEP's result between the two clicks changes what the second dialog says. With no
// result set for Info_Versao, both version presses show "0".
TEST_F(ValidationPage, EachPressCallsAgainAndShowsOneDialog) {
  recording::setResult("vCEP", 0);
  form.click(button("CEP"));
  recording::setResult("vCEP", 1);
  form.click(button("CEP"));
  form.click(button("Versão da DLL"));
  form.click(button("Versão da DLL"));
  EXPECT_EQ(recording::functionNames(), (std::vector<std::string>{"vCEP", "vCEP", "Info_Versao", "Info_Versao"}));
  EXPECT_EQ(dialogs.texts(),
            (std::vector<std::string>{"Integridade de CEP Inválido", "Integridade de CEP Válido", "0", "0"}));
}

// A raised failure replaces the box or message with an "error" dialog that carries the raised text
// and Icon::Error. The CPF press afterwards still calls vCPF and shows its box, so the console
// keeps working after a failure.
TEST_F(ValidationPage, RaisedFailureIsReportedInsteadOfAnyBoxAndTheConsoleGoesOn) {
  recording::raiseIn("vCNPJ", "Access violation at address 0040A1B2");
  recording::raiseIn("Info_Versao", "Invalid pointer operation");
  form.click(button("CNPJ"));
  form.click(button("Versão da DLL"));
  form.click(button("CPF"));
  EXPECT_EQ(recording::functionNames(), (std::vector<std::string>{"vCNPJ", "Info_Versao", "vCPF"}));
  EXPECT_EQ(dialogs.shown, (std::vector<Shown>{
                               {"error", dialogs.title, "Access violation at address 0040A1B2", app::Icon::Error},
                               {"error", dialogs.title, "Invalid pointer operation", app::Icon::Error},
                               {"box", "Verifica_CPF", "Integridade de CPF Válido", app::Icon::None},
                           }));
}

}  // namespace
