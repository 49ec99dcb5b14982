// The voice banks loaded at start-up, and the random pick of a variant.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/sound_sample.h"
#include "audio/voice_banks.h"
#include "audio_test_support.h"
#include "core/math/random.h"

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
        ASSERT_TRUE(WriteOggFixture(std::string("data/sounds/") + name + ".ogg", 1, 22050, 2205));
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

}  // namespace
