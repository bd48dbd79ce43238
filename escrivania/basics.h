// Small rules that the writer, the validators and the reference tables share: characters, digits,
// numbers, check digits and calendar dates, each defined once here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace escrivania {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks trimmed from both ends of a value: space, tab, CR, LF, vertical tab and form feed.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

constexpr std::string_view trimmed(std::string_view v) {
  while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && isBlank(v.back())) v.remove_suffix(1);
  return v;
}

// One or more digits: the empty text is no number.
constexpr bool allDigits(std::string_view v) {
  if (v.empty()) return false;
  for (const char c : v)
    if (!isDigit(c)) return false;
  return true;
}

// The value of a text of digits (at most nine, so that it fits).
constexpr std::uint32_t toNumber(std::string_view digits) {
  std::uint32_t n = 0;
  for (const char c : digits) n = n * 10 + static_cast<std::uint32_t>(c - '0');
  return n;
}

// Check digit of the common modulo-11 rule: remainder 0 or 1 gives 0, else 11 minus it.
constexpr int mod11(int sum) {
  const int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

constexpr bool isLeapYear(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// ddmmaaaa as the number aaaammdd, when it is a day of the calendar (years 0001 to 9999).
constexpr std::optional<std::uint32_t> dateOf(std::string_view ddmmaaaa) {
  if (ddmmaaaa.size() != 8 || !allDigits(ddmmaaaa)) return std::nullopt;
  const std::uint32_t day = toNumber(ddmmaaaa.substr(0, 2));
  const std::uint32_t month = toNumber(ddmmaaaa.substr(2, 2));
  const std::uint32_t year = toNumber(ddmmaaaa.substr(4, 4));
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  constexpr std::uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0)) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

// mmaaaa as the number aaaamm, when it is a month of the calendar (years 0001 to 9999).
constexpr std::optional<std::uint32_t> monthOf(std::string_view mmaaaa) {
  if (mmaaaa.size() != 6 || !allDigits(mmaaaa)) return std::nullopt;
  const std::uint32_t month = toNumber(mmaaaa.substr(0, 2));
  const std::uint32_t year = toNumber(mmaaaa.substr(2, 4));
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  return year * 100 + month;
}

}  // namespace escrivania
