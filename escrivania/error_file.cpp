/*
 * Builds the pieces of error lines: zero-padded numbers, Windows-1252 text, folder paths, and the
 * "Registro ..., linha n" heads that begin each line about a record or a field.
 */
#include "error_file.h"

#include <system_error>

#include "fields.h"
#include "text.h"
#include "writer.h"

namespace escrivania {

namespace fs = std::filesystem;

namespace {

// n with leading zeros up to `width` digits.
std::string padded(std::size_t n, std::size_t width) {
  const std::string digits = std::to_string(n);
  // A number already wider than `width` is kept whole: padded(123, 2) gives "123".
  std::string s(digits.size() < width ? width - digits.size() : 0, '0');
  s += digits;
  return s;
}

// What the names of record functions begin with.
constexpr std::string_view kRecordFunctionPrefix = "Registro";

}  // namespace

std::string cp(std::string_view utf8) { return esc::toCp1252(utf8); }

std::string twoDigits(std::size_t n) { return padded(n, 2); }
std::string threeDigits(std::size_t n) { return padded(n, 3); }

fs::path pathOf(std::string_view cp1252) {
  const std::string utf8 = esc::toUtf8(cp1252);
  // The name is given as UTF-8 bytes in a u8string, so the path reads it as UTF-8 whatever the
  // platform's narrow encoding.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool sameDirectory(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const bool same = fs::equivalent(pathOf(a), pathOf(b), ec);
  // When the folders cannot be compared, for example because one does not exist, their names are
  // compared as written.
  return ec ? a == b : same;
}

std::string label(const layout::RecordFunction& function) {
  const std::string_view name = function.name;
  return "Registro " + std::string(name.substr(kRecordFunctionPrefix.size()));
}

std::string prefix(const Where& w) {
  if (w.rejected) return label(*w.function) + cp(" (não gravado, após a linha ") + std::to_string(w.line) + ")";
  return label(*w.function) + ", linha " + std::to_string(w.line);
}

std::string fieldHead(const Where& where, std::size_t i, const layout::Field& field, std::string_view raw) {
  // Field numbers count REG as field 01, so the first field after it (i = 0) is shown as "02".
  return prefix(where) + ", campo " + twoDigits(i + 2) + " " + field.name + ", valor " + showValue(raw) + ": ";
}

}  // namespace escrivania
