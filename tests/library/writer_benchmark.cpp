// A large file through the library's exported functions (C170 lines under C100 parents, one C100
// and its C190 per 100 items), against a plain buffered write of the very same bytes. The file is
// one the rules between records and the sums accept: its codes declared, each document its own
// number and key, its items numbered 1 to 100 and totalled by it, the assessment owing their ICMS,
// every block the file must have. The items are a multiple of 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark_file.h"

namespace {

using namespace libtest;
using namespace libtest::bench;

// Resident memory of the process, in MiB.
double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}
// The most resident memory the process has had since resetPeak() (VmHWM), in MiB.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void BM_LibraryWrite(benchmark::State& state) {
  const std::int64_t items = state.range(0);
  const double before = residentMiB();
  std::uintmax_t bytes = 0;
  std::chrono::duration<double> finishing{};
  for (auto _ : state) {
    TempDir dir;
    const fs::path file = writeThroughLibrary(dir, items, &finishing);
    if (file.empty()) {
      state.SkipWithError("a record call failed");
      return;
    }
    bytes = fs::file_size(file);
  }
  state.SetItemsProcessed(state.iterations() * recordsOf(items));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["rss_growth_MiB"] = residentMiB() - before;
  state.counters["finish_ms"] = 1000.0 * finishing.count() / static_cast<double>(state.iterations());
}

// The same documents, each naming one of 1,000 participants and each line one of 100,000 items
// that block 0 declares: the cost of the codes' look-ups and of the memory they take.
void BM_LibraryWriteManyCodes(benchmark::State& state) {
  const std::int64_t items = state.range(0);
  const Catalogue catalogue{1000, 100000};
  const double before = residentMiB();
  resetPeak();
  for (auto _ : state) {
    TempDir dir;
    if (writeThroughLibrary(dir, items, nullptr, catalogue).empty()) {
      state.SkipWithError("a record call failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * (recordsOf(items) + catalogue.participants + catalogue.items));
  state.counters["rss_growth_MiB"] = residentMiB() - before;
  // The whole process at its most, the library's buffers and codes included.
  state.counters["peak_rss_MiB"] = peakMiB();
}

// What the plain writes repeat: the frame of lines around the documents, as the library wrote
// them; the lines of a document's items and its total, and the values of C170 as the library
// received them.
struct PlainInput {
  std::vector<std::string> head, tail;
  std::vector<std::string> c170;  // the lines of the items 1 to kItemsPerDocument
  std::string c190;
  Texts c170Values{itemValues()};
  std::vector<std::string> numbers = itemNumbers();
  std::string expected;  // the library's file
};

bool readLibraryFile(std::int64_t items, PlainInput& in) {
  TempDir source;
  const fs::path file = writeThroughLibrary(source, items);
  if (file.empty()) return false;
  in.expected = readFile(file);
  const std::vector<std::string> lines = splitLines(in.expected);
  std::size_t i = 0;
  for (; !lines[i].starts_with("|C100|"); ++i) in.head.push_back(lines[i] + "\r\n");
  for (std::int64_t k = 1; k <= kItemsPerDocument; ++k) in.c170.push_back(lines[i + k] + "\r\n");
  in.c190 = lines[i + kItemsPerDocument + 1] + "\r\n";
  std::size_t j = lines.size();
  while (!lines[j - 1].starts_with("|C190|")) --j;
  for (; j < lines.size(); ++j) in.tail.push_back(lines[j] + "\r\n");
  return true;
}

// One line formed from its values, as a program writing the file itself would: "|CODE|", then
// each value and its '|', then CR LF.
template <typename Values>
void formLine(std::string& line, std::string_view code, const Values& values) {
  line.clear();
  line.push_back('|');
  line.append(code);
  line.push_back('|');
  for (const auto& v : values) {
    line.append(v ? std::string_view(v) : std::string_view());
    line.push_back('|');
  }
  line.append("\r\n");
}
// A C100 line of document `doc`, formed from its values.
void documentLine(std::string& line, std::int64_t doc) {
  std::vector<const char*> values;
  const Args d = documentValues(doc);
  for (const std::string& v : d) values.push_back(v.c_str());
  formLine(line, "C100", values);
}

// Writes the file through a stdio stream with the library's buffer size: the frame's lines as
// they are, and the documents either as ready lines or formed again from their values.
template <bool kFormLines>
void writePlain(const fs::path& path, std::int64_t items, const PlainInput& in, std::vector<char>& buffer) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  std::string line;
  line.reserve(1024);
  for (const std::string& l : in.head) std::fwrite(l.data(), 1, l.size(), f);
  std::vector<esc::Text> item = in.c170Values.args;
  for (std::int64_t k = 0; k < items; ++k) {
    const auto n = static_cast<std::size_t>(k % kItemsPerDocument);
    // A document's line is formed in both ways: its number and key are its own.
    if (n == 0) {
      documentLine(line, k / kItemsPerDocument);
      std::fwrite(line.data(), 1, line.size(), f);
    }
    if (kFormLines) {
      item[0] = in.numbers[n].c_str();
      formLine(line, "C170", item);
      std::fwrite(line.data(), 1, line.size(), f);
    } else {
      std::fwrite(in.c170[n].data(), 1, in.c170[n].size(), f);
    }
    if (n == kItemsPerDocument - 1 || k == items - 1) std::fwrite(in.c190.data(), 1, in.c190.size(), f);
  }
  for (const std::string& l : in.tail) std::fwrite(l.data(), 1, l.size(), f);
  std::fclose(f);
}

// The same bytes without the library: kFormLines false writes ready lines (a copy of bytes),
// true forms each document line from the values the library was given. Both are checked once,
// byte for byte, against the library's file before they are timed.
template <bool kFormLines>
void BM_PlainWrite(benchmark::State& state) {
  const std::int64_t items = state.range(0);
  PlainInput in;
  if (!readLibraryFile(items, in)) {
    state.SkipWithError("a record call failed");
    return;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  {
    TempDir dir;
    writePlain<kFormLines>(dir.path() / "plain.txt", items, in, buffer);
    if (readFile(dir.path() / "plain.txt") != in.expected) {
      state.SkipWithError("the plain write did not produce the same bytes");
      return;
    }
  }
  for (auto _ : state) {
    TempDir dir;
    writePlain<kFormLines>(dir.path() / "plain.txt", items, in, buffer);
  }
  state.SetItemsProcessed(state.iterations() * recordsOf(items));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(in.expected.size()));
}

// Opening a file and finishing it at once, with the shipped reference files (or those of the
// folder named by ESC_BENCHMARK_TABLES, to compare two sets): what Inicia_SPED costs (reading and
// checking the four tables) before the first record. `inicia_ms` is Inicia_SPED alone.
void BM_OpenAndFinish(benchmark::State& state) {
  TempDir dir;
  const fs::path out = dir.path() / "saida", in = dir.path() / "entrada";
  fs::create_directories(out);
  fs::create_directories(in);
  if (const char* tables = std::getenv("ESC_BENCHMARK_TABLES")) {
    for (const char* name : {"CFOP.res", "NCM.res", "MUNICIPIO.res", "PAIS.res"})
      fs::copy_file(fs::path(tables) / name, in / name);
  } else {
    copyReferenceFiles(in);
  }
  const RawText outText(out.string()), inText(in.string());
  std::chrono::duration<double> opening{};
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    const bool opened = Inicia_SPED(outText.get(), inText.get()) == 0;
    opening += std::chrono::steady_clock::now() - began;
    if (!opened) {
      state.SkipWithError("Inicia_SPED refused the shipped reference files");
      return;
    }
    Finaliza_SPED();  // an empty file: refused as incomplete, which closes it all the same
  }
  state.counters["inicia_ms"] = 1000.0 * opening.count() / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LibraryWrite)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Ten million lines as well: memory must not grow with the lines.
BENCHMARK(BM_LibraryWriteManyCodes)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainWrite<false>)
    ->Name("BM_PlainWriteOfReadyLines")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainWrite<true>)
    ->Name("BM_PlainWriteFormingLines")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenAndFinish)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
