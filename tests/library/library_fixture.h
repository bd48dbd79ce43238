// The fixture of the library tests: folders of their own, calls by name and the files written.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <deque>

#include "callables.h"
#include "escrivania.h"
#include "support.h"

namespace libtest {

using esc::Callable;
using esc::findCallable;
using esc::kCallables;

// A case's description as a test name.
inline std::string testName(std::string_view what) {
  std::string name(what);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// The samples' dates moved into the period of the file whose header is `h`: those of January 2025
// (the samples' period) to the same day of the file's month (its last day at most), those of 2024
// to the year before the file's.
inline Args inPeriodOf(Args args, const Args& h) {
  for (std::string& a : args) {
    if (a.size() != 8 || a.find_first_not_of("0123456789") != std::string::npos) continue;
    if (a.ends_with("012025"))
      a = std::min(a.substr(0, 2), h[3].substr(0, 2)) + h[2].substr(2);
    else if (a.ends_with("2024"))
      a = a.substr(0, 4) + std::to_string(std::atoi(h[2].substr(4).c_str()) - 1);
  }
  return args;
}
// Each test has output and input folders of its own, the input holding the reference files, and
// leaves no file open behind it.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = dir_.path() / "saida";
    in_ = dir_.path() / "entrada";
    fs::create_directories(out_);
    fs::create_directories(in_);
    copyReferenceFiles(in_);
  }
  void TearDown() override { Finaliza_SPED(); }

  // A text alive until the end of the test; the empty string is the null text.
  esc::Text text(std::string_view bytes) {
    if (bytes.empty()) return nullptr;
    return texts_.emplace_back(bytes).get();
  }
  std::int32_t start() { return Inicia_SPED(text(out_.string()), text(in_.string())); }

  // Calls the named function with these texts (as many as it takes; missing ones are null).
  std::int32_t call(std::string_view function, const Args& args) {
    const Callable* c = findCallable(function);
    if (!c) {
      ADD_FAILURE() << "no function " << function;
      return -2;
    }
    EXPECT_LE(args.size(), c->argc) << function;
    std::vector<esc::Text> texts(c->argc + 1, nullptr);
    for (std::size_t i = 0; i < args.size() && i < texts.size(); ++i) texts[i] = text(args[i]);
    return c->call(texts.data());
  }
  // The function with its valid sample values, one of them replaced.
  std::int32_t call(std::string_view function) { return call(function, valid(function)); }
  std::int32_t callWith(std::string_view function, std::size_t position, std::string value) {
    Args args = valid(function);
    args.at(position - 2) = std::move(value);  // position 02 is the first argument
    return call(function, args);
  }
  static Args valid(std::string_view function) {
    const auto& records = validRecords();
    const auto it = records.find(function);
    return it == records.end() ? Args{} : it->second;
  }
  // Calls each function with its valid values and expects 0 from all.
  void expectWritten(std::initializer_list<std::string_view> functions) {
    for (std::string_view f : functions) EXPECT_EQ(call(f), 0) << f << "\n" << errors();
  }
  // Record 0000 of layout `version` (COD_VER), for the first month that the version is in force.
  static Args header(const std::string& version) {
    Args h = valid("Registro0000");
    h[0] = version;
    const int v = std::atoi(version.c_str());
    if (v >= 2 && v <= 20 && v != 19) {
      const int year = v <= 4 ? 2007 + v : v <= 6 ? 2012 : 2006 + v;
      const std::string month = v == 6 ? "07" : "01";
      h[2] = "01" + month + std::to_string(year);
      h[3] = "31" + month + std::to_string(year);
    }
    return h;
  }
  // The codes of block 0 that the sample documents refer to: participant P1, unit UN, item ITEM1.
  static inline const std::vector<std::string> kDeclarations = {"Registro0150", "Registro0190", "Registro0200"};
  void declareCodes() {
    for (const std::string& f : kDeclarations) ASSERT_EQ(call(f), 0) << f << "\n" << errors();
  }
  // Opens a file in layout `version` and block 0.
  void openFile(const std::string& version = "019") {
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(call("Registro0000", header(version)), 0) << errors();
    ASSERT_EQ(call("Registro0001"), 0) << errors();
  }

  // Opens a file and block 0 with the entity's data (0005), which every file has.
  void openWholeFile(const std::string& version = "019") {
    openFile(version);
    ASSERT_EQ(call("Registro0005"), 0) << errors();
  }
  // Writes, from the record `from` on, what every file has to its end: each block opened (empty but
  // for the assessment of block E, owing `debits`, the ICMS of the documents written, and the 1010 of
  // block 1) and closed, then block 9; each call expected to answer 0 when `accepted`.
  void writeToEnd(std::string_view from = "Registro0990", bool accepted = true, const std::string& debits = "0") {
    Calls end = {{"Registro0990", {}}, {"RegistroB001", {"1"}}, {"RegistroB990", {}}, {"RegistroC001", {"1"}}};
    const Calls tail = fromBlockCClosing(debits);
    end.insert(end.end(), tail.begin(), tail.end());
    auto at = std::find_if(end.begin(), end.end(), [&](const auto& f) { return f.first == from; });
    ASSERT_NE(at, end.end()) << from;
    for (; at != end.end(); ++at) {
      const std::int32_t answer = call(at->first, at->second);
      if (accepted) {
        EXPECT_EQ(answer, 0) << at->first << "\n" << errors();
      }
    }
  }

  fs::path file(std::string_view name) const { return out_ / name; }
  std::string partial() const { return readFile(file(kTemporaryName)); }
  std::string finished() const { return readFile(file(kFinalName)); }
  std::string errors() const { return esc::toUtf8(readFile(file(kErrorName))); }
  std::vector<std::string> errorLines() const { return splitLines(errors()); }
  // Closes the file (it keeps its temporary name unless 9999 was written) and gives its lines.
  std::vector<std::string> closeAndReadPartial() {
    Finaliza_SPED();
    return splitLines(partial());
  }

  TempDir dir_;
  fs::path out_;
  fs::path in_;
  std::deque<RawText> texts_;
};

}  // namespace libtest
