// The small rules shared by the writer, the validators and the reference tables.
#include "basics.h"

#include <gtest/gtest.h>

namespace escrivania {
namespace {

// allDigits needs at least one character, and every character must be in 0 to 9. Blanks, commas,
// letters and bytes outside that range all reject.
TEST(Basics, DigitsAreOneOrMoreAndTheEmptyTextIsNone) {
  struct Case {
    std::string_view text;
    bool digits;
  };
  for (const Case& c : {Case{"", false}, Case{"0", true}, Case{"0123456789", true}, Case{" 1", false},
                        Case{"1,0", false}, Case{"12a", false}, Case{"\xB2", false}})
    EXPECT_EQ(allDigits(c.text), c.digits) << '"' << c.text << '"';
  EXPECT_EQ(toNumber("000123"), 123u);
  EXPECT_EQ(toNumber(""), 0u);
  // trimmed strips all six standard whitespace characters from both ends but leaves inner spaces
  // alone.
  EXPECT_EQ(trimmed(" \t\r\n\v\fa b \r\n"), "a b");
  EXPECT_EQ(trimmed(" \t "), "");
}

// dateOf turns DDMMYYYY into the number YYYYMMDD, so "29022024" gives 20240229. Year 0000 is
// rejected, 1900 is not a leap year, 2000 is, and any length other than eight fails.
TEST(Basics, DatesAndMonthsAreThoseOfTheCalendarFromYearOne) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> date;
  };
  for (const Case& c : {Case{"29022024", 20240229}, Case{"31122025", 20251231}, Case{"01010999", 9990101},
                        Case{"01010001", 10101}, Case{"29022000", 20000229}, Case{"29021900", std::nullopt},
                        Case{"29022023", std::nullopt}, Case{"31042024", std::nullopt}, Case{"00012024", std::nullopt},
                        Case{"01132024", std::nullopt}, Case{"01010000", std::nullopt}, Case{"1012024", std::nullopt},
                        Case{"0101202A", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(dateOf(c.text), c.date) << '"' << c.text << '"';
  // monthOf turns MMYYYY into YYYYMM, so "010999" gives 99901, with no leading zero left in the
  // number.
  EXPECT_EQ(monthOf("122025"), 202512u);
  EXPECT_EQ(monthOf("010999"), 99901u);
  for (std::string_view bad : {"132025", "002025", "010000", "1/2025", "", "0120250"})
    EXPECT_FALSE(monthOf(bad)) << '"' << bad << '"';
}

TEST(Basics, ModuloElevenCheckDigit) {
  // 0 and 1 remainders give 0; any other r gives 11 - r.
  EXPECT_EQ(mod11(11), 0);
  EXPECT_EQ(mod11(12), 0);
  // 13 leaves remainder 2, giving 11 - 2 = 9. Likewise 21 leaves 10, giving 1.
  EXPECT_EQ(mod11(13), 9);
  EXPECT_EQ(mod11(21), 1);
}

}  // namespace
}  // namespace escrivania
