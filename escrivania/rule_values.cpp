/*
 * Splits each test's '|'-separated values once, keeping each as written and in number form, and
 * answers whether a value is one of them by either form.
 */
#include "rule_values.h"

#include "basics.h"

namespace escrivania {

std::string_view numberForm(std::string_view v) {
  const std::size_t comma = v.find(',');
  std::string_view whole = v.substr(0, comma);
  std::string_view fraction = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
  // Only whole numbers get a form: "007,00" gives "7", while "0,10" keeps a fraction and gives
  // empty.
  if (whole.empty() || !allDigits(whole) || !allDigits(fraction)) return {};
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) return {};
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  return whole;
}

void ValueLists::split(std::size_t t, std::string_view values) {
  for (;;) {
    const std::size_t bar = values.find('|');
    const std::string_view v = values.substr(0, bar);
    lists_[t].push_back({v, numberForm(v)});
    if (bar == std::string_view::npos) return;
    values.remove_prefix(bar + 1);
  }
}

bool ValueLists::oneOf(std::string_view value, std::size_t t) const {
  std::string_view number;
  bool numbered = false;
  for (const Candidate& c : lists_[t]) {
    if (value == c.written) return true;
    if (c.number.empty()) continue;
    // The value's own number form is found once, and only when some candidate has one.
    if (!numbered) {
      number = numberForm(value);
      numbered = true;
    }
    if (number == c.number) return true;
  }
  return false;
}

}  // namespace escrivania
