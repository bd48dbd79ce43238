// The states of Brazil by their letters and by their IBGE code, which begins a municipality's code
// and an electronic document's key.
#pragma once

#include <string_view>

namespace escrivania {

inline constexpr std::string_view kUfCodes[][2] = {
    {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
    {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
    {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
    {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};

// The IBGE code of a state's letters ("29" for "BA"); empty for no state.
constexpr std::string_view ufCode(std::string_view uf) {
  for (const auto& [name, code] : kUfCodes)
    if (name == uf) return code;
  return {};
}
// The letters of a state's IBGE code ("BA" for "29"); empty for no state.
constexpr std::string_view ufOfCode(std::string_view code) {
  for (const auto& [name, number] : kUfCodes)
    if (number == code) return name;
  return {};
}

}  // namespace escrivania
