/*
 * Supplies the audio tests with input files, readable output and a controlled sound manager.
 * Generated tones are encoded to Ogg files, and decoder output or fake-buffer bytes come back as
 * 16-bit samples that a test can compare. The fixture shuts the manager down and resets the fake
 * device before and after a test, because both hold state outside the fixture object. The camera
 * helper works through a global pointer too, so it has to outlive the code that reads that
 * pointer.
 */
#include "audio_test_support.h"

#include <cmath>
#include <cstring>

#ifndef _WIN32
#include <dirent.h>
#endif

#include "audio/music_channel.h"
#include "audio/ogg_file.h"
#include "audio/sound_manager.h"
#include "audio/sound_report.h"
#include "audio/synth/synth_sounds.h"
#include "gfx/camera/camera.h"
#include "gfx/camera/spring_camera.h"
#include "tools/sounds/ogg_writer.h"

std::vector<float> MakeTone(int channels, int rate, long frames) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i) {
        const float level = 0.2f + 0.6f * static_cast<float>(i) / static_cast<float>(frames);
        for (int c = 0; c < channels; ++c) {
            // Channel 0 gets 220 Hz, channel 1 gets 440 + 110 = 550 Hz, so swapped channels show.
            // The level stays below 0.8, which leaves headroom before clipping.
            const float hz = 220.0f * (c + 1) + 110.0f * c * c;
            out[i * channels + c] = level * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
        }
    }
    return out;
}

bool WriteOggFixture(const std::string& hostPath, int channels, int rate, long frames) {
    const std::vector<float> pcm = MakeTone(channels, rate, frames);
    const std::string bytes = EncodeOggVorbis(pcm.data(), frames, channels, rate, 0.4f);
    return !bytes.empty() && WriteWholeFile(hostPath, bytes);
}

Pcm DecodeAll(const std::string& hostPath) {
    OggFile file;
    Pcm out;
    if (!file.Open(hostPath)) return out;
    std::vector<char> chunk(8192);
    for (;;) {
        const int n = file.Read(chunk.data(), static_cast<int>(chunk.size()));
        // End of stream and a read error both end the loop, so samples decoded before an error are
        // kept.
        if (n <= 0) break;
        const size_t at = out.size();
        out.resize(at + n / 2);
        std::memcpy(out.data() + at, chunk.data(), static_cast<size_t>(n));
    }
    return out;
}

Pcm BufferSamples(const void* buffer, uint32_t offset, uint32_t bytes) {
    FakeSoundBufferInfo info;
    Pcm out;
    if (!FakeSoundGetBuffer(buffer, &info)) return out;
    out.resize(bytes / 2);
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        // Offsets wrap like a ring buffer: in a 2000-byte buffer, offset 1998 gives the last
        // sample, then the one at byte 0.
        const size_t at = (offset + 2 * i) % info.bytes.size();
        out[i] = static_cast<int16_t>(info.bytes[at] | (info.bytes[(at + 1) % info.bytes.size()] << 8));
    }
    return out;
}

int OpenFileCount() {
#ifdef _WIN32
    return -1;
#else
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    // The count includes "." and ".." and the descriptor opendir itself holds, so only differences
    // between two calls mean anything.
    int n = 0;
    while (readdir(dir)) ++n;
    closedir(dir);
    return n;
#endif
}

void SoundManagerTest::SetUp() {
    SoundManager::Shutdown();
    FakeSoundReset();
    ResetSoundErrors();
    g_SoundEffectsEnabled = true;
    g_SoundMusicEnabled = true;
    // Set before Init, so that the manager already starts in manual mode.
    SoundManager::SetManualThreadsForTests(true);
    ASSERT_TRUE(SoundManager::Init(nullptr));
}

void SoundManagerTest::TearDown() {
    SoundManager::Shutdown();
    SoundManager::SetManualThreadsForTests(false);
    FakeSoundReset();
    g_SoundEffectsEnabled = true;
    g_SoundMusicEnabled = true;
}

std::string SoundManagerTest::Track(int channels, int rate, long frames) {
    const std::string path = scratch.File("track_" + std::to_string(channels) + "_" + std::to_string(rate) + "_" +
                                          std::to_string(frames) + ".ogg");
    EXPECT_TRUE(WriteOggFixture(path, channels, rate, frames)) << path;
    return path;
}

SoundEntry* SoundManagerTest::Play(MusicChannel& channel, const std::string& path, bool loop, int loopStart,
                                   int volume) {
    if (!channel.Load(path) || !channel.Play(loop, loopStart, volume)) return nullptr;
    return SoundManager::GetEntry(SoundManager::SoundCount() - 1);
}

struct ScopedTestCamera::Impl {
    SpringCamera camera;
    explicit Impl(const Vector3& p) : camera(p, Vector3{p.x + 1.0f, p.y, p.z}, Vector3{0.0f, 0.0f, 1.0f}) {}
};

ScopedTestCamera::ScopedTestCamera(const Vector3& position) : m_impl(std::make_unique<Impl>(position)) {
    g_CurrentCamera = &m_impl->camera;
    SetSynthListenerSource(&CurrentCameraPosition);
}

ScopedTestCamera::~ScopedTestCamera() { g_CurrentCamera = nullptr; }
