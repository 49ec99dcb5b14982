// Reading Ogg files: good files report their shape exactly; missing, corrupt,
// truncated and more-than-stereo files fail cleanly, with no file left open,
// in the reader and in the two loaders built on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "audio/music_channel.h"
#include "audio/ogg_file.h"
#include "audio/sound_manager.h"
#include "audio/sound_sample.h"
#include "audio_test_support.h"
#include "tools/sounds/ogg_writer.h"

namespace {

class OggReader : public SoundManagerTest {};

TEST_F(OggReader, GoodFilesReportChannelsRateAndExactLength) {
    struct Case {
        int channels, rate;
        long frames;
    };
    for (const Case c : {Case{1, 22050, 10000}, Case{2, 48000, 30011}, Case{2, 44100, 13407}, Case{1, 44100, 1}}) {
        const std::string path = Track(c.channels, c.rate, c.frames);
        OggFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.Info().channels, c.channels);
        EXPECT_EQ(file.Info().rate, c.rate);
        EXPECT_EQ(file.Info().totalFrames, c.frames);
        file.Clear();
        EXPECT_EQ(DecodeAll(path).size(), static_cast<size_t>(c.frames * c.channels));

        MusicChannel channel;
        ASSERT_TRUE(channel.Load(path));
        EXPECT_EQ(channel.GetWaveFormat().channels, c.channels);
        EXPECT_EQ(channel.GetWaveFormat().samplesPerSec, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(channel.GetWaveFormat().blockAlign, c.channels * 2);
        EXPECT_EQ(channel.GetWaveFormat().avgBytesPerSec, static_cast<uint32_t>(c.rate * c.channels * 2));
        EXPECT_EQ(channel.GetPcmBytes(), c.frames * c.channels * 2);
        EXPECT_EQ(channel.GetBufferDesc().flags, 0x180A0u);
        EXPECT_EQ(channel.GetBufferDesc().bufferBytes, 100000u);
        EXPECT_EQ(channel.GetBufferDesc().format, &channel.GetWaveFormat());

        // A sample is always mono at the file's rate.
        SoundSample sample;
        ASSERT_TRUE(sample.Load(path));
        EXPECT_EQ(sample.GetWaveFormat().channels, 1);
        EXPECT_EQ(sample.GetWaveFormat().samplesPerSec, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(sample.GetPcmBytes(), c.frames * 2);
    }
}

TEST_F(OggReader, BrokenFilesFailCleanlyAndCloseTheFile) {
    const std::string good = Track(2, 44100, 44100);
    const std::string bytes = ReadWholeFile(good);
    ASSERT_GT(bytes.size(), 4000u);
    struct Case {
        const char* name;
        std::string content;  // empty: the file does not exist
    };
    std::string corrupt = bytes;
    for (size_t i = 60; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    std::string badHeader = bytes;
    badHeader[0] = 'X';  // not an Ogg page
    const Case cases[] = {
        {"missing", ""},
        {"text", "this is not a sound file\n"},
        {"one byte", "O"},
        {"page header only", bytes.substr(0, 27)},
        {"truncated in the headers", bytes.substr(0, 200)},
        {"corrupt everywhere", corrupt},
        {"bad first page", badHeader},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.File(std::string("broken_") + c.name + ".ogg");
        if (!c.content.empty()) {
            ASSERT_TRUE(WriteWholeFile(path, c.content));
        }
        const int filesBefore = OpenFileCount();
        OggFile file;
        EXPECT_FALSE(file.Open(path)) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        MusicChannel channel;
        EXPECT_FALSE(channel.Load(path)) << c.name;
        EXPECT_FALSE(channel.IsLoaded()) << c.name;
        EXPECT_FALSE(channel.Play(false, 0, 0)) << c.name;
        SoundSample sample;
        EXPECT_FALSE(sample.Load(path)) << c.name;
        EXPECT_EQ(OpenFileCount(), filesBefore) << c.name << ": a file was left open";
        // Windows refuses to delete a file that is still open.
        if (!c.content.empty()) {
            EXPECT_EQ(std::remove(path.c_str()), 0) << c.name;
        }
    }
    EXPECT_EQ(SoundManager::SoundCount(), 0);
}

TEST_F(OggReader, MoreThanTwoChannelsAreRefused) {
    for (int channels : {3, 4, 8}) {  // not 6: libvorbisenc leaks on it
        const std::string path = Track(channels, 44100, 4410);
        const int filesBefore = OpenFileCount();
        OggFile file;
        EXPECT_FALSE(file.Open(path)) << channels;
        MusicChannel channel;
        EXPECT_FALSE(channel.Load(path)) << channels;
        SoundSample sample;
        EXPECT_FALSE(sample.Load(path)) << channels;
        EXPECT_EQ(OpenFileCount(), filesBefore);
        EXPECT_EQ(std::remove(path.c_str()), 0);
    }
}

// The identification header's rate is an unsigned 32-bit field; rates whose
// second of PCM does not fit a 32-bit byte count are refused, not wrapped.
TEST_F(OggReader, RatesBeyondA32BitSecondOfPcmAreRefused) {
    const std::string bytes = ReadWholeFile(Track(2, 44100, 4410));
    ASSERT_GT(bytes.size(), 28u + 16u);
    // The first page holds only the identification packet: its rate follows
    // the packet type, "vorbis", the version and the channel count.
    const size_t headerBytes = 27 + static_cast<unsigned char>(bytes[26]);
    const size_t rateAt = headerBytes + 12;
    const auto withRate = [&](uint32_t rate) {
        std::string out = bytes;
        for (int i = 0; i < 4; ++i) out[rateAt + i] = static_cast<char>(rate >> (8 * i));
        ogg_page page;
        page.header = reinterpret_cast<unsigned char*>(&out[0]);
        page.header_len = static_cast<long>(headerBytes);
        page.body = reinterpret_cast<unsigned char*>(&out[headerBytes]);
        long bodyBytes = 0;
        for (size_t i = 27; i < headerBytes; ++i) bodyBytes += static_cast<unsigned char>(out[i]);
        page.body_len = bodyBytes;
        ogg_page_checksum_set(&page);
        return out;
    };
    struct Case {
        uint32_t rate;
        bool opens;
    };
    const Case cases[] = {
        {48000, true},
        {0x1FFFFFFFu, true},   // 2 channels x 2 bytes: just fits
        {0x20000000u, false},  // one byte past a signed 32-bit count
        {0x80000000u, false},
        {0xFB002B11u, false},  // found by the fuzzer: wrapped to a negative rate
    };
    for (const Case& c : cases) {
        const std::string path = scratch.File("rate.ogg");
        ASSERT_TRUE(WriteWholeFile(path, withRate(c.rate)));
        const int filesBefore = OpenFileCount();
        OggFile file;
        EXPECT_EQ(file.Open(path), c.opens) << c.rate;
        EXPECT_EQ(file.IsOpen(), c.opens) << c.rate;
        if (c.opens) { EXPECT_EQ(static_cast<uint32_t>(file.Info().rate), c.rate); }
        file.Clear();
        EXPECT_EQ(OpenFileCount(), filesBefore) << c.rate;
    }
}

// A chained file (one Ogg stream after another) decodes on while the
// streams keep the first one's shape, and ends where the shape changes.
TEST_F(OggReader, AChainedFileEndsWhereItsShapeChanges) {
    const auto encode = [](int channels, int rate, long frames, int serial) {
        const std::vector<float> pcm = MakeTone(channels, rate, frames);
        return EncodeOggVorbis(pcm.data(), frames, channels, rate, 0.4f, serial);
    };
    struct Case {
        const char* name;
        int secondChannels, secondRate;
        size_t samples;  // what decoding gives in all
    };
    const Case cases[] = {
        {"same shape", 1, 22050, 3000},
        {"stereo after mono", 2, 22050, 1000},
        {"another rate", 1, 44100, 1000},
    };
    for (const Case& c : cases) {
        const std::string path = scratch.File("chained.ogg");
        ASSERT_TRUE(WriteWholeFile(path, encode(1, 22050, 1000, 1) + encode(c.secondChannels, c.secondRate, 2000, 2)));
        OggFile file;
        ASSERT_TRUE(file.Open(path)) << c.name;
        EXPECT_EQ(file.Info().channels, 1) << c.name;
        file.Clear();
        EXPECT_EQ(DecodeAll(path).size(), c.samples) << c.name;
    }
}

// A file cut inside its audio still opens (its length is what is left) and
// decodes what is there; the loaders accept it.
TEST_F(OggReader, AFileCutInsideItsAudioDecodesWhatIsLeft) {
    const std::string good = Track(1, 22050, 220500);
    const std::string bytes = ReadWholeFile(good);
    const std::string path = scratch.File("cut.ogg");
    ASSERT_TRUE(WriteWholeFile(path, bytes.substr(0, bytes.size() / 2)));
    OggFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_GT(file.Info().totalFrames, 0);
    EXPECT_LT(file.Info().totalFrames, 220500);
    const int64_t frames = file.Info().totalFrames;
    file.Clear();
    const Pcm pcm = DecodeAll(path);
    EXPECT_GE(static_cast<int64_t>(pcm.size()), frames - 4096);
    MusicChannel channel;
    EXPECT_TRUE(channel.Load(path));
}

TEST_F(OggReader, LoadersNeedADeviceAndAName) {
    const std::string path = Track(1, 22050, 2205);
    MusicChannel channel;
    SoundSample sample;
    EXPECT_FALSE(channel.Load(""));
    EXPECT_FALSE(sample.Load(""));
    SoundManager::Shutdown();
    EXPECT_FALSE(channel.Load(path));
    EXPECT_FALSE(sample.Load(path));

    // A failed load keeps what the channel had.
    ASSERT_TRUE(SoundManager::Init(nullptr));
    ASSERT_TRUE(channel.Load(path));
    EXPECT_FALSE(channel.Load(scratch.File("missing.ogg")));
    EXPECT_TRUE(channel.IsLoaded());
    EXPECT_EQ(channel.GetFileName(), path);
}

TEST(OggPcmBytes, RefusesSizesBeyond32Bits) {
    int32_t bytes = -1;
    EXPECT_TRUE(OggPcmBytes(1000, 2, &bytes));
    EXPECT_EQ(bytes, 4000);
    EXPECT_TRUE(OggPcmBytes(std::numeric_limits<int32_t>::max() / 4, 2, &bytes));
    EXPECT_FALSE(OggPcmBytes(std::numeric_limits<int32_t>::max() / 4 + 1, 2, &bytes));
    EXPECT_FALSE(OggPcmBytes(int64_t(1) << 40, 1, &bytes));
    EXPECT_FALSE(OggPcmBytes(-1, 1, &bytes));
    EXPECT_TRUE(OggPcmBytes(0, 1, &bytes));
    EXPECT_EQ(bytes, 0);
}

}  // namespace
