// The bench program's entry: the engine is started before the first
// benchmark and stays up until the last has run, so that no benchmark finds
// the classes and modules of another stopped under it.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"

int main(int argc, char** argv)
{
    wzBenchEngine();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
