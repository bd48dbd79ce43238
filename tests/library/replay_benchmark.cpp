// escrivania-run --replay over a generated file (C170 lines under C100 parents, every line valid),
// reading included, through our library; with and without --compare.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "replay.h"
#include "support.h"

namespace {

using namespace libtest;

constexpr std::int64_t kItemsPerDocument = 99;

// Resident memory of the process, in MiB.
double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

std::string line(std::string_view code, const Args& values) {
  std::string l = "|" + std::string(code) + "|";
  for (const std::string& v : values) l += v + "|";
  return l + "\r\n";
}

// A valid file of exactly `lines` lines (at least a few hundred), counts included.
void writeFile(const fs::path& path, std::int64_t lines) {
  const auto& valid = validRecords();
  constexpr std::int64_t kFrame = 19;  // 0000 0001 0990 C001 C990 9001 9900×11 9990 9999
  const std::int64_t rest = lines - kFrame;
  const std::int64_t documents = (rest + kItemsPerDocument) / (kItemsPerDocument + 1);
  const std::int64_t items = rest - documents;
  std::ofstream f(path, std::ios::binary);
  f << line("0000", valid.at("Registro0000")) << line("0001", valid.at("Registro0001")) << "|0990|3|\r\n"
    << line("C001", valid.at("RegistroC001"));
  const std::string c100 = line("C100", valid.at("RegistroC100")), c170 = line("C170", valid.at("RegistroC170"));
  for (std::int64_t k = 0; k < items; ++k) {
    if (k % kItemsPerDocument == 0) f << c100;
    f << c170;
  }
  f << "|C990|" << documents + items + 2 << "|\r\n" << line("9001", valid.at("Registro9001"));
  for (const char* r : {"0000", "0001", "0990", "C001"}) f << "|9900|" << r << "|1|\r\n";
  f << "|9900|C100|" << documents << "|\r\n|9900|C170|" << items << "|\r\n";
  for (const char* r : {"C990", "9001"}) f << "|9900|" << r << "|1|\r\n";
  f << "|9900|9900|11|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n|9990|14|\r\n|9999|" << lines << "|\r\n";
}

void BM_Replay(benchmark::State& state) {
  const std::int64_t lines = state.range(0);
  const bool compare = state.range(1) != 0;
  TempDir dir;
  const fs::path in = dir.path() / "entrada";
  fs::create_directories(in);
  copyReferenceFiles(in);
  writeFile(dir.path() / "efd.txt", lines);
  headless::ReplayOptions options;
  options.file = (dir.path() / "efd.txt").string();
  options.input = in.string();
  options.compare = compare;
  const double before = residentMiB();
  for (auto _ : state) {
    options.output = (dir.path() / "saida").string();
    std::ostringstream out, err;
    if (headless::replay(options, out, err) != 0 ||
        (compare && out.str().find("\"identical\": true") == std::string::npos)) {
      state.SkipWithError(("the replay did not accept every line: " + out.str().substr(0, 2000)).c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(options.file)));
  state.counters["rss_growth_MiB"] = residentMiB() - before;
}

BENCHMARK(BM_Replay)
    ->ArgNames({"lines", "compare"})
    ->Args({100'000, 0})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
