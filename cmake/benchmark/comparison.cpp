/*
 * Times pairs of functions and prints, for each pair, the yardstick's best time over ours. A
 * pair's name plus a side's suffix is the key that links registration, the reporter and the
 * printing, which meet in one shared Results object. Pairs have to be registered before main runs
 * the benchmarks, and the ratios can only be printed after that. An error in a run makes the exit
 * code 1, while a missed target is only visible in the output.
 */
#include "comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace qev::bench {
namespace {

constexpr char kOurs[] = "/ours";
constexpr char kYardstick[] = "/yardstick";

struct Results {
  std::map<std::string, double> targets;      // by the pair's name
  std::map<std::string, double> bestSeconds;  // by the side's name
  bool failed = false;
};

// A local static is built on first use, so compare can be called while other statics are still
// being initialised.
Results& results() {
  static Results instance;
  return instance;
}

void registerSide(const std::string& name, Body body) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(body))->UseRealTime();
}

// Keeps each side's best time, and shows only the medians and the errors.
class BestTimeReporter : public benchmark::ConsoleReporter {
 public:
  BestTimeReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.aggregate_name == "median") {
        ConsoleReporter::ReportRuns({run});
      }
      if (run.error_occurred) {
        results().failed = true;
      } else if (run.run_type == Run::RT_Iteration) {
        // The accumulated time covers all iterations: 0.2 s over 100 iterations counts as 2 ms.
        const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        // Inserts only on a side's first run. Starting from a default of 0 would make every
        // minimum 0.
        double& best =
            results().bestSeconds.try_emplace(run.run_name.function_name, seconds).first->second;
        best = std::min(best, seconds);
      }
    }
  }
};

void printRatios() {
  const auto& times = results().bestSeconds;
  for (const auto& [name, target] : results().targets) {
    const auto ours = times.find(name + kOurs);
    const auto yardstick = times.find(name + kYardstick);
    // A side that was filtered out or failed has no time, so its pair gets no line.
    if (ours != times.end() && yardstick != times.end()) {
      std::printf("%s ratio=%.2f target=%g%s\n", name.c_str(), yardstick->second / ours->second,
                  target, target == std::floor(target) ? ".0" : "");
    }
  }
}

}  // namespace

bool compare(const std::string& name, double target, Body ours, Body yardstick) {
  results().targets[name] = target;
  registerSide(name + kOurs, std::move(ours));
  registerSide(name + kYardstick, std::move(yardstick));
  return true;
}

bool compareWithBudget(const std::string& name, double target, Body ours, Seconds budget) {
  results().targets[name] = target;
  // The budget takes the place of a measured time, so only our side is registered.
  results().bestSeconds[name + kYardstick] = budget.count();
  registerSide(name + kOurs, std::move(ours));
  return true;
}

}  // namespace qev::bench

int main(int argc, char** argv) {
  // The defaults come first, so that the command line overrides them.
  char repetitions[] = "--benchmark_repetitions=9";
  char minimumTime[] = "--benchmark_min_time=0.1";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0], repetitions, minimumTime, interleaving};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());

  qev::bench::BestTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  qev::bench::printRatios();
  return qev::bench::results().failed ? 1 : 0;
}
