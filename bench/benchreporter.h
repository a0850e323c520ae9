#pragma once
// The console table of Google Benchmark, with each benchmark's median kept by name for the
// summary a bench prints after the table; the median of a bench's own measures; and the
// registration the benches with repetitions use.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TMedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override;
  // The median of Name's repetitions, per iteration; 0 when it did not run or failed.
  double Seconds(const std::string& Name) const;
  double Milliseconds(const std::string& Name) const;
  // The medians of Name's user counters, by counter name; empty when it did not run or failed.
  std::map<std::string, double> Counters(const std::string& Name) const;

 private:
  std::map<std::string, double> FSeconds;
  std::map<std::string, std::map<std::string, double>> FCounters;
};

// The middle one of Values (the upper of the two middle ones of an even count); 0 when empty.
double Median(std::vector<double> Values);

// Registers Body as Name, timed in milliseconds over five repetitions of which only the
// aggregates are shown; the caller adds how long each repetition runs.
benchmark::internal::Benchmark* RegisterRepeated(const std::string& Name,
                                                 std::function<void(benchmark::State&)> Body);
