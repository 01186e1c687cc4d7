// koba_bench: times with Google Benchmark, and a mode for instruction counts.
//   koba_bench [benchmark options]      the timed cases
//   koba_bench --count CASE N           runs CASE N times through
//                                       koba_bench_once (for callgrind's
//                                       --toggle-collect), then prints N
//   koba_bench --long-wait WARP         plays the long wait, prints the wall time
//   koba_bench --sizes                  sizes of the shelter and the module-wide tables
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchCases.h"
#include "crew/CrewAirlock.h"
#include "crew/FunctionTable.h"
#include "state/SaveVarRegistry.h"
#include "vessel/ShuttlePB.h"

// One run of the prepared case; callgrind counts what happens inside.
extern "C" __attribute__((noinline)) void koba_bench_once() { bench::RunOnce(); }

namespace {

void Case(benchmark::State &state, const char *name) {
    std::string why;
    if (!bench::SetUp(name, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) koba_bench_once();
    state.counters["vessels"] = bench::ScanVessels();
}

void LongWait(benchmark::State &state) {
    long steps = 0;
    double simulated = 0;
    std::string why;
    for (auto _ : state) {
        simulated = bench::LongWait(100000.0, &steps, &why);
        if (simulated == 0) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["steps"] = (double)steps;
    state.counters["days"] = simulated / 86400.0;
}

int Sizes() {
    printf("sizeof(ShuttlePB) %zu\n", sizeof(ShuttlePB));
    printf("sizeof(CrewManager) %zu\n", sizeof(CrewManager));
    printf("sizeof(SaveVarRegistry) %zu\n", sizeof(SaveVarRegistry));
    printf("airlockTable %zu\n", sizeof(airlockTable));
    printf("functionCodes+functionMeshes+functionRoles %zu\n",
           sizeof(functionCodes) + sizeof(functionMeshes) + sizeof(functionRoles));
    printf("evaMeshName %zu\n", sizeof(evaMeshName));
    printf("transferRecord %zu\n", sizeof(transferRecord));
    printf("saveVarText %d\n", SAVEVAR_TEXT_SIZE);
    printf("inflation components %zu\n", 2 * sizeof(MGROUP_TRANSLATE) + 2 * sizeof(MGROUP_SCALE));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "--sizes") == 0) return Sizes();
    if (argc == 4 && strcmp(argv[1], "--count") == 0) {
        std::string why;
        if (!bench::SetUp(argv[2], &why)) {
            fprintf(stderr, "koba_bench: %s\n", why.c_str());
            return 2;
        }
        long n = atol(argv[3]);
        for (long i = 0; i < n; i++) koba_bench_once();
        printf("%ld %d\n", n, bench::ScanVessels());
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--long-wait") == 0) {
        long steps = 0;
        std::string why;
        auto t0 = std::chrono::steady_clock::now();
        double simulated = bench::LongWait(atof(argv[2]), &steps, &why);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (simulated == 0) {
            fprintf(stderr, "koba_bench: %s\n", why.c_str());
            return 2;
        }
        printf("%.3f %ld %.1f\n", wall, steps, simulated / 86400.0);
        return 0;
    }
    benchmark::RegisterBenchmark("post-step", Case, "post-step");
    for (const char *n : {"scan-10", "scan-100", "scan-1000", "scan-10000"})
        benchmark::RegisterBenchmark(n, Case, n);
    benchmark::RegisterBenchmark("hud", Case, "hud");
    benchmark::RegisterBenchmark("save", Case, "save");
    benchmark::RegisterBenchmark("load", Case, "load");
    benchmark::RegisterBenchmark("long-wait", LongWait)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
