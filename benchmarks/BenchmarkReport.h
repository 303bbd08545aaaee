#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

/** Counters and result collection shared by the benchmark programs. */
namespace BenchmarkReport
{
/** Name of the real-time factor counter: seconds of audio per CPU second. */
inline const std::string realTimeFactor = "rtf";
/** Name of the cost counter: nanoseconds of CPU time per sample frame. */
inline const std::string nsPerFrame = "ns_per_frame";

/** Adds both counters to a benchmark whose every iteration processes one block. */
void addRealTimeCounters (benchmark::State& state, double sampleRate, int blockSize);

/** The console report, keeping every run's counters for a summary afterwards.

    With repetitions, the median run stands for a benchmark.
*/
class Collector : public benchmark::ConsoleReporter
{
public:
    Collector();

    struct Result
    {
        double realTimeFactor = 0.0;
        double nsPerFrame = 0.0;
    };

    void ReportRuns (const std::vector<Run>& runs) override;

    /** The result of the benchmark registered under this name, if it ran. */
    std::optional<Result> find (const std::string& name) const;

private:
    std::map<std::string, Result> results;
    std::map<std::string, bool> fromMedian;
};
} // namespace BenchmarkReport
