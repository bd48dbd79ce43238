// What the rules between records and the sums share to judge a condition: a value compared with
// the values a test names (numbers by value), a value matched by an extended regular expression,
// and the last line of a record that conditions on other lines read.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "record_line.h"

namespace escrivania {

// A number of digits with an optional decimal comma, without its leading zeros and the trailing
// zeros of its fraction: two values of one whole number give the same; empty for anything else (a
// fraction is compared as written).
std::string_view numberForm(std::string_view v);

// The values each test of a table names ('|'-separated), split once, each as written and as a
// number.
class ValueLists {
 public:
  template <class Test, std::size_t N>
  explicit ValueLists(const Test (&tests)[N]) : lists_(N) {
    for (std::size_t t = 0; t < N; ++t)
      if (tests[t].values) split(t, tests[t].values);
  }
  // Whether `value` is one of the values of test `t`.
  bool oneOf(std::string_view value, std::size_t t) const;

 private:
  struct Candidate {
    std::string_view written, number;
  };
  void split(std::size_t t, std::string_view values);
  std::vector<std::vector<Candidate>> lists_;
};

// The extended regular expressions of a table, each compiled the first time a test reads it: a file
// needs few of them, and compiling one costs as much as judging thousands of lines. Safe to share
// between threads.
class Expressions {
 public:
  template <std::size_t N>
  explicit Expressions(const char* const (&expressions)[N])
      : patterns_(expressions, expressions + N), once_(N), compiled_(N) {}
  // Whether the whole value matches expression `i`.
  bool matches(std::string_view value, std::size_t i) const {
    std::call_once(once_[i], [&] { compiled_[i].emplace(patterns_[i], std::regex::extended | std::regex::nosubs); });
    return std::regex_match(value.begin(), value.end(), *compiled_[i]);
  }

 private:
  std::vector<const char*> patterns_;
  mutable std::deque<std::once_flag> once_;  // made in place, never moved
  mutable std::vector<std::optional<std::regex>> compiled_;
};

// The last line of a record that conditions of other records read.
struct KeptLine {
  bool present = false;
  std::string text;
  std::size_t fieldCount = 0;
  std::array<std::size_t, kMaxFields + 1> starts{};
  std::string_view value(std::size_t i) const {
    return present && i < fieldCount ? std::string_view(text.data() + starts[i], starts[i + 1] - starts[i] - 1)
                                     : std::string_view();
  }
};

}  // namespace escrivania
