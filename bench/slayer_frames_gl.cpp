// Frames per second of a Slayer game of 32 bots (data\levels\slayer03.txt)
// in the real program's frame loop, GL back end on Mesa, under Xvfb, with
// the processor time of a frame split between its parts, all measured in
// this one run after the game has settled:
//   - update: the game screen's update on the main thread (world, soldiers,
//     bots, projectiles, collision passes, particles, HUD);
//   - draw: its pre-render and render on the main thread (scene, HUD);
//   - present and input: the rest of the main thread's frame;
//   - visibility: the "Visibility Updater" thread;
//   - pool rebuild: the world renderer's pool thread;
//   - Mesa's rasterizer threads, the lightmap thread, and the others;
// and the process's memory: resident at the start and end of the measured
// frames, and its peak.
// Reported only (no target). Needs a display: run under Xvfb
// (xvfb-run -a -s "-screen 0 1024x768x24" bench/bench_slayer_frames_gl).
#include <benchmark/benchmark.h>

#include "bench/gl_swap_hook.h"
#include "bench/scratch_folder.h"
#include "bench/side_by_side.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/app.h"
#include "core/math/random.h"
#include "platform/sdl/heap_pages.h"
#include "platform/window.h"
#include "ui/screens/game.h"
#include "world/level_descriptor.h"
#include "world/world.h"

namespace {

const char* const kLevel = "data\\levels\\slayer03.txt";
constexpr int kSettleFrames = 120;
constexpr int kMeasuredFrames = 600;
constexpr uint32_t kSeed = 4242;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds of this process's threads, summed by the part of the
// frame they do (named by the thread names the game and Mesa give).
std::map<std::string, double> ThreadSeconds() {
    std::map<std::string, double> parts;
    const double tick = double(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return parts;
    const pid_t main = getpid();
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(dir + "/comm"), name);
        std::string stat;
        std::getline(std::ifstream(dir + "/stat"), stat);
        // Fields after the parenthesised name: state is the 3rd, utime
        // the 14th and stime the 15th.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        unsigned long long user = 0, system = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                        &system) != 2)
            continue;
        std::string part = "other threads";
        if (std::atoi(entry->d_name) == main) continue;  // measured precisely by the main thread itself
        if (name == "Visibility Upda") part = "visibility thread";
        else if (name == "pool rebuild th") part = "pool rebuild thread";
        else if (name == "Lightmap") part = "lightmap thread";
        else if (name.rfind("llvmpipe", 0) == 0) part = "Mesa rasterizer threads";
        parts[part] += double(user + system) / tick;
    }
    closedir(tasks);
    return parts;
}

// A size in kB from /proc/self/status ("VmRSS", "VmHWM"), 0 when unknown.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

struct Sample {
    double wall = 0, mainThread = 0, update = 0, draw = 0;
    long residentKb = 0;
    std::map<std::string, double> threads;
};

struct Counters {
    int frames = 0;
    double update = 0, draw = 0;
    Sample settled, end;
    int soldiers = 0;
} g_run;

Sample Take() {
    Sample s;
    s.wall = Seconds(CLOCK_MONOTONIC);
    s.mainThread = Seconds(CLOCK_THREAD_CPUTIME_ID);
    s.update = g_run.update;
    s.draw = g_run.draw;
    s.threads = ThreadSeconds();
    s.residentKb = StatusKb("VmRSS");
    return s;
}

// The game screen with its update and draw timed on the main thread.
class MeasuredGame final : public CGame {
public:
    explicit MeasuredGame(const LevelDescriptor* descriptor) : CGame(descriptor) {
        g_run.soldiers = static_cast<int>(GetWorld().soldiers.size());
    }
    void Update(float dt) override {
        const double a = Seconds(CLOCK_THREAD_CPUTIME_ID);
        CGame::Update(dt);
        g_run.update += Seconds(CLOCK_THREAD_CPUTIME_ID) - a;
    }
    void PreRender() override {
        const double a = Seconds(CLOCK_THREAD_CPUTIME_ID);
        CGame::PreRender();
        g_run.draw += Seconds(CLOCK_THREAD_CPUTIME_ID) - a;
    }
    void Render() override {
        const double a = Seconds(CLOCK_THREAD_CPUTIME_ID);
        CGame::Render();
        g_run.draw += Seconds(CLOCK_THREAD_CPUTIME_ID) - a;
    }
};

CScreen* StartSlayer() {
    LevelDescriptor descriptor;
    descriptor.levelPath = kLevel;
    descriptor.gameType = kGameTypeSlayer;
    descriptor.missionValue = 30.0f * 60.0f * 30.0f;  // half an hour: the game outlasts the run
    descriptor.profileIndex = -1;
    // The same opening every run (spawns, the bots' first choices): what the
    // camera sees decides most of the rasterizer's work, so unseeded runs
    // differed by half of it and side-by-side runs could not be compared.
    RandomSeed(kSeed);
    return new MeasuredGame(&descriptor);
}

void AfterFrame() {
    ++g_run.frames;
    if (g_run.frames == kSettleFrames) g_run.settled = Take();
    if (g_run.frames == kSettleFrames + kMeasuredFrames) {
        g_run.end = Take();
        PlatformPostQuitMessage(0);
    }
}

struct Scratch {
    ScratchFolder folder{"frames", {"data"}};
    Scratch() {
        if (folder.ready()) UseScratchHome(folder);
    }
};

void BM_SlayerGame32Bots(benchmark::State& state) {
    Scratch scratch;
    if (!std::getenv("DISPLAY")) return state.SkipWithError("needs a display (run under Xvfb)");
    if (!scratch.folder.ready() || !std::filesystem::exists("data/models/land/greenvale.mbm"))
        return state.SkipWithError("the data folder is missing (the build makes it)");
    for (auto _ : state) {
        SetFirstScreenFactory(StartSlayer);
        gl_swap_hook::g_afterSwap = AfterFrame;
        GameMain(nullptr);
        gl_swap_hook::g_afterSwap = nullptr;
    }
    if (g_run.frames < kSettleFrames + kMeasuredFrames) return state.SkipWithError("the game ended before the run");
    const double wall = g_run.end.wall - g_run.settled.wall;
    state.counters["fps"] = kMeasuredFrames / wall;
}
BENCHMARK(BM_SlayerGame32Bots)->Iterations(1)->Unit(benchmark::kSecond);

void PrintPart(const char* what, double seconds, double frameSeconds) {
    std::printf("  %-34s %7.2f ms a frame  %5.1f %%\n", what, seconds / kMeasuredFrames * 1e3,
                100.0 * seconds / frameSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program has it.
    RestartWithLargeHeapPages(argv);
    if (!side_by_side::RunBenchmarks(&argc, argv)) return 1;
    if (g_run.frames < kSettleFrames + kMeasuredFrames) return 0;
    const Sample& a = g_run.settled;
    const Sample& b = g_run.end;
    const double wall = b.wall - a.wall;
    const double update = b.update - a.update, draw = b.draw - a.draw;
    const double rest = (b.mainThread - a.mainThread) - update - draw;
    double total = update + draw + rest;
    std::map<std::string, double> threads;
    for (const auto& [part, seconds] : b.threads) {
        const auto before = a.threads.find(part);
        threads[part] = seconds - (before == a.threads.end() ? 0.0 : before->second);
        total += threads[part];
    }
    std::printf("\nSlayer game, %d soldiers (the player and %d bots), %d frames after %d to settle:\n", g_run.soldiers,
                g_run.soldiers - 1, kMeasuredFrames, kSettleFrames);
    std::printf("  %.1f frames a second (%.2f ms a frame); processor time a frame, by part:\n", kMeasuredFrames / wall,
                wall / kMeasuredFrames * 1e3);
    PrintPart("update (main thread)", update, total);
    PrintPart("draw (main thread)", draw, total);
    PrintPart("present, input (main thread)", rest, total);
    for (const char* part : {"visibility thread", "pool rebuild thread", "lightmap thread", "Mesa rasterizer threads",
                             "other threads"})
        PrintPart(part, threads[part], total);
    PrintPart("all", total, total);
    std::printf("  memory: %.0f MB resident after settling, %.0f MB at the end (%+.1f %%), peak %.0f MB\n",
                a.residentKb / 1024.0, b.residentKb / 1024.0,
                a.residentKb > 0 ? 100.0 * double(b.residentKb - a.residentKb) / double(a.residentKb) : 0.0,
                StatusKb("VmHWM") / 1024.0);
    return 0;
}
