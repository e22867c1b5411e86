// Uses all five libraries in one process and at the same time, each from a thread of its own.

#include <cstdlib>
#include <future>
#include <vector>

int runFaceAnalysis();
int runFriendList();
int runHandTracking();
int runJobSequence();
int runStereoConversion();

int main() {
  std::vector<std::future<int>> runs;
  for (const auto run :
       {runFaceAnalysis, runFriendList, runHandTracking, runJobSequence, runStereoConversion}) {
    runs.push_back(std::async(std::launch::async, run));
  }
  for (std::future<int>& run : runs) {
    if (run.get() != EXIT_SUCCESS) {
      return EXIT_FAILURE;
    }
  }
  return EXIT_SUCCESS;
}
