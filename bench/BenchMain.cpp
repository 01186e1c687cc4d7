// koba_bench: times with Google Benchmark, and a mode for instruction counts.
//   koba_bench [benchmark options]      the timed cases
//   koba_bench --count CASE N           runs CASE N times through
//                                       koba_bench_once (for callgrind's
//                                       --toggle-collect), each run after a
//                                       reset that is not counted
//   koba_bench --cases                  the case names, one a line
//   koba_bench --sizes                  sizes of the shelter and the module-wide tables
#include <benchmark/benchmark.h>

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
// Outside what is counted.
extern "C" __attribute__((noinline)) void koba_bench_reset() { bench::Reset(); }

namespace {

void Case(benchmark::State &state, const std::string &name) {
    std::string why;
    if (!bench::SetUp(name, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The reset is timed with the run: it is a few stores, except for the
    // scan cases, whose times therefore include a vessel's creation.
    for (auto _ : state) {
        koba_bench_reset();
        koba_bench_once();
    }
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
    if (argc >= 2 && strcmp(argv[1], "--cases") == 0) {
        for (const std::string &n : bench::CaseNames()) printf("%s\n", n.c_str());
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "--count") == 0) {
        std::string why;
        if (!bench::SetUp(argv[2], &why)) {
            fprintf(stderr, "koba_bench: %s\n", why.c_str());
            return 2;
        }
        long n = atol(argv[3]);
        for (long i = 0; i < n; i++) {
            koba_bench_reset();
            koba_bench_once();
        }
        printf("%ld\n", n);
        return 0;
    }
    for (const std::string &n : bench::CaseNames()) benchmark::RegisterBenchmark(n.c_str(), Case, n);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
