#include "verdict_cache.h"

#include "layout.h"
#include "validators.h"

namespace escrivania {
namespace {

// The value each validator accepts besides its own, as a view.
constexpr auto kAlsoAccepted = [] {
  std::array<std::string_view, std::size(layout::kValueChecks)> also{};
  for (std::size_t c = 0; c < also.size(); ++c)
    if (layout::kValueChecks[c].also) also[c] = layout::kValueChecks[c].also;
  return also;
}();

}  // namespace

bool judgeValue(std::uint8_t check, std::string_view value, std::string_view second) {
  const layout::ValueCheck& c = layout::kValueChecks[check];
  if (c.also && value == kAlsoAccepted[check]) return true;
  if (c.validator == ValidatorId::None) return false;  // that value is the only one
  return validateValues(validatorFor(c, value), value, second) != 0;
}

}  // namespace escrivania
