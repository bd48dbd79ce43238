// A valid month of our own, January 2025, as a list of record calls, and the small edits that
// the tables of cases make to it (a field changed, a line added or removed).
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support.h"

namespace libtest {

struct Step {
  std::string function;
  Args args;
};
using Month = std::vector<Step>;

// January 2025, profile A: a participant, a unit, an item, one document bought from the participant
// with its item and its total, the ICMS assessment and its payment, every other block without data.
// Its totals agree with the lines they total.
inline Month validMonth() {
  const auto& v = validRecords();
  Month m = {{"Registro0000", v.at("Registro0000")},
             {"Registro0001", {"0"}},
             {"Registro0005", v.at("Registro0005")},
             {"Registro0150", v.at("Registro0150")},
             {"Registro0190", v.at("Registro0190")},
             {"Registro0200", v.at("Registro0200")},
             {"Registro0990", {}},
             {"RegistroB001", {"1"}},
             {"RegistroB990", {}},
             {"RegistroC001", {"0"}},
             {"RegistroC100", v.at("RegistroC100")},
             {"RegistroC170", v.at("RegistroC170")},
             {"RegistroC190", v.at("RegistroC190")}};
  for (const auto& [function, args] : fromBlockCClosing()) m.push_back({function, args});
  return m;
}

// The first step of `function` (the n-th when n > 0).
inline Step& step(Month& m, std::string_view function, int n = 0) {
  for (Step& s : m)
    if (s.function == function && n-- == 0) return s;
  throw std::runtime_error("no step " + std::string(function));
}
// Field `position` (02 is the first argument) of the first step of `function`.
inline void set(Month& m, std::string_view function, std::size_t position, std::string value, int n = 0) {
  step(m, function, n).args.at(position - 2) = std::move(value);
}
// Adds `s` after the n-th step of `after`.
inline void insertAfter(Month& m, std::string_view after, Step s, int n = 0) {
  const Step& at = step(m, after, n);
  m.insert(m.begin() + (&at - m.data()) + 1, std::move(s));
}
inline void remove(Month& m, std::string_view function) { m.erase(m.begin() + (&step(m, function) - m.data())); }
// The month's exits owe `debits` of ICMS: the assessment says so and its E116 pays it.
inline void owe(Month& m, const std::string& debits) {
  for (const std::size_t field : {2, 11, 13}) set(m, "RegistroE110", field, debits);  // debits, balance, to pay
  set(m, "RegistroE116", 3, debits);
}
// The sample of `function` with fields changed (position, value).
inline Step sample(const std::string& function,
                   std::initializer_list<std::pair<std::size_t, std::string>> changes = {}) {
  Step s{function, validRecords().at(function)};
  for (const auto& [position, value] : changes) s.args.at(position - 2) = value;
  return s;
}
// An inventory at the end of December 2024 (MOT_INV 01) with one line of item `item` in unit `unit`.
inline void addInventory(Month& m, const std::string& item, const std::string& unit) {
  set(m, "RegistroH001", 2, "0");
  insertAfter(m, "RegistroH001", sample("RegistroH005"));
  insertAfter(m, "RegistroH005", {"RegistroH010", {item, unit, "10", "100,00", "1000,00", "0", "", "", "", ""}});
}

}  // namespace libtest
