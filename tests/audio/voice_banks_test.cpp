// The voice banks loaded at start-up, the random pick of a variant, and the
// generated voices playing at the pitch they were made with.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/ogg_file.h"
#include "audio/sound_entry.h"
#include "audio/sound_manager.h"
#include "audio/sound_sample.h"
#include "audio/voice_banks.h"
#include "audio_test_support.h"
#include "core/math/random.h"
#include "support/source_tree.h"

namespace {

// The banks load by game path: the scratch folder stands in for the game's.
class VoiceBanks : public SoundManagerTest {
protected:
    void SetUp() override {
        SoundManagerTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(scratch.Path()) / "data" / "sounds");
        m_cwd = std::make_unique<ScopedWorkingDir>(scratch.Path());
        ASSERT_TRUE(m_cwd->Active());
    }
    void TearDown() override {
        FreeVoiceBanks();
        m_cwd.reset();
        SoundManagerTest::TearDown();
    }

private:
    std::unique_ptr<ScopedWorkingDir> m_cwd;
};

TEST_F(VoiceBanks, LoadsTheFourBanksByNameAndFreesThem) {
    for (const char* name : {"allyengage0", "allyengage1", "allyengage2", "allydeath0", "allydeath1", "allydeath2",
                             "plrdeath0", "plrdeath1", "enemydeath0"}) {
        ASSERT_TRUE(WriteOggFixture(std::string("data/sounds/") + name + ".ogg", 1, 44100, 4410));
    }
    // plrdeath2 is missing: its sample simply stays unloaded.
    LoadVoiceBanks();
    ASSERT_NE(GetAllyEngageBank(), nullptr);
    ASSERT_NE(GetEnemyDeathBank(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(GetAllyEngageBank()[i].IsLoaded()) << i;
        EXPECT_TRUE(GetAllyDeathBank()[i].IsLoaded()) << i;
        EXPECT_EQ(GetAllyEngageBank()[i].GetFileName(), "data\\sounds\\allyengage" + std::to_string(i) + ".ogg");
    }
    EXPECT_TRUE(GetPlayerDeathBank()[1].IsLoaded());
    EXPECT_FALSE(GetPlayerDeathBank()[2].IsLoaded());
    EXPECT_TRUE(GetEnemyDeathBank()[0].IsLoaded());
    EXPECT_EQ(GetEnemyDeathBank()[0].GetWaveFormat().channels, 1);
    FreeVoiceBanks();
    EXPECT_EQ(GetAllyEngageBank(), nullptr);
    EXPECT_EQ(GetAllyDeathBank(), nullptr);
    EXPECT_EQ(GetPlayerDeathBank(), nullptr);
    EXPECT_EQ(GetEnemyDeathBank(), nullptr);
    FreeVoiceBanks();
}

TEST_F(VoiceBanks, PicksAVariantOtherThanTheLastOne) {
    SoundSample* one = nullptr;
    LoadSoundBank("data\\sounds\\none", 1, &one);
    RandomSeed(9);
    const int firstDraw = RandomInt();
    RandomSeed(9);
    int last = 0;
    EXPECT_EQ(PickRandomVariant(one, 1, &last), &one[0]);
    EXPECT_EQ(RandomInt(), firstDraw) << "a bank of one draws no number";
    FreeSoundBank(&one);
    EXPECT_EQ(one, nullptr);

    SoundSample* three = nullptr;
    LoadSoundBank("data\\sounds\\none", 3, &three);
    last = 1;
    for (int i = 0; i < 50; ++i) {
        const int before = last;
        SoundSample* pick = PickRandomVariant(three, 3, &last);
        ASSERT_NE(pick, &three[before]);
        ASSERT_EQ(pick, &three[last]);
    }
    FreeSoundBank(&three);
}

// The strongest frequency (Hz, in 2 Hz steps from 50 to 4000) of `count`
// samples from `first`, heard at `rate` samples a second.
double DominantFrequency(const Pcm& samples, size_t first, size_t count, int rate) {
    const double twoPi = 6.283185307179586;
    std::vector<double> windowed(count);  // Hann window
    for (size_t i = 0; i < count; ++i)
        windowed[i] = (0.5 - 0.5 * std::cos(twoPi * static_cast<double>(i) / static_cast<double>(count - 1))) *
                      samples[first + i];
    double best = 0.0, bestPower = -1.0;
    for (double hz = 50.0; hz <= 4000.0; hz += 2.0) {
        // Goertzel: the power of one frequency.
        const double coefficient = 2.0 * std::cos(twoPi * hz / rate);
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double s0 = windowed[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// The generated voices, played as the game plays them (a 3D instance in a
// pooled buffer), keep the pitch the file was made with: the buffer plays
// the decoded samples at its own rate, so the file must be made at that rate.
TEST_F(SoundManagerTest, GeneratedVoicesPlayAtTheirOwnPitch) {
    for (const char* name : {"allyengage1", "allydeath0", "plrdeath2", "enemydeath0"}) {
        SCOPED_TRACE(name);
        const std::string path = SourceTreeFile(std::string("data/sounds/") + name + ".ogg");
        ASSERT_FALSE(path.empty()) << "the build generates the voice banks";

        OggFile file;
        ASSERT_TRUE(file.Open(path));
        const int fileRate = file.Info().rate;
        file.Clear();
        const Pcm source = DecodeAll(path);
        // 0.1 s in (past the attack), a window of 0.08 s.
        const size_t sourceFirst = static_cast<size_t>(fileRate / 10), sourceCount = static_cast<size_t>(fileRate) * 8 / 100;
        ASSERT_GE(source.size(), sourceFirst + sourceCount);
        const double sourceHz = DominantFrequency(source, sourceFirst, sourceCount, fileRate);

        SoundSample sample;
        ASSERT_TRUE(sample.Load(path));
        ASSERT_NE(sample.Play3D(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f}, false), nullptr);
        SoundManager::RunSoundThreadPass(0.02f);  // the first fill
        ASSERT_EQ(SoundManager::SoundCount(), 1);
        FakeSoundBufferInfo played;
        ASSERT_TRUE(FakeSoundGetBuffer(SoundManager::GetEntry(0)->buffer, &played));
        ASSERT_TRUE(played.playing);
        ASSERT_EQ(played.format.channels, 1);
        const int playRate = static_cast<int>(played.format.samplesPerSec);
        const Pcm heard = BufferSamples(SoundManager::GetEntry(0)->buffer, 0, static_cast<uint32_t>(sample.GetPcmBytes()));
        const size_t heardFirst = static_cast<size_t>(playRate / 10), heardCount = static_cast<size_t>(playRate) * 8 / 100;
        ASSERT_GE(heard.size(), heardFirst + heardCount);
        const double heardHz = DominantFrequency(heard, heardFirst, heardCount, playRate);

        EXPECT_NEAR(heardHz, sourceHz, 0.03 * sourceHz) << "made at " << fileRate << " Hz, played at " << playRate;
        // A voice's strongest component lies in the range of speech.
        EXPECT_GT(sourceHz, 80.0);
        EXPECT_LT(sourceHz, 3500.0);
        SoundManager::FreeSound(SoundManager::GetEntry(0)->id);
    }
}

}  // namespace
