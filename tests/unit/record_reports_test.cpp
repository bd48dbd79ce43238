// What the record buttons tell the user: one report per failed call on the pages "Bloco D" to
// "Bloco H" pressed in any order, the closing records of the blocks as ordinary records, and a
// failure raised by the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console.h"
#include "pages.h"
#include "pages_fixture.h"
#include "recording.h"

namespace {

class RecordReports : public PagesFixture {};

// The closing records of the blocks, each beside its function.
struct Closing {
  std::string_view caption, function;
};
constexpr Closing kClosingRecords[] = {
    {"Registro D990", "RegistroD990"}, {"Registro E990", "RegistroE990"}, {"Registro G990", "RegistroG990"},
    {"Registro H990", "RegistroH990"}, {"Registro 1990", "Registro1990"}, {"Registro K990", "RegistroK990"},
    {"Registro B990", "RegistroB990"},
};

// Unlike "Registro 9999", a block's closing record is an ordinary record: no argument, no
// Finaliza_SPED, no closing message.
TEST_F(RecordReports, ClosingRecordsOfTheBlocksPassNoArgumentAndCloseNothing) {
  for (const Closing& c : kClosingRecords) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(app::functionsCalled(button(c.caption)), std::vector<std::string_view>{c.function});
    const recording::Call call = press(c.caption).call;
    EXPECT_EQ(call.function, c.function);
    EXPECT_TRUE(call.args.empty());
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

// What a closing record tells is what the library answered, as for any record.
TEST_F(RecordReports, ClosingRecordsOfTheBlocksTellWhatTheLibraryAnswered) {
  for (const Closing& c : kClosingRecords) {
    SCOPED_TRACE(c.caption);
    recording::setResult(c.function, -1);
    EXPECT_EQ(press(c.caption).call.function, c.function);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{failureReport(c.caption, "C:\\Saida")});
    recording::setResult(c.function, 5);
    EXPECT_EQ(press(c.caption).call.function, c.function);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Retorno desconhecido"});
  }
}

// Pressed in any order, even closing records first, every button makes exactly one call of its own
// function and one report naming itself; a second press repeats the same arguments.
TEST_F(RecordReports, EveryPressMakesOneCallAndOneReportInAnyOrder) {
  std::vector<const app::Button*> all;
  for (const app::Page* page : {&pages::kBlocoD, &pages::kBlocoE, &pages::kBlocoG, &pages::kBlocoH})
    for (const app::Button& b : page->buttons) all.push_back(&b);
  ASSERT_EQ(all.size(), 49u + 28u + 7u + 7u);
  std::reverse(all.begin(), all.end());

  for (const app::Button* b : all) {
    Args first;
    for (int round = 0; round < 2; ++round) {
      recording::reset();
      recording::setDefaultResult(-1);
      dialogs.shown.clear();
      dialogs.e1 = round == 0 ? "C:\\Saida" : "D:\\Outra";
      form.click(*b);
      const auto calls = recording::calls();
      ASSERT_EQ(calls.size(), 1u) << b->caption;
      EXPECT_EQ(calls[0].function, b->action.function) << b->caption;
      EXPECT_TRUE(calls[0].headersWellFormed) << b->caption;
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{failureReport(b->caption, dialogs.e1)});
      if (round == 0)
        first = calls[0].args;
      else
        EXPECT_EQ(calls[0].args, first) << b->caption;
    }
  }
}

// No button of these pages guards its call: a failure raised by the library ends the handler before
// any report, goes to the default error report, and the next press is served as usual.
TEST_F(RecordReports, RaisedFailureEndsTheHandlerAndTheConsoleGoesOn) {
  recording::raiseIn("RegistroH005_ANTES_JUL2012", "Access violation");
  recording::setResult("RegistroH005_ANTES_JUL2012", -1);
  form.click(button("Registro H005_A_JUL2012"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].dialog, "error");
  EXPECT_EQ(dialogs.shown[0].text, "Access violation");

  dialogs.shown.clear();
  recording::setResult("RegistroH990", 5);
  form.click(button("Registro H990"));
  EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Retorno desconhecido"});
  EXPECT_EQ(recording::functionNames(), (std::vector<std::string>{"RegistroH005_ANTES_JUL2012", "RegistroH990"}));
}

}  // namespace
