/*
 * Words why a coded field's value was refused, in Windows-1252, as the tail of its error line.
 */
#include "coded_fields.h"

#include "error_file.h"
#include "fields.h"

namespace escrivania {

std::string refusalOf(const CodedField& coded, std::string_view value, std::string_view second) {
  const layout::ValueCheck& check = layout::kValueChecks[coded.check];
  // A check with no validator accepts only its `also` text, so that text is named instead of a
  // validator.
  if (check.validator == ValidatorId::None) return cp("o único valor válido é \"" + std::string(check.also) + "\".");
  const std::string_view validator = nameOf(layout::validatorFor(check, value));
  return cp("valor recusado pela validação " + std::string(validator)) +
         (check.second ? " (" + std::string(check.second) + " " + showValue(second) + ")" : std::string()) + ".";
}

}  // namespace escrivania
