// What the tests of the inner pages share: a call's argument list, the report of a failed record,
// and a console whose every press is checked to make exactly one library call.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console_fixture.h"
#include "recording.h"

// A call's arguments as the recording library kept them: bytes, or nullopt for a null pointer.
using Args = std::vector<std::optional<std::string>>;

// What a record button tells when the library answers -1.
inline std::string failureReport(std::string_view caption, std::string_view outputDirectory) {
  return "Erro na chamada do " + std::string(caption) + ", verifique o erro em " + std::string(outputDirectory);
}

// What one press did: its one library call and the dialogs it showed.
struct Pressed {
  recording::Call call;
  std::vector<Shown> shown;

  // The one dialog; throws when there was none or more than one.
  Shown dialog() const {
    if (shown.size() != 1)
      throw std::runtime_error(call.function + " showed " + std::to_string(shown.size()) + " dialogs");
    return shown.front();
  }
};

class PagesFixture : public ConsoleFixture {
 protected:
  // Presses the button, which must make exactly one library call. The answers the test set stay in
  // force; the dialogs shown before are forgotten.
  Pressed press(const app::Button& b) {
    const std::size_t before = recording::calls().size();
    dialogs.shown.clear();
    form.click(b);
    const auto calls = recording::calls();
    if (calls.size() != before + 1)
      throw std::runtime_error(std::string(b.caption) + " made " + std::to_string(calls.size() - before) + " calls");
    return {calls.back(), dialogs.shown};
  }
  // The button of the inner pages with this component name or caption.
  Pressed press(std::string_view name) { return press(button(name)); }
};
