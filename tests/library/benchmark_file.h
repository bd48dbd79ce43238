// The file both benchmarks write and replay: C170 lines under their C100 parents (one C100 and
// its C190 per 100 items) through the library's exported functions, one that the rules between
// records and the sums accept: its codes declared, each document its own number and key, its items
// numbered 1 to 100 and totalled by it, the assessment owing their ICMS, every block the file must
// have. The items are a multiple of 100.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "callables.h"
#include "support.h"

namespace libtest::bench {

using namespace esc;

constexpr std::int64_t kItemsPerDocument = 100;

struct Texts {
  std::vector<RawText> owned;
  std::vector<esc::Text> args;
  explicit Texts(const Args& values) {
    owned.reserve(values.size());
    for (const std::string& v : values) args.push_back(v.empty() ? nullptr : owned.emplace_back(v).get());
  }
};

// The records of the frame, through the same exported functions, by name, with the values given.
inline bool call(std::string_view function, const Args& values) {
  Texts t(values);
  t.args.resize(ESC_MAX_ARGS + 1, nullptr);
  return findCallable(function)->call(t.args.data()) == 0;
}
inline bool callAll(const std::vector<std::pair<std::string, Args>>& calls) {
  for (const auto& [function, values] : calls)
    if (!call(function, values)) return false;
  return true;
}
// Block 0's declarations before the documents, then blocks B and C opened.
inline const std::vector<std::pair<std::string, Args>> kHead = {{"Registro0000", validRecords().at("Registro0000")},
                                                                {"Registro0001", {"0"}},
                                                                {"Registro0005", validRecords().at("Registro0005")},
                                                                {"Registro0150", validRecords().at("Registro0150")},
                                                                {"Registro0190", validRecords().at("Registro0190")},
                                                                {"Registro0200", validRecords().at("Registro0200")},
                                                                {"Registro0990", {}},
                                                                {"RegistroB001", {"1"}},
                                                                {"RegistroB990", {}},
                                                                {"RegistroC001", {"0"}}};
// From block C's closing to the end, the assessment owing the ICMS of `documents` documents.
inline Calls tail(std::int64_t documents) { return fromBlockCClosing(std::to_string(documents * 18) + ",00"); }

// The values of document `doc` (from 0): its own number and key.
inline Args documentValues(std::int64_t doc) {
  Args d = validRecords().at("RegistroC100");
  d[6] = std::to_string(doc + 1);
  d[7] = nfeKey(static_cast<int>(doc + 1));
  return d;
}
// The values of an item: a hundredth of its document's (the samples' C100 and C190), so that a
// document of kItemsPerDocument items agrees with its totals.
inline Args itemValues() {
  Args item = validRecords().at("RegistroC170");
  item[5] = item[11] = "1,00", item[13] = "0,18";  // VL_ITEM, VL_BC_ICMS, VL_ICMS
  return item;
}
// The numbers of the items of a document, 1 to kItemsPerDocument.
inline std::vector<std::string> itemNumbers() {
  std::vector<std::string> n;
  for (std::int64_t i = 1; i <= kItemsPerDocument; ++i) n.push_back(std::to_string(i));
  return n;
}

// The codes block 0 declares: none (the samples' one participant and one item), or so many
// participants (P0, P1...) and items (I0, I1...), each document naming one participant in turn and
// each line one item in turn.
struct Catalogue {
  std::int64_t participants = 0, items = 0;
};
inline bool declare(const Catalogue& c) {
  Args participant = validRecords().at("Registro0150"), item = validRecords().at("Registro0200");
  for (std::int64_t p = 0; p < c.participants; ++p) {
    participant[0] = "P" + std::to_string(p);
    if (!call("Registro0150", participant)) return false;
  }
  if (!call("Registro0190", validRecords().at("Registro0190"))) return false;
  for (std::int64_t i = 0; i < c.items; ++i) {
    item[0] = "I" + std::to_string(i);
    if (!call("Registro0200", item)) return false;
  }
  return true;
}

// Writes the whole file; returns its path, or an empty path when a call failed. Adds the time
// Finaliza_SPED took (flushing the file to the disk) to `finishing`.
inline fs::path writeThroughLibrary(const TempDir& dir, std::int64_t items,
                                    std::chrono::duration<double>* finishing = nullptr,
                                    const Catalogue& catalogue = {}) {
  const fs::path out = dir.path() / "saida", in = dir.path() / "entrada";
  fs::create_directories(out);
  fs::create_directories(in);
  copyReferenceFiles(in);
  const RawText outText(out.string()), inText(in.string());
  Texts c170(itemValues());
  const Texts c190(validRecords().at("RegistroC190"));
  const std::vector<std::string> numbers = itemNumbers();
  std::vector<RawText> numberTexts;
  for (const std::string& n : numbers) numberTexts.emplace_back(n);
  esc::Text* a = c170.args.data();
  const esc::Text* t = c190.args.data();

  const bool catalogued = catalogue.participants > 0;
  bool ok = Inicia_SPED(outText.get(), inText.get()) == 0;
  if (catalogued) {
    // 0000, 0001 and 0005; the catalogue in place of the samples' 0150, 0190 and 0200; the rest.
    ok = ok && callAll({kHead.begin(), kHead.begin() + 3}) && declare(catalogue) &&
         callAll({kHead.begin() + 6, kHead.end()});
  } else {
    ok = ok && callAll(kHead);
  }
  std::vector<RawText> codes;  // the current participant and item
  for (std::int64_t i = 0; ok && i < items; ++i) {
    if (catalogued) {
      codes.clear();
      codes.emplace_back("I" + std::to_string(i % catalogue.items));
      a[1] = codes.back().get();
    }
    if (i % kItemsPerDocument == 0) {
      Args values = documentValues(i / kItemsPerDocument);
      if (catalogued) values[2] = "P" + std::to_string((i / kItemsPerDocument) % catalogue.participants);
      const Texts c100(values);
      const esc::Text* d = c100.args.data();
      ok = RegistroC100(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14],
                        d[15], d[16], d[17], d[18], d[19], d[20], d[21], d[22], d[23], d[24], d[25], d[26], d[27]) == 0;
    }
    a[0] = numberTexts[static_cast<std::size_t>(i % kItemsPerDocument)].get();
    ok = ok && RegistroC170(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                            a[14], a[15], a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26],
                            a[27], a[28], a[29], a[30], a[31], a[32], a[33], a[34], a[35], a[36]) == 0;
    if (i % kItemsPerDocument == kItemsPerDocument - 1 || i == items - 1)
      ok = ok && RegistroC190(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10]) == 0;
  }
  ok = ok && callAll(tail((items + kItemsPerDocument - 1) / kItemsPerDocument));
  const auto began = std::chrono::steady_clock::now();
  ok = Finaliza_SPED() == 0 && ok;
  if (finishing) *finishing += std::chrono::steady_clock::now() - began;
  return ok ? out / "EFD_ICMS_IPI.txt" : fs::path();
}

inline std::int64_t recordsOf(std::int64_t items) {
  return items + 2 * ((items + kItemsPerDocument - 1) / kItemsPerDocument);
}

}  // namespace libtest::bench
