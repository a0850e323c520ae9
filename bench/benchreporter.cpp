/*
 * Keeps each benchmark's median aggregate by function name as the console reporter's runs pass
 * through, so a bench can read the times and counters back after the run. It also holds the median
 * helper and the repeated registration.
 */
#include "bench/benchreporter.h"

#include <algorithm>

void TMedianReporter::ReportRuns(const std::vector<Run>& Runs) {
  for (const Run& Item : Runs)
    if (!Item.error_occurred && Item.run_type == Run::RT_Aggregate && Item.aggregate_name == "median") {
      // Seconds per iteration: a median of 0.5 s accumulated over 250 iterations stores 0.002.
      FSeconds[Item.run_name.function_name] = Item.real_accumulated_time / double(Item.iterations);
      for (const auto& [Counter, Value] : Item.counters)
        FCounters[Item.run_name.function_name][Counter] = Value.value;
    }
  ConsoleReporter::ReportRuns(Runs);
}

double TMedianReporter::Seconds(const std::string& Name) const {
  const auto Found = FSeconds.find(Name);
  return Found == FSeconds.end() ? 0 : Found->second;
}

double TMedianReporter::Milliseconds(const std::string& Name) const {
  return Seconds(Name) * 1000;
}

std::map<std::string, double> TMedianReporter::Counters(const std::string& Name) const {
  const auto Found = FCounters.find(Name);
  return Found == FCounters.end() ? std::map<std::string, double>() : Found->second;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  // Index size / 2 picks the upper middle: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 3.
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

benchmark::internal::Benchmark* RegisterRepeated(const std::string& Name,
                                                 std::function<void(benchmark::State&)> Body) {
  return benchmark::RegisterBenchmark(Name.c_str(), std::move(Body))
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}
