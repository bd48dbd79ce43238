// What the record buttons of the pages "Bloco D", "Bloco E", "Bloco G", "Bloco H", "Bloco 1",
// "Bloco K" and "Bloco B" pass to the library: null pointers for empty texts, the sample values,
// texts in Windows-1252 and long texts whole.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pages.h"
#include "pages_fixture.h"
#include "recording.h"

namespace {

using Place = std::pair<std::string, std::size_t>;  // caption, zero-based argument index

const std::vector<const app::Page*> kPages1KB = {&pages::kBloco1, &pages::kBlocoK, &pages::kBlocoB};

class RecordArguments : public PagesFixture {};

// The letters "CNPJ" and "UF" are texts of their own, never the sample constants; where a sample
// constant stands, its value is passed.
TEST_F(RecordArguments, LettersInQuotesAreNotTheSampleConstants) {
  struct Case {
    std::string_view caption;
    std::size_t position;  // 1-based
    std::string expected;
  };
  const Case cases[] = {
      {"Registro D180", 3, "CNPJ"},     {"Registro D180", 7, "11222333000181"},
      {"Registro D180", 4, "DF"},       {"Registro D180", 9, "DF"},
      {"Registro D120", 4, "UF"},       {"Registro D130", 13, "DF"},
      {"Registro E200", 1, "UF"},       {"Registro D100", 23, "2927408"},
      {"Registro D100", 24, "2927408"},
  };
  for (const Case& c : cases) {
    const recording::Call call = press(c.caption).call;
    ASSERT_GE(call.args.size(), c.position) << c.caption;
    EXPECT_EQ(call.args[c.position - 1], c.expected) << c.caption << " argument " << c.position;
  }
}

// Every button of the pages "Bloco 1", "Bloco K" and "Bloco B" calls its one record function with
// well-formed texts and names itself in the failure report. Across all of them, null pointers and
// sample values stand only where they belong.
TEST_F(RecordArguments, EveryPressCallsItsRecordOnceAndNullsAndSamplesStandInTheirPlaces) {
  const std::set<std::string> sampleValues = {"11222333000181", "71203958", "DF", "28461739078", "5.301", "2927408"};
  std::set<Place> nulls;
  std::map<Place, std::string> samples;
  recording::setDefaultResult(-1);
  for (const app::Page* page : kPages1KB) {
    for (const app::Button& b : page->buttons) {
      const recording::Call call = press(b).call;
      EXPECT_EQ(call.function, b.action.function);
      EXPECT_TRUE(call.headersWellFormed) << b.caption;
      EXPECT_EQ(dialogs.texts(), std::vector<std::string>{failureReport(b.caption, "C:\\Saida")});
      for (std::size_t i = 0; i < call.args.size(); ++i) {
        const Place place{std::string(b.caption), i};
        if (!call.args[i]) {
          nulls.insert(place);
        } else {
          EXPECT_FALSE(call.args[i]->empty()) << b.caption << " #" << i;
          if (sampleValues.contains(*call.args[i])) samples[place] = *call.args[i];
        }
      }
    }
  }
  const std::set<Place> expectedNulls = {
      {"Registro 1250", 0}, {"Registro 1250", 1}, {"Registro 1250", 2}, {"Registro 1250", 3},
      {"Registro 1250", 4}, {"Registro 1255", 1}, {"Registro 1255", 2}, {"Registro 1255", 3},
      {"Registro 1255", 4}, {"Registro 1255", 5}, {"Registro K200", 4},
  };
  EXPECT_EQ(nulls, expectedNulls);
  const std::map<Place, std::string> expectedSamples = {
      {{"Registro 1320", 4}, "11222333000181"}, {{"Registro 1320", 5}, "28461739078"}, {{"Registro 1510", 8}, "5.301"},
      {{"Registro B020", 9}, "2927408"},        {{"Registro B510", 3}, "28461739078"},
  };
  EXPECT_EQ(samples, expectedSamples);
}

TEST_F(RecordArguments, EmptyArgumentsAreNullPointersNotBlanks) {
  EXPECT_EQ(press("Registro 1250").call.args,
            (Args{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(press("Registro 1255").call.args,
            (Args{"MG100", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RecordArguments, SampleValuesPassUnchanged) {
  struct Case {
    std::string_view button;
    std::size_t index;
    std::string value;
  };
  const Case cases[] = {
      {"Registro K270", 0, "12/04/2016"},           // a well-formed date ...
      {"Registro K270", 1, "14/05/216"},            // ... beside one with a three-digit year
      {"Registro K280", 1, "1005200765954248484"},  // nineteen digits, not a number
      {"Registro 1926", 8, "06/2009"},              // month and year only
      {"Registro 1921", 1, "Descricacao"},
      {"Registro B510", 4, "NOME"},
  };
  for (const Case& c : cases) {
    const recording::Call call = press(c.button).call;
    ASSERT_LT(c.index, call.args.size()) << c.button;
    EXPECT_EQ(call.args[c.index], std::optional<std::string>(c.value)) << c.button << " #" << c.index;
  }
}

TEST_F(RecordArguments, CedillaCrossesAsOneWindows1252Byte) {
  for (std::string_view caption : {"Registro D735", "Registro D737"}) {
    const recording::Call call = press(caption).call;
    ASSERT_GE(call.args.size(), 2u) << caption;
    ASSERT_TRUE(call.args[1].has_value()) << caption;
    EXPECT_EQ(*call.args[1],
              "Descri\xE7"
              "ao")
        << caption;
    EXPECT_EQ(call.args[1]->size(), 9u) << caption;
    EXPECT_TRUE(call.headersWellFormed) << caption;
  }
}

TEST_F(RecordArguments, AccentedArgumentCrossesAsWindows1252) {
  const recording::Call call = press("Button249").call;
  ASSERT_EQ(call.args.size(), 22u);
  EXPECT_EQ(call.args[15], std::optional<std::string>("observa\xE7\xE3o"));
  EXPECT_EQ(call.args[14], std::optional<std::string>("94"));
  EXPECT_EQ(call.args[16], std::optional<std::string>("1"));
  EXPECT_TRUE(call.headersWellFormed);
}

TEST_F(RecordArguments, LongTextsArriveWhole) {
  const recording::Call e113 = press("Registro E113").call;
  ASSERT_EQ(e113.args.size(), 9u);
  EXPECT_EQ(e113.args[8], "1234567890123655420022565656562256223366");
  const recording::Call e531 = press("Registro E531").call;
  ASSERT_EQ(e531.args.size(), 9u);
  ASSERT_TRUE(e531.args[8].has_value());
  EXPECT_EQ(e531.args[8]->size(), 54u);
  EXPECT_TRUE(e113.headersWellFormed && e531.headersWellFormed);
}

}  // namespace
