// escrivania-run --replay over a file the library wrote (the writer benchmark's: C170 lines under
// C100 parents, one that every rule accepts), reading included, through our library; with and
// without --compare.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "benchmark_file.h"
#include "replay.h"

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

// The lines of a file.
std::int64_t linesOf(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::int64_t n = 0;
  for (std::string l; std::getline(f, l);) ++n;
  return n;
}

void BM_Replay(benchmark::State& state) {
  // About `lines` lines: 102 for each 100 items, the frame aside.
  const std::int64_t items = state.range(0) / (kItemsPerDocument + 2) * kItemsPerDocument;
  const bool compare = state.range(1) != 0;
  TempDir dir;
  const fs::path written = writeThroughLibrary(dir, items);
  if (written.empty()) {
    state.SkipWithError("a record call failed while the file was written");
    return;
  }
  const fs::path in = dir.path() / "entrada";
  headless::ReplayOptions options;
  options.file = (dir.path() / "efd.txt").string();
  fs::rename(written, options.file);
  const std::int64_t lines = linesOf(options.file);
  options.input = in.string();
  options.compare = compare;
  const double before = residentMiB();
  for (auto _ : state) {
    options.output = (dir.path() / "replayed").string();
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
