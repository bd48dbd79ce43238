// escrivania-run --replay: an EFD ICMS/IPI file turned into the library calls that would have
// written it, line by line, with what the library answered.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace headless {

struct ReplayOptions {
  std::string file;                   // UTF-8 path
  std::optional<std::string> output;  // none: a fresh folder under the system's temporary folder
  std::string input;                  // the reference files' folder
  bool compare = false;               // compare the written file with the input afterwards
  bool progress = false;              // a progress line on `err` for long files
};

// Replays the file; prints one JSON object per line the library did not answer 0, then a summary.
// Returns 0 when every call answered 0, 1 when something was refused or not replayed, 2 when the
// file cannot be read.
int replay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

// The function a record's line is replayed with: its dated form when the period (first day as
// yyyymmdd, 0 when unknown) or the line's count of fields after the code asks for it; empty for
// a record without a function.
std::string_view replayFunction(std::string_view record, std::size_t fields, int periodStart);

// The dated forms the replay knows, by function name: whether `name` is one of them.
bool isKnownDatedForm(std::string_view name);

}  // namespace headless
