// The dated forms of D100, E116, E250 and H005 beside their current forms: each calls its own
// function, repeats the current form's leading fields and is named by its caption when it fails.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages.h"
#include "pages_fixture.h"
#include "recording.h"

namespace {

class DatedForms : public PagesFixture {};

// The current forms leave IND_PROC (E116, E250) and SER/SUB (D100) empty, which must reach the
// library as null pointers; their dated forms carry values in the same places.
TEST_F(DatedForms, EmptyTextsArriveAsNullWhereTheDatedFormsCarryValues) {
  struct Case {
    std::string_view caption;
    std::size_t position;  // 1-based
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Registro E116", 6, std::nullopt}, {"Registro E116_A_2011", 6, "0"},     {"Registro E250", 6, std::nullopt},
      {"Registro E250_A_2011", 6, "1"},   {"Registro D100", 6, std::nullopt},   {"Registro D100_A_ABR2012", 6, "03"},
      {"Registro D100", 7, std::nullopt}, {"Registro D100_A_ABR2012", 7, "04"},
  };
  for (const Case& c : cases) {
    const recording::Call call = press(c.caption).call;
    ASSERT_GE(call.args.size(), c.position) << c.caption;
    EXPECT_EQ(call.args[c.position - 1], c.expected) << c.caption << " argument " << c.position;
  }
  EXPECT_EQ(press("Registro D101").call.args, (Args{std::nullopt, std::nullopt, std::nullopt}));
}

struct Dated {
  std::string_view caption;
  std::string_view function;
  std::size_t argc;
};
constexpr Dated kDatedPairs[] = {
    {"Registro D100_A_ABR2012", "RegistroD100_ANTES_ABR2012", 22}, {"Registro D100", "RegistroD100", 24},
    {"Registro E116_A_2011", "RegistroE116_ANTES_JAN2011", 8},     {"Registro E116", "RegistroE116", 9},
    {"Registro E250_A_2011", "RegistroE250_ANTES_JAN2011", 8},     {"Registro E250", "RegistroE250", 9},
    {"Registro H005_A_JUL2012", "RegistroH005_ANTES_JUL2012", 2},  {"Registro H005", "RegistroH005", 3},
};

TEST_F(DatedForms, DatedAndCurrentFormsEachCallOnlyTheirOwnFunction) {
  for (const Dated& d : kDatedPairs) {
    recording::reset();
    form.click(button(d.caption));
    const auto calls = recording::calls();
    ASSERT_EQ(calls.size(), 1u) << d.caption;
    EXPECT_EQ(calls[0].function, d.function) << d.caption;
    EXPECT_EQ(calls[0].args.size(), d.argc) << d.caption;
    EXPECT_TRUE(calls[0].headersWellFormed) << d.caption;
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

// A dated form writes the leading fields of the current record; the samples differ only where the
// two forms are meant to differ.
TEST_F(DatedForms, DatedFormsRepeatTheLeadingFieldsOfTheCurrentForm) {
  struct Case {
    std::string_view dated, current;
    std::set<std::size_t> differing;  // 1-based positions
  };
  const Case cases[] = {
      {"Registro D100_A_ABR2012", "Registro D100", {6, 7, 10, 11}},  // SER, SUB, DT_DOC, DT_A_P
      {"Registro E116_A_2011", "Registro E116", {6}},                // IND_PROC
      {"Registro E250_A_2011", "Registro E250", {6}},                // IND_PROC
      {"Registro H005_A_JUL2012", "Registro H005", {}},
  };
  for (const Case& c : cases) {
    const Args dated = press(c.dated).call.args;
    const Args current = press(c.current).call.args;
    ASSERT_LT(dated.size(), current.size()) << c.dated;
    for (std::size_t i = 0; i < dated.size(); ++i) {
      if (c.differing.contains(i + 1))
        EXPECT_NE(dated[i], current[i]) << c.dated << " argument " << i + 1;
      else
        EXPECT_EQ(dated[i], current[i]) << c.dated << " argument " << i + 1;
    }
  }
}

TEST_F(DatedForms, FailureOfADatedFormNamesItsCaptionNotItsFunction) {
  for (const Dated& d : kDatedPairs) {
    recording::reset();
    dialogs.shown.clear();
    recording::setResult(d.function, -1);
    form.click(button(d.caption));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{failureReport(d.caption, "C:\\Saida")}) << d.caption;
  }
  // The result set for a dated function does not leak into its current form, nor the reverse.
  recording::reset();
  dialogs.shown.clear();
  recording::setResult("RegistroH005_ANTES_JUL2012", -1);
  form.click(button("Registro H005"));
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
