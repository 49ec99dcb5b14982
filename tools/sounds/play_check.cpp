// Plays a synthesized gunshot and then an Ogg track (through a music
// channel) on the real sound device, for the end-to-end check that runs it
// on SDL's "disk" audio driver. Timeline (seconds from the device opening):
// the gunshot at 0.2, 5 units to the listener's right; the track at 1.0,
// once, until it ends. Prints the facts the check compares the written
// audio against.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "audio/music_channel.h"
#include "audio/ogg_file.h"
#include "audio/sound_manager.h"
#include "audio/synth/synth_sounds.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/spring_camera.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void SleepUntil(Clock::time_point start, double seconds) {
    while (Since(start) < seconds) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <track game path> <most seconds>\n", argv[0]);
        return 2;
    }
    const double limit = std::atof(argv[2]);
    OggFile probe;
    if (!probe.Open(argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    const double musicSeconds = static_cast<double>(probe.Info().totalFrames) / probe.Info().rate;
    probe.Clear();

    if (!SoundManager::Init(nullptr)) {
        std::fprintf(stderr, "no sound device\n");
        return 4;
    }
    // The device plays from here on.
    const Clock::time_point start = Clock::now();
    // The listener at the origin facing +x: +y is to its right.
    SpringCamera camera(Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f});
    g_CurrentCamera = &camera;
    SetSynthListenerSource(&CurrentCameraPosition);
    SoundManager::SetListener(Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f});
    SoundManager::CommitListener();

    SleepUntil(start, 0.2);
    PlayGunshotSound(Vector3{0.0f, 5.0f, 0.0f}, false);

    SleepUntil(start, 1.0);
    int status = 0;
    {
        MusicChannel music;
        if (!music.Load(argv[1]) || !music.Play(false, 0, 0)) {
            std::fprintf(stderr, "the music did not start\n");
            status = 5;
        }
        while (status == 0 && music.IsPlaying()) {
            if (Since(start) > limit) {
                std::fprintf(stderr, "the music did not end in time\n");
                status = 6;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    g_CurrentCamera = nullptr;
    const double elapsed = Since(start);
    SoundManager::Shutdown();
    std::printf("music_seconds=%.3f\nelapsed=%.3f\n", musicSeconds, elapsed);
    return status;
}
