// Fraction arithmetic on the values a layout or editing pass meets: cell
// widths and positions in halves, thirds, quarters, fifths and sevenths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/fraction.h"

namespace {

std::vector<LMFraction> beatFractions() {
  std::vector<LMFraction> values;
  for (std::int32_t d : {1, 2, 3, 4, 5, 6, 7, 8, 12, 16})
    for (std::int32_t n = 1; n <= 2 * d; ++n) values.emplace_back(n, d);
  return values;
}

void BM_FractionAdd(benchmark::State& state) {
  std::vector<LMFraction> values = beatFractions();
  std::size_t i = 0;
  for (auto _ : state) {
    LMFraction sum = values[i % values.size()] + values[(i * 7 + 3) % values.size()];
    benchmark::DoNotOptimize(sum);
    ++i;
  }
}
BENCHMARK(BM_FractionAdd);

// Summing the widths of a sequence of cells, as every width edit re-checks.
void BM_FractionSumOfWidths(benchmark::State& state) {
  std::vector<LMFraction> widths;
  for (int i = 0; i < 16; ++i) widths.emplace_back(1, i % 3 == 0 ? 12 : 16);
  for (auto _ : state) {
    LMFraction total;
    for (const LMFraction& w : widths) total += w;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_FractionSumOfWidths);

void BM_FractionMultiply(benchmark::State& state) {
  std::vector<LMFraction> values = beatFractions();
  std::size_t i = 0;
  for (auto _ : state) {
    LMFraction product = values[i % values.size()] * values[(i * 5 + 1) % values.size()];
    benchmark::DoNotOptimize(product);
    ++i;
  }
}
BENCHMARK(BM_FractionMultiply);

void BM_FractionCompare(benchmark::State& state) {
  std::vector<LMFraction> values = beatFractions();
  std::size_t i = 0;
  for (auto _ : state) {
    bool less = values[i % values.size()] < values[(i * 3 + 2) % values.size()];
    benchmark::DoNotOptimize(less);
    ++i;
  }
}
BENCHMARK(BM_FractionCompare);

}  // namespace
