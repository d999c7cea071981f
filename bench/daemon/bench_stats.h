/*
 * Sorts its own copy of the samples and picks nearest-rank percentiles, so p50 and p99 are
 * measured values, not interpolated ones. An empty set yields zeros throughout.
 */
#pragma once
// Percentiles of a set of samples, for the benchmark tables.
#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta::bench {

struct Summary {
  double p50 = 0, p99 = 0, max = 0;
  std::size_t count = 0;
};

inline Summary summarize(std::vector<double> samples) {
  Summary s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    // With 5 samples, p50 takes index ceil(2.5) - 1 = 2 and p99 index ceil(4.95) - 1 = 4, the
    // largest.
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
    return samples[std::min(i, samples.size() - 1)];
  };
  s.p50 = at(0.50);
  s.p99 = at(0.99);
  s.max = samples.back();
  return s;
}

}  // namespace orvanta::bench
