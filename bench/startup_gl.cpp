// Start-up to the first drawn frame, both sides measured in one run, each
// in a fresh process of this program (the same executable, so loading it
// costs both sides the same):
//   - korrin-gl's start-up as the program makes it (settings, window, GL
//     device, fonts, sound, start-up data, the first screen) to its first
//     presented frame;
//   - a bare SDL window with a GL context, cleared once and presented.
// Each side's figure is the processor time of its process (all threads)
// at that first frame; the wall time from starting the process is shown
// too. Target: the game takes at most 2 x the bare window.
// Needs a display: run under Xvfb (xvfb-run -a bench/bench_startup_gl).
#include <benchmark/benchmark.h>

#include "bench/gl_swap_hook.h"
#include "bench/scratch_folder.h"
#include "bench/side_by_side.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/sdl/heap_pages.h"

extern char** environ;

namespace {

// The child writes "<processor seconds> <wall seconds>" to this descriptor.
constexpr int kReportFd = 3;
const char* const kChildFlag = "--first-frame-of=";

using side_by_side::Comparison;
Comparison g_Results[1] = {{"start-up to the first frame: bare SDL+GL vs korrin-gl", 0, 0, 0, ""}};
constexpr double kTargetAtMost = 2.0;
double g_wallBare = 0, g_wallGame = 0;
std::string g_self;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// In the child: the first presented frame ends the run.
void ReportFirstFrameAndExit() {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%.6f\n", Seconds(CLOCK_PROCESS_CPUTIME_ID));
    if (write(kReportFd, line, static_cast<size_t>(n)) < 0) _exit(2);
    _exit(0);
}

int RunBareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // The attributes the game asks for.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    return 1;  // the swap ended the process
}

struct Scratch {
    ScratchFolder folder{"startup", {"data"}};
    Scratch() {
        // The settings written on the first start are found by the later ones.
        if (folder.ready()) UseScratchHome(folder);
    }
};

// Starts this program as the child of one side; its processor and wall
// seconds to the first frame, or false.
bool RunChild(const char* side, double* cpu, double* wall) {
    int fds[2];
    // Both ends close in the child; the copy at kReportFd stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string flag = std::string(kChildFlag) + side;
    char* argv[] = {const_cast<char*>(g_self.c_str()), const_cast<char*>(flag.c_str()), nullptr};
    const double start = Seconds(CLOCK_MONOTONIC);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, g_self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    char line[64] = {};
    size_t got = 0;
    ssize_t n;
    while (got < sizeof line - 1 && (n = read(fds[0], line + got, sizeof line - 1 - got)) > 0) got += size_t(n);
    *wall = Seconds(CLOCK_MONOTONIC) - start;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(line, "%lf", cpu) == 1;
}

void MeasureSide(benchmark::State& state, const char* side, double* cpuPerRun, double* wallPerRun) {
    static Scratch scratch;
    if (!std::getenv("DISPLAY")) return state.SkipWithError("needs a display (run under Xvfb)");
    if (!scratch.folder.ready()) return state.SkipWithError("the data folder is missing");
    double cpu = 0, wall = 0;
    // The first start writes the per-user folder, the gen folder's caches
    // and warms the file cache; the second rewrites the terrain's segment
    // collision once more (a load from the segment cache asks for model id
    // 0). Starts after those two are what a player sees from then on.
    for (int warm = 0; warm < 2; ++warm)
        if (!RunChild(side, &cpu, &wall)) return state.SkipWithError("the child did not reach its first frame");
    double cpuTotal = 0, wallTotal = 0;
    for (auto _ : state) {
        if (!RunChild(side, &cpu, &wall)) return state.SkipWithError("the child did not reach its first frame");
        cpuTotal += cpu;
        wallTotal += wall;
        state.SetIterationTime(wall);
    }
    *cpuPerRun = cpuTotal / double(state.iterations());
    *wallPerRun = wallTotal / double(state.iterations());
    state.counters["cpu_ms"] = *cpuPerRun * 1e3;
}

void BM_BareWindow(benchmark::State& state) { MeasureSide(state, "bare", &g_Results[0].fastSeconds, &g_wallBare); }
BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
void BM_GameStartUp(benchmark::State& state) { MeasureSide(state, "game", &g_Results[0].slowSeconds, &g_wallGame); }
BENCHMARK(BM_GameStartUp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0) {
        // Both sides start as the program does.
        RestartWithLargeHeapPages(argv);
        gl_swap_hook::g_afterSwap = ReportFirstFrameAndExit;
        const char* side = argv[1] + std::strlen(kChildFlag);
        return std::strcmp(side, "game") == 0 ? GameMain(nullptr) : RunBareWindow();
    }
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    if (!side_by_side::RunBenchmarks(&argc, argv)) return 1;
    const Comparison& c = g_Results[0];
    if (c.fastSeconds > 0 && c.slowSeconds > 0) {
        const double ratio = c.slowSeconds / c.fastSeconds;
        std::printf("\nStart-up, both sides measured in this run:\n");
        std::printf("  processor time to the first frame: bare %.0f ms, korrin-gl %.0f ms: %.2f x  (target at most %.0f x: %s)\n",
                    c.fastSeconds * 1e3, c.slowSeconds * 1e3, ratio, kTargetAtMost, ratio <= kTargetAtMost ? "met" : "NOT MET");
        std::printf("  wall time to the first frame:      bare %.0f ms, korrin-gl %.0f ms: %.2f x\n", g_wallBare * 1e3,
                    g_wallGame * 1e3, g_wallGame / g_wallBare);
    }
    return 0;
}
