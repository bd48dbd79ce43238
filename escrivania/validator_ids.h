// The validators by id, in the order of functions.def, as the record functions have their index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace escrivania {

enum class ValidatorId : std::uint8_t {
#define ESC_VALIDATOR(name, argc) name,
#include "functions.def"
  None,  // no validator
};

inline constexpr std::size_t kValidatorCount = static_cast<std::size_t>(ValidatorId::None);

inline constexpr std::string_view kValidatorNames[kValidatorCount] = {
#define ESC_VALIDATOR(name, argc) #name,
#include "functions.def"
};

constexpr std::string_view nameOf(ValidatorId id) {
  return id < ValidatorId::None ? kValidatorNames[static_cast<std::size_t>(id)] : std::string_view();
}

// The validator of that name ("vCNPJ"), if there is one.
constexpr std::optional<ValidatorId> validatorNamed(std::string_view name) {
  for (std::size_t i = 0; i < kValidatorCount; ++i)
    if (kValidatorNames[i] == name) return static_cast<ValidatorId>(i);
  return std::nullopt;
}

}  // namespace escrivania
