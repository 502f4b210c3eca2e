// Throughput of the archive digest and the memory it keeps while hashing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "transfer/digest.h"

namespace {

// Reuses a file in the temporary folder when one already has the requested size; otherwise it
// writes the file again from the start.
std::filesystem::path sampleFile(std::size_t bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("thassarin-digest-bench-" + std::to_string(bytes));
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block(1 << 20, '\0');
    for (std::size_t index = 0; index < block.size(); ++index) {
      // Fills the block with values from 0 to 250 in a fixed pattern; for example, index 2 gives
      // 262 % 251 = 11.
      block[index] = static_cast<char>(index * 131 % 251);
    }
    for (std::size_t written = 0; written < bytes; written += block.size()) {
      // The last write is cut to what remains, so the size comes out exact even when it is not a
      // whole number of blocks.
      out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - written)));
    }
  }
  return path;
}

long peakResidentKilobytes() {
  rusage usage{};
  // ru_maxrss is the peak of the whole process so far, not its current size, so it also counts the
  // 1 MiB block written above.
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void digestOfFile(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const auto file = sampleFile(bytes);
  for (auto _ : state) benchmark::DoNotOptimize(thassarin::digest(file));
  // Throughput comes from iterations times size; for example, 4 iterations at 256 MiB count as 1
  // GiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  // Stays near the 1 MiB block whatever the file's size.
  state.counters["peak_rss_kB"] = static_cast<double>(peakResidentKilobytes());
  // Removed after measuring, so the 256 MiB file does not stay behind.
  std::filesystem::remove(file);
}
BENCHMARK(digestOfFile)->Arg(1 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
