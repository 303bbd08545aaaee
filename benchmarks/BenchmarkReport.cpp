#include "BenchmarkReport.h"

namespace BenchmarkReport
{
void addRealTimeCounters (benchmark::State& state, double sampleRate, int blockSize)
{
    // Both are divided by the CPU time of all iterations; the second is then inverted.
    const auto blockSeconds = blockSize / sampleRate;
    state.counters[realTimeFactor] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters[nsPerFrame] = benchmark::Counter (blockSize * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
}

// Plain tables without colour codes: the output is often kept in a file.
Collector::Collector()
    : ConsoleReporter (OO_Tabular)
{
}

void Collector::ReportRuns (const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && ! isMedian)
            continue;

        const auto& name = run.run_name.function_name;
        if (fromMedian[name] && ! isMedian)
            continue;

        const auto counter = [&run] (const std::string& key)
        {
            const auto it = run.counters.find (key);
            return it != run.counters.end() ? it->second.value : 0.0;
        };

        results[name] = { counter (realTimeFactor), counter (nsPerFrame) };
        fromMedian[name] = isMedian;
    }

    // The console shows the counters as the plain numbers their names promise,
    // without the "/s" or "s" that rate counters get.
    auto shown = runs;
    for (auto& run : shown)
        for (auto& [name, counter] : run.counters)
            counter.flags = benchmark::Counter::kDefaults;

    ConsoleReporter::ReportRuns (shown);
}

std::optional<Collector::Result> Collector::find (const std::string& name) const
{
    if (const auto it = results.find (name); it != results.end())
        return it->second;

    return std::nullopt;
}
} // namespace BenchmarkReport
