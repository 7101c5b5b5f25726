// failed_run_listener.cpp - a failed assertion shows the standard error of the programs the test
// ran, however the assertion was written
#include <gtest/gtest.h>

#include "support/run.h"

namespace {
struct FailedRunListener : testing::EmptyTestEventListener {
  size_t Shown = 0;
  void OnTestStart(const testing::TestInfo &) override {
    ProgramRuns().clear();
    Shown = 0;
  }
  void OnTestPartResult(const testing::TestPartResult &Result) override {
    if (!Result.failed()) return;
    // Each run once, under the first failure that follows it.
    for (; Shown < ProgramRuns().size(); ++Shown) {
      const ProgramRun &Run = ProgramRuns()[Shown];
      std::printf("  after the run of: %s\n  status %d, standard error:\n%s\n",
                  Run.CommandLine.c_str(), Run.Status, Run.Stderr.c_str());
    }
  }
};

const bool Registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FailedRunListener);
  return true;
}();
} // namespace
