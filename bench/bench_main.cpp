// Runs the benchmarks and then checks the two speed goals against the
// figures just measured, in each Transport mode:
// - libebur128 (M, S, I, LRA, true peak) takes at least 12 times as long as
//   the whole Orlavex callback on the same 10 minutes of stereo audio;
// - at 48 kHz the per-frame cost at 32-frame host blocks is at most 1.15
//   times the cost at 512-frame blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "shell/plugin_instance.h"

namespace {

constexpr double kRatioGoal = 12.0;
constexpr double kSmallBlockGoal = 1.15;

// Console output as usual, and the counters of every run kept by name.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            for (const auto& [name, counter] : run.counters)
                counters_[run.benchmark_name() + "#" + name] = counter.value;
        }
    }
    bool find(const std::string& key, double& value) const {
        const auto it = counters_.find(key);
        if (it == counters_.end()) return false;
        value = it->second;
        return true;
    }

  private:
    std::map<std::string, double> counters_;
};

void printGoal(const char* what, double value, bool met) {
    std::printf("%-68s %8.2f  %s\n", what, value, met ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext(
        "orlavex_instance_bytes",
        std::to_string(sizeof(orlavex::PluginInstance) + orlavex::meterEngineBytes()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nInstance size: %zu bytes\n", sizeof(orlavex::PluginInstance));
    // Both goals in each Transport mode (no side-by-side run at "While
    // playing": it measures as "Free" while the transport plays).
    const struct {
        const char* suffix;
        const char* transport;
    } cases[] = {{"", "Free"}, {"ResetOnPlay", "Reset on play"}, {"WhilePlaying", "While playing"}};
    for (const auto& c : cases) {
        const std::string side = std::string("SideBySideEbur128") + c.suffix;
        const std::string block = std::string("CallbackBlock") + c.suffix;
        char what[96];
        double ratio = 0.0;
        if (reporter.find(side + "/iterations:1/manual_time#ratio", ratio)) {
            std::snprintf(what, sizeof what, "libebur128 time / Orlavex time, %s (goal >= 12)",
                          c.transport);
            printGoal(what, ratio, ratio >= kRatioGoal);
        }
        double small = 0.0;
        double large = 0.0;
        if (reporter.find(block + "/block:32#per_frame", small) &&
            reporter.find(block + "/block:512#per_frame", large) && large > 0.0) {
            std::snprintf(what, sizeof what, "per-frame cost, 32 / 512-frame blocks, %s (<= 1.15)",
                          c.transport);
            printGoal(what, small / large, small / large <= kSmallBlockGoal);
        }
    }
    return 0;
}
