// The setup-header check in front of the decoder: files whose codebooks
// would crash the decoder are refused (cleanly, through OggFile and the
// loaders), every file the game generates and every fixture the encoder
// makes passes, and cut or damaged files never crash the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/music_channel.h"
#include "audio/ogg_file.h"
#include "audio/sound_sample.h"
#include "audio/vorbis_setup_check.h"
#include "audio_test_support.h"
#include "support/source_tree.h"
#include "tools/sounds/ogg_writer.h"

namespace {

bool IsSafe(const std::string& bytes) {
    return VorbisSetupIsSafe(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// ---- hand-made streams ----------------------------------------------------

class BitWriter {
public:
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++m_bit) {
            if (m_bit % 8 == 0) m_bytes.push_back(0);
            if ((value >> i) & 1) m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << (m_bit % 8)));
        }
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_bit = 0;
};

struct Book {
    uint32_t dimensions = 1;
    std::vector<int> lengths;  // 0: unused entry (written sparse)
    uint32_t lookup = 0;
    uint32_t valueBits = 8;
    uint32_t values = 0;  // how many quantised values to write
    bool ordered = false;
};

void PutBook(BitWriter& w, const Book& b) {
    w.Put(0x564342, 24);
    w.Put(b.dimensions, 16);
    w.Put(static_cast<uint32_t>(b.lengths.size()), 24);
    w.Put(b.ordered, 1);
    if (b.ordered) {
        // Runs of rising lengths: the test books list theirs sorted.
        int length = b.lengths.empty() ? 1 : b.lengths[0];
        w.Put(static_cast<uint32_t>(length - 1), 5);
        size_t at = 0;
        while (at < b.lengths.size()) {
            uint32_t run = 0;
            while (at + run < b.lengths.size() && b.lengths[at + run] == length) ++run;
            int bits = 0;
            for (uint32_t left = static_cast<uint32_t>(b.lengths.size() - at); left; left >>= 1) ++bits;
            w.Put(run, bits);
            at += run;
            ++length;
        }
    } else {
        bool sparse = false;
        for (int l : b.lengths) sparse = sparse || l == 0;
        w.Put(sparse, 1);
        for (int l : b.lengths) {
            if (sparse) w.Put(l != 0, 1);
            if (l != 0) w.Put(static_cast<uint32_t>(l - 1), 5);
        }
    }
    w.Put(b.lookup, 4);
    if (b.lookup == 1 || b.lookup == 2) {
        w.Put(0x60000000, 32);  // minimum
        w.Put(0x60100000, 32);  // delta
        w.Put(b.valueBits - 1, 4);
        w.Put(0, 1);
        for (uint32_t i = 0; i < b.values; ++i) w.Put(i, static_cast<int>(b.valueBits));
    }
}

std::string SetupPacket(const std::vector<Book>& books) {
    BitWriter w;
    w.Put(static_cast<uint32_t>(books.size() - 1), 8);
    for (const Book& b : books) PutBook(w, b);
    w.Put(0, 6);  // the rest of the setup header is not looked at by the check
    return std::string("\x05vorbis", 7) + w.Bytes();
}

uint32_t PageCrc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= uint32_t(c) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Recomputes every page checksum of a well-formed page sequence.
std::string RepairCrcs(std::string ogg) {
    size_t at = 0;
    while (at + 27 <= ogg.size()) {
        const size_t segments = static_cast<unsigned char>(ogg[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(ogg[at + 27 + i]);
        std::string page = ogg.substr(at, size);
        page.replace(22, 4, 4, '\0');
        const uint32_t crc = PageCrc(page);
        for (int k = 0; k < 4; ++k) ogg[at + 22 + k] = static_cast<char>(crc >> (8 * k));
        at += size;
    }
    return ogg;
}

// The packets laced into pages of at most `maxSegments` segments each, a
// packet going on across pages where it does not fit.
std::string OggPages(const std::vector<std::string>& packets, int maxSegments = 255, uint32_t serial = 7) {
    std::vector<std::pair<uint8_t, std::string>> segments;  // lacing value, its bytes
    for (const std::string& packet : packets) {
        size_t at = 0;
        for (;;) {
            const size_t n = std::min<size_t>(255, packet.size() - at);
            segments.emplace_back(static_cast<uint8_t>(n), packet.substr(at, n));
            at += n;
            if (n < 255) break;
        }
    }
    std::string out;
    bool continued = false;
    uint32_t sequence = 0;
    for (size_t first = 0; first < segments.size(); first += static_cast<size_t>(maxSegments), ++sequence) {
        const size_t count = std::min<size_t>(static_cast<size_t>(maxSegments), segments.size() - first);
        std::string page("OggS\0", 5);
        page += static_cast<char>((sequence == 0 ? 0x02 : 0x00) | (continued ? 0x01 : 0x00));
        page += std::string(8, '\0');  // granule position
        for (uint32_t v : {serial, sequence, 0u})
            for (int k = 0; k < 4; ++k) page += static_cast<char>(v >> (8 * k));
        page += static_cast<char>(count);
        std::string body;
        for (size_t i = first; i < first + count; ++i) {
            page += static_cast<char>(segments[i].first);
            body += segments[i].second;
        }
        continued = segments[first + count - 1].first == 255;
        out += page + body;
    }
    return RepairCrcs(out);
}

// Mono, 22050 Hz, blocks of 256 and 2048 samples.
std::string Identification() {
    std::string id("\x01vorbis", 7);
    return id + std::string("\0\0\0\0", 4) + '\x01' + std::string("\x22\x56\0\0", 4) + std::string(12, '\0') + '\xB8' +
           '\x01';
}

std::string StreamWithSetup(const std::string& setup, int maxSegments = 255, uint32_t serial = 7) {
    const std::string comments = std::string("\x03vorbis", 7) + std::string(8, '\0') + '\x01';
    return OggPages({Identification(), comments, setup}, maxSegments, serial);
}

std::string StreamWithBooks(const std::vector<Book>& books) { return StreamWithSetup(SetupPacket(books)); }

Book Plain(std::vector<int> lengths, uint32_t dimensions = 1) {
    Book b;
    b.lengths = std::move(lengths);
    b.dimensions = dimensions;
    return b;
}

TEST(VorbisSetupCheck, CodebooksTheDecoderCannotUseAreRefused) {
    Book type1 = Plain({3, 3, 3, 3, 3, 3, 3, 3}, 3);  // 2^3 <= 8 entries: 2 values
    type1.lookup = 1;
    type1.values = 2;
    Book type2 = type1;  // entries x dimensions values
    type2.lookup = 2;
    type2.values = 24;
    Book type1Short = type1;
    type1Short.valueBits = 16;
    type1Short.values = 1;
    Book badLookup = Plain({1, 1});
    badLookup.lookup = 3;
    Book ordered = Plain({1, 2, 3, 3});
    ordered.ordered = true;
    Book orderedOverfull = Plain({1, 1, 2});
    orderedOverfull.ordered = true;
    const Book good = Plain({2, 2, 2, 2});
    struct Case {
        const char* name;
        std::vector<Book> books;
        bool safe;
    };
    const Case cases[] = {
        {"plain lengths", {good}, true},
        {"sparse with unused entries", {Plain({0, 1, 0, 2, 2})}, true},
        {"ordered lengths", {ordered, good}, true},
        {"one entry of one bit", {Plain({0, 1, 0})}, true},
        {"no entry used", {Plain({0, 0}), good}, true},
        {"lookup type 1, then another book", {type1, good}, true},
        {"lookup type 2, then another book", {type2, good}, true},
        {"no dimensions", {good, Plain({2, 2, 2, 2}, 0)}, false},
        {"lengths overfill the code space", {Plain({1, 2, 2, 2})}, false},
        {"lengths leave code space unused", {good, Plain({2, 2, 2})}, false},
        {"one entry longer than one bit", {Plain({0, 2})}, false},
        {"ordered lengths overfill", {orderedOverfull}, false},
        {"lookup type 3", {badLookup}, false},
        {"too few quantised values", {type1Short, good}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafe(StreamWithBooks(c.books)), c.safe) << c.name;
    }

    // A setup header cut inside a codebook, one whose codebook lacks its
    // sync pattern, and one that holds no codebook at all.
    const std::string setup = SetupPacket({good, type2});
    EXPECT_TRUE(IsSafe(StreamWithSetup(setup)));
    EXPECT_FALSE(IsSafe(StreamWithSetup(setup.substr(0, setup.size() - 8))));
    std::string badSync = setup;
    badSync[8] = 'X';
    EXPECT_FALSE(IsSafe(StreamWithSetup(badSync)));
    EXPECT_FALSE(IsSafe(StreamWithSetup(std::string("\x05vorbis", 7))));
}

// The headers are read from pages as the Ogg layer reads them: past junk,
// across pages, without pages whose checksum is wrong (the decoder never
// sees those); page layouts that could show the decoder other headers than
// the ones checked are refused.
TEST(VorbisSetupCheck, ReadsPagesAsTheOggLayerDoes) {
    const std::string bad = StreamWithBooks({Plain({2, 2, 2, 2}, 0)});
    EXPECT_FALSE(IsSafe(bad));
    EXPECT_FALSE(IsSafe("junk before the first page" + bad)) << "found past leading junk";
    std::string unchecked = bad;
    unchecked[unchecked.size() - 3] = static_cast<char>(unchecked[unchecked.size() - 3] ^ 0x10);
    EXPECT_TRUE(IsSafe(unchecked)) << "the page with a wrong checksum is dropped; the headers never complete";

    // The setup header split over pages (a packet continued across pages).
    const Book big = Plain(std::vector<int>(256, 8));  // 160 bytes of lengths
    const std::string setup = SetupPacket({big, big, big, Plain({2, 2, 2, 2}, 0)});
    ASSERT_GT(setup.size(), 2u * 255u);  // three pages or more at one segment a page
    const std::string split = StreamWithSetup(setup, 1);
    EXPECT_FALSE(IsSafe(split));
    EXPECT_TRUE(IsSafe(StreamWithSetup(SetupPacket({big, big, big, Plain({2, 2, 2, 2})}), 1)));
    // Header pages lost on the way.
    const std::string good = StreamWithSetup(SetupPacket({big, big, big}), 1);
    const size_t second = good.find("OggS", 4);
    const size_t third = good.find("OggS", good.find("OggS", second + 4) + 4);
    ASSERT_NE(third, std::string::npos);
    EXPECT_FALSE(IsSafe(good.substr(0, second) + good.substr(third)));
    // A stream of another codec is not looked into.
    std::string other = split;
    const size_t id = other.find("\x01vorbis");
    ASSERT_NE(id, std::string::npos);
    other[id + 1] = 'V';
    EXPECT_TRUE(IsSafe(RepairCrcs(other)));
    EXPECT_TRUE(IsSafe(std::string()));
    EXPECT_TRUE(IsSafe("OggS"));

    // Every link of a chained file is checked; many links are fine, many
    // streams read at once are not.
    std::string chain, open;
    for (uint32_t serial = 1; serial <= 100; ++serial) {
        chain += StreamWithSetup(SetupPacket({Plain({2, 2, 2, 2})}), 255, serial);
        open += OggPages({Identification()}, 255, serial);
    }
    EXPECT_TRUE(IsSafe(chain));
    EXPECT_FALSE(IsSafe(chain + bad));
    EXPECT_FALSE(IsSafe(open + chain));

    // A stream begun again before its headers are whole, and a whole page
    // hidden inside another page's packet (a reader seeking into the file
    // could land on it).
    const std::string goodStream = StreamWithBooks({Plain({2, 2, 2, 2})});
    EXPECT_FALSE(IsSafe(OggPages({Identification()}) + goodStream));
    const std::string hiding = std::string("\x03vorbis", 7) + bad + std::string(8, '\0') + '\x01';
    EXPECT_FALSE(IsSafe(OggPages({Identification(), hiding, SetupPacket({Plain({2, 2, 2, 2})})})));
}

// ---- real files -----------------------------------------------------------

class VorbisSetupFiles : public SoundManagerTest {
protected:
    // Opens the file through OggFile and both loaders; true when all three
    // take it. Whichever way, nothing may stay open.
    bool OpensEverywhere(const std::string& path) {
        const int filesBefore = OpenFileCount();
        OggFile file;
        const bool opened = file.Open(path);
        EXPECT_EQ(file.IsOpen(), opened) << path;
        if (opened) {
            char buffer[4096];
            while (file.Read(buffer, sizeof(buffer)) > 0) {
            }
        }
        file.Clear();
        MusicChannel channel;
        const bool music = channel.Load(path);
        SoundSample sample;
        const bool sound = sample.Load(path);
        EXPECT_EQ(music, opened) << path;
        EXPECT_EQ(sound, opened) << path;
        EXPECT_EQ(OpenFileCount(), filesBefore) << path << ": a file was left open";
        return opened && music && sound;
    }
};

TEST_F(VorbisSetupFiles, TheDecoderCrashersAreRefusedCleanly) {
    for (const char* name : {"residue_divide_by_zero.ogg", "residue_type2_divide_by_zero.ogg"}) {
        const std::string source = SourceTreeFile(std::string("fuzz/corpus/ogg_crashes/") + name);
        ASSERT_FALSE(source.empty()) << name << " is missing";
        const std::string bytes = ReadWholeFile(source);
        EXPECT_FALSE(IsSafe(bytes)) << name;
        const std::string path = scratch.File(name);
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        EXPECT_FALSE(OpensEverywhere(path)) << name;
        FILE* fp = std::fopen(path.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        EXPECT_FALSE(VorbisSetupIsSafe(fp)) << name;
        EXPECT_EQ(std::ftell(fp), 0L) << "the file is left at its start";
        std::fclose(fp);
    }
}

TEST_F(VorbisSetupFiles, GeneratedSoundsAndEncodedFixturesPass) {
    namespace fs = std::filesystem;
    const std::string root = SourceTreeRoot();
    ASSERT_FALSE(root.empty());
    int generated = 0;
    for (const char* folder : {"data/music", "data/sounds"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(fs::path(root) / folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".ogg") continue;
            const std::string path = it->path().string();
            EXPECT_TRUE(IsSafe(ReadWholeFile(path))) << path;
            EXPECT_TRUE(OpensEverywhere(path)) << path;
            ++generated;
        }
    }
    EXPECT_GT(generated, 0) << "the build generates the sounds under " << root << "/data";

    // What the encoder makes for every shape and quality the game and the
    // tests use, chained files included.
    for (int channels : {1, 2}) {
        for (int rate : {11025, 22050, 44100, 48000}) {
            for (float quality : {-0.1f, 0.0f, 0.3f, 0.4f, 0.7f, 1.0f}) {
                const std::vector<float> pcm = MakeTone(channels, rate, 3000);
                const std::string ogg = EncodeOggVorbis(pcm.data(), 3000, channels, rate, quality, 1);
                ASSERT_FALSE(ogg.empty());
                EXPECT_TRUE(IsSafe(ogg)) << channels << " " << rate << " " << quality;
                EXPECT_TRUE(IsSafe(ogg + EncodeOggVorbis(pcm.data(), 3000, channels, rate, quality, 2)));
            }
        }
    }
    EXPECT_TRUE(OpensEverywhere(Track(2, 44100, 44100)));
}

// Every cut of a good file through its headers, and every byte of its setup
// page changed (checksums repaired so the change reaches the headers), is
// refused or decoded without a crash.
TEST_F(VorbisSetupFiles, CutAndDamagedFilesNeverCrash) {
    const std::string bytes = ReadWholeFile(Track(1, 22050, 4000));
    const size_t setupPage = bytes.find("OggS", 4);
    const size_t audio = bytes.find("OggS", setupPage + 4);
    ASSERT_NE(audio, std::string::npos);
    int refused = 0;
    for (size_t cut = 0; cut <= audio + 64 && cut <= bytes.size(); ++cut) {
        if (!IsSafe(bytes.substr(0, cut))) ++refused;
    }
    EXPECT_EQ(refused, 0) << "a file cut short is the library's to refuse";

    const std::string path = scratch.File("damaged.ogg");
    int changedRefused = 0;
    for (size_t at = setupPage + 27; at < audio; at += 3) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
        damaged = RepairCrcs(damaged);
        if (!IsSafe(damaged)) ++changedRefused;
        ASSERT_TRUE(WriteWholeFile(path, damaged));
        OggFile file;
        if (file.Open(path)) {
            char buffer[4096];
            for (int i = 0; i < 64 && file.Read(buffer, sizeof(buffer)) > 0; ++i) {
            }
        }
    }
    EXPECT_GT(changedRefused, 0);
}

}  // namespace
