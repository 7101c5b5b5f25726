// median.h - the quantile of the benchmarks' paired runs
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value At of the way up the sorted Values (0.5: the median), between neighbours linearly.
inline double Median(std::vector<double> Values, double At = 0.5) {
  std::sort(Values.begin(), Values.end());
  const double Place = At * static_cast<double>(Values.size() - 1);
  const size_t Below = static_cast<size_t>(Place);
  const size_t Above = std::min(Below + 1, Values.size() - 1);
  return Values[Below] + (Values[Above] - Values[Below]) * (Place - static_cast<double>(Below));
}
