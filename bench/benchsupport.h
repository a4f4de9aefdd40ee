// What every benchmark program shares: a console reporter that keeps each finished run by its
// name, and the step that runs the chosen benchmarks with it and then hands the runs to the
// program's own function, which prints its ratios to its peers after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// One finished run, as the table shows it.
struct sRun {
  double seconds = 0;  // real time per iteration
  std::map<std::string, double> counters;

  // The counter's value ("items_per_second", "bytes_per_second", ...), 0 if the run has none.
  double counter(const std::string& name) const {
    auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
  }
};

// Every run that finished without an error, by its name ("BM_Loop_JobSystem/4/real_time").
// With repetitions a name holds the median of its repetitions; the other aggregates (mean,
// spread) are not kept, so no ratio is ever taken of them.
class Runs {
 public:
  const sRun* find(const std::string& name) const {
    auto found = mRuns.find(name);
    return found == mRuns.end() ? nullptr : &found->second;
  }
  // In name order, so pairs print in the same order on every run.
  const std::map<std::string, sRun>& all() const { return mRuns; }

  // A median replaces the single repetitions of its name; a repetition never replaces a median.
  void add(const std::string& name, const sRun& run, bool median) {
    if (median) {
      mMedians[name] = true;
    } else if (mMedians.count(name)) {
      return;
    }
    mRuns[name] = run;
  }
  // Repetitions of each name (1 without --benchmark_repetitions).
  int repetitions() const { return mRepetitions; }
  void setRepetitions(int repetitions) { mRepetitions = repetitions; }

 private:
  std::map<std::string, sRun> mRuns;
  std::map<std::string, bool> mMedians;
  int mRepetitions = 1;
};

// The console table as usual, keeping each run for the ratios printed after it.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      if (run.repetitions > mRuns.repetitions())
        mRuns.setRepetitions(static_cast<int>(run.repetitions));
      sRun kept;
      // The table's time is in the run's own unit; seconds let runs of any unit be compared.
      kept.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& counter : run.counters) kept.counters[counter.first] = counter.second.value;
      mRuns.add(run.run_name.str(), kept, aggregate);
    }
  }

  const Runs& runs() const { return mRuns; }

 private:
  Runs mRuns;
};

// The parts of a name "BM_<case>_<side><arguments>", for programs whose peers are named by the
// side ("BM_Mixed_malloc/real_time/threads:8": "Mixed", "malloc", "/real_time/threads:8").
// False for a name of another form.
struct sRunName {
  std::string what;
  std::string side;
  std::string arguments;  // from the first '/' on
};

inline bool splitRunName(const std::string& name, sRunName* parts) {
  if (name.compare(0, 3, "BM_") != 0) return false;
  const std::size_t sideStart = name.find('_', 3);
  if (sideStart == std::string::npos) return false;
  const std::size_t sideEnd = name.find('/', sideStart);
  if (sideEnd == std::string::npos) return false;
  parts->what = name.substr(3, sideStart - 3);
  parts->side = name.substr(sideStart + 1, sideEnd - sideStart - 1);
  parts->arguments = name.substr(sideEnd);
  return true;
}

// A goal's verdict as the ratio lines print it.
inline const char* goalText(bool met) { return met ? "met" : "NOT MET"; }

// Reads the benchmark flags from the command line; false (after naming them) when some
// argument is not one of them, and the program should stop.
inline bool initialize(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}

// Runs the benchmarks the flags chose, the table to the console, then printRatios with every
// run that finished.
inline void runBenchmarks(void (*printRatios)(const Runs& runs)) {
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.runs().repetitions() > 1) {
    std::printf("\nThe figures below are the medians of %d repetitions.\n",
                reporter.runs().repetitions());
  }
  printRatios(reporter.runs());
}

}  // namespace bench
