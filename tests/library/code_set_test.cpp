// The table of codes that block 0 declares, inside the library: every code declared is found again
// with its own marks, whatever the number of codes and however alike their texts, and is listed in
// the order it was declared.
#include "code_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace escrivania {
namespace {

// Codes that differ in one byte only, at every place of a long text, in their length, or not at all
// but for their case; then many short ones, so that the index grows many times.
std::vector<std::string> alikeCodes() {
  std::vector<std::string> codes;
  const std::string base(40, 'A');
  for (std::size_t i = 0; i < base.size(); ++i) {
    std::string c = base;
    c[i] = 'B';
    codes.push_back(c);
  }
  for (std::size_t n = 1; n <= 60; ++n) codes.push_back(std::string(n, 'Z'));
  codes.push_back("un");
  codes.push_back("UN");
  codes.push_back(std::string("\0x", 2));
  for (int i = 0; i < 50000; ++i) codes.push_back("I" + std::to_string(i));
  return codes;
}

TEST(CodeSet, EveryCodeDeclaredIsFoundWithItsOwnMarksInTheOrderDeclared) {
  const std::vector<std::string> codes = alikeCodes();
  CodeSet set;
  std::vector<CodeSet::Ref> refs;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto [ref, added] = set.insert(codes[i], codes[i]);
    ASSERT_TRUE(added) << codes[i];
    set.entry(ref).line = i + 1;
    refs.push_back(ref);
  }
  EXPECT_EQ(set.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_EQ(set.find(codes[i]), refs[i]) << codes[i];
    EXPECT_EQ(set.entry(refs[i]).line, i + 1);
    EXPECT_EQ(set.key(refs[i]), codes[i]);
    // Declared again: the same entry, not added.
    const auto [again, added] = set.insert(codes[i], codes[i]);
    EXPECT_EQ(again, refs[i]);
    EXPECT_FALSE(added);
  }
  std::vector<CodeSet::Ref> order;
  set.forEach([&](CodeSet::Ref r) { order.push_back(r); });
  EXPECT_EQ(order, refs);
  for (const char* absent :
       {"", "I50000", "I-1", "u", "Un", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"})
    EXPECT_EQ(set.find(absent), CodeSet::kNone) << absent;
}

// What README says a code costs: 24 bytes of marks, its text to a whole word, and its share of the
// index (8-byte slots, a quarter to a half full), whatever the number of codes.
TEST(CodeSet, ACodeOfEightCharactersTakesAtMost104Bytes) {
  for (const int count : {1000, 100000, 300000}) {
    CodeSet set;
    for (int i = 0; i < count; ++i) set.insert("I" + std::to_string(10000000 + i).substr(1), {});
    const double perCode = static_cast<double>(set.bytes()) / count;
    EXPECT_LE(perCode, 104.0) << count << " codes";
    RecordProperty("bytes_per_code_" + std::to_string(count), std::to_string(perCode));
  }
}

TEST(CodeSet, KeepsTheTextAsWrittenBesideTheKey) {
  CodeSet set;
  const auto [unit, added] = set.insert("PÇ", "pç");
  ASSERT_TRUE(added);
  const auto [item, itemAdded] = set.insert("ITEM1", "ITEM1");
  ASSERT_TRUE(itemAdded);
  EXPECT_EQ(set.key(unit), "PÇ");
  EXPECT_EQ(set.written(unit), "pç");
  EXPECT_EQ(set.written(item), "ITEM1");
  // Declared again written otherwise: the first text stays.
  EXPECT_EQ(set.insert("PÇ", "Pç").first, unit);
  EXPECT_EQ(set.written(unit), "pç");
}

}  // namespace
}  // namespace escrivania
