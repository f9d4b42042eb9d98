// What every row program of bench/compare shares: timing a piece of our
// work and the peer it is compared with, side by side in one run, and the
// one line per row that bench/compare reads.
//
// Absolute times on a shared machine are noise; the ratio of two figures
// taken alternately in the same run is not. Each figure is the median of
// several alternating runs, so that a burst of load on the machine hits
// both sides alike and one slow run moves neither.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vela_bench {

// Stops the row: a row whose work was not done must not print a figure.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "row failed: %s\n", what.c_str());
  std::exit(1);
}

inline void check(bool done, const std::string& what) {
  if (!done) fail(what);
}

inline double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The medians, in seconds, of `runs` alternating runs of `ours` and `peer`,
// after one untimed run of each (caches, page cache, lazy set-up).
struct Pair {
  double ours = 0;
  double peer = 0;
};

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline Pair timePair(int runs, const std::function<void()>& ours, const std::function<void()>& peer) {
  ours();
  peer();
  std::vector<double> oursTimes;
  std::vector<double> peerTimes;
  for (int i = 0; i < runs; ++i) {
    oursTimes.push_back(secondsOf(ours));
    peerTimes.push_back(secondsOf(peer));
  }
  return {median(oursTimes), median(peerTimes)};
}

// One row for bench/compare, tab-separated:
//   row, name, limit (0: none), our label, our seconds, peer label, peer
//   seconds, what was checked to have been done.
inline void printRow(const std::string& name, double limit, const std::string& oursLabel, double ours,
                     const std::string& peerLabel, double peer, const std::string& work) {
  check(ours > 0 && peer > 0, name + ": a figure of zero");
  std::printf("row\t%s\t%g\t%s\t%.9f\t%s\t%.9f\t%s\n", name.c_str(), limit, oursLabel.c_str(), ours,
              peerLabel.c_str(), peer, work.c_str());
  std::fflush(stdout);
}

}  // namespace vela_bench
