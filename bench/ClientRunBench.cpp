// The command-line client as a user runs it, the whole process timed: its
// start-up alone (help), an ordinary drawing (text, dimensions, a table), a
// detail drawing of many small splines and text, and one of dynamic blocks,
// each converted to an 800 x 600 PNG. Whole-process figures include the loader,
// the libraries and the static set-up that no in-process benchmark sees.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// Runs the client with the arguments, its output streams sent to /dev/null;
// false when it could not be started or did not exit with 0.
bool runClient(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string exe = WZ_CONVERT_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ClientHelp(benchmark::State& state)
{
    for (auto _ : state)
        if (!runClient({"--help"}))
        {
            state.SkipWithError("the client did not run");
            return;
        }
}
BENCHMARK(BM_ClientHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Converts the drawing (below the shared drawings' folder) once a run.
void convertDrawing(benchmark::State& state, const char* drawing)
{
    const std::string input = std::string(WZ_TESTDATA) + "/drawings/" + drawing;
    const std::string output = (std::filesystem::temp_directory_path() / "wzbench-client").string();
    for (auto _ : state)
        if (!runClient({input, "-o", output, "--format", "png", "--width", "800", "--height", "600"}))
        {
            state.SkipWithError("the conversion failed");
            return;
        }
    std::filesystem::remove(output + ".png");
}

void BM_ClientConvertOrdinaryDrawing(benchmark::State& state) { convertDrawing(state, "example_2018.dwg"); }
BENCHMARK(BM_ClientConvertOrdinaryDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same drawing as text (DXF), its two fonts missing from every folder.
void BM_ClientConvertOrdinaryDxfDrawing(benchmark::State& state) { convertDrawing(state, "example_2018.dxf"); }
BENCHMARK(BM_ClientConvertOrdinaryDxfDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientConvertSplineDetailDrawing(benchmark::State& state) { convertDrawing(state, "2013/gh44-error.dwg"); }
BENCHMARK(BM_ClientConvertSplineDetailDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientConvertDynamicBlocksDrawing(benchmark::State& state) { convertDrawing(state, "2018/Dynblocks.dwg"); }
BENCHMARK(BM_ClientConvertDynamicBlocksDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
