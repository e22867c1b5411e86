// Times our code beside a yardstick in the same run:
//
//   const bool registered = qev::bench::compare("json/parse-vs-nlohmann", 1.0, ours, theirs);
//
// The program ends with a line for each pair. The ratio is the yardstick's time over ours, so
// higher is better:
//
//   json/parse-vs-nlohmann ratio=1.31 target=1.0
//
// Each side counts with the best wall-clock time of several short, interleaved repetitions, which
// is the figure that other work on the machine disturbs least.

#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace qev::bench {

using Body = std::function<void(benchmark::State&)>;
using Seconds = std::chrono::duration<double>;

// One frame at 60 Hz.
inline constexpr Seconds kFrameTime{0.0167};

// One iteration of each body must do the same work. Returns true, to initialise a static.
bool compare(const std::string& name, double target, Body ours, Body yardstick);

// The same, with a fixed time for one iteration as the yardstick.
bool compareWithBudget(const std::string& name, double target, Body ours, Seconds budget);

}  // namespace qev::bench
