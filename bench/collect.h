#pragma once
// Google Benchmark's console report, with the median real time of every
// benchmark kept for the summary rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace bench {

class Collector : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: the run script keeps a log.
    explicit Collector(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // With repetitions the median speaks for the run; a single run
            // speaks for itself.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
                ns_[r.run_name.function_name] = r.GetAdjustedRealTime() * to_ns(r.time_unit);
                cpu_ns_[r.run_name.function_name] = r.GetAdjustedCPUTime() * to_ns(r.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median real time of one iteration, in nanoseconds; NaN when the
    // benchmark did not run (filtered out, or skipped with an error).
    double ns(const std::string& name) const { return find(ns_, name); }
    // The same for the CPU time of the benchmark's own thread.
    double cpu_ns(const std::string& name) const { return find(cpu_ns_, name); }

  private:
    static double find(const std::map<std::string, double>& m, const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }

    static double to_ns(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }

    std::map<std::string, double> ns_;
    std::map<std::string, double> cpu_ns_;
};

}  // namespace bench
