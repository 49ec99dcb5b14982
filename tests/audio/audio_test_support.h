#pragma once
// Shared helpers of the audio tests: Ogg fixture files made on the spot, the
// sound manager on the in-memory device with its threads stepped by hand,
// and a camera for the synthesized sounds' distance test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/types.h"
#include "platform/fake/fake_sound.h"
#include "support/scratch_dir.h"

class MusicChannel;
struct SoundEntry;

// Interleaved 16-bit PCM as the game decodes it.
using Pcm = std::vector<int16_t>;

// A tone of `frames` frames: each channel a sine of its own pitch whose
// level rises over the file, so any two places differ.
std::vector<float> MakeTone(int channels, int rate, long frames);
// Encodes and writes an Ogg Vorbis file; false when that fails.
bool WriteOggFixture(const std::string& hostPath, int channels, int rate, long frames);
// What the game's decoder gives for the whole file (empty when unreadable).
Pcm DecodeAll(const std::string& hostPath);

// Bytes of a fake buffer, as 16-bit samples.
Pcm BufferSamples(const void* buffer, uint32_t offset, uint32_t bytes);

// Open descriptors of this process (Linux; -1 elsewhere).
int OpenFileCount();

// The sound manager over the fake device, no worker threads: tests run the
// sound thread's and the starter thread's passes themselves.
class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes an Ogg fixture of that shape in the scratch folder (named after
    // the shape); its path.
    std::string Track(int channels, int rate, long frames);
    // Loads the file into the channel and plays it; the sound's entry (the
    // table's newest), null when either step failed.
    SoundEntry* Play(MusicChannel& channel, const std::string& path, bool loop, int loopStart, int volume);

    ScratchDir scratch;
};

// A current camera at a position for the synthesized sounds' distance test;
// removed again when it goes.
class ScopedTestCamera {
public:
    explicit ScopedTestCamera(const Vector3& position);
    ~ScopedTestCamera();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
