#include "audio/vorbis_setup_check.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Header bytes held at once (all streams) and streams whose headers are
// being read at once: a file past these is not one the game plays.
constexpr size_t kMaxHeldBytes = size_t(16) << 20;
constexpr size_t kMaxOpenStreams = 64;
constexpr int kMaxHiddenCaptures = 64;

// ---- bytes in -------------------------------------------------------------

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes; 0 at the end (or on a read error).
    virtual size_t Read(uint8_t* out, size_t size) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Read(uint8_t* out, size_t size) override {
        const size_t n = size < m_size - m_at ? size : m_size - m_at;
        if (n) std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return n;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(FILE* file) : m_file(file) {}
    size_t Read(uint8_t* out, size_t size) override { return std::fread(out, 1, size, m_file); }

private:
    FILE* m_file;
};

// A window over the source that grows on demand.
class Window {
public:
    explicit Window(ByteSource& source) : m_source(source) {}
    // True when `count` bytes from the current position are buffered.
    bool Need(size_t count) {
        while (m_end - m_at < count) {
            if (m_eof) return false;
            if (m_at > 0) {
                std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
                m_end -= m_at;
                m_at = 0;
            }
            if (m_buffer.size() < count || m_buffer.size() - m_end < 4096) {
                m_buffer.resize(m_buffer.size() < count ? count + 65536 : m_buffer.size() * 2 + 65536);
            }
            const size_t n = m_source.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (n == 0) m_eof = true;
            m_end += n;
        }
        return true;
    }
    const uint8_t* Data() const { return m_buffer.data() + m_at; }
    size_t Buffered() const { return m_end - m_at; }
    void Skip(size_t count) { m_at += count; }

private:
    ByteSource& m_source;
    std::vector<uint8_t> m_buffer;
    size_t m_at = 0, m_end = 0;
    bool m_eof = false;
};

// ---- Ogg pages ------------------------------------------------------------

uint32_t PageCrc(const uint8_t* page, size_t size) {
    static const struct Table {
        uint32_t v[256];
        Table() {
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t r = i << 24;
                for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
                v[i] = r;
            }
        }
    } table;
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
        crc = (crc << 8) ^ table.v[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---- the setup header -----------------------------------------------------

// Least significant bit first, as Vorbis packs its headers.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_bits(uint64_t(size) * 8) {}
    bool Read(int count, uint32_t* out) {
        if (count < 0 || count > 32 || uint64_t(count) > m_bits - m_at) return false;
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_at) {
            value |= uint32_t((m_data[m_at >> 3] >> (m_at & 7)) & 1) << i;
        }
        *out = value;
        return true;
    }
    bool Skip(uint64_t count) {
        if (count > m_bits - m_at) return false;
        m_at += count;
        return true;
    }

private:
    const uint8_t* m_data;
    uint64_t m_bits;
    uint64_t m_at = 0;
};

int BitCount(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// r^dimensions <= entries, without overflow.
bool PowerFits(uint64_t r, uint32_t dimensions, uint64_t entries) {
    uint64_t p = 1;
    for (uint32_t i = 0; i < dimensions; ++i) {
        p *= r;
        if (p > entries) return false;
    }
    return true;
}

// The largest r with r^dimensions <= entries (dimensions >= 1).
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    uint64_t r = static_cast<uint64_t>(std::floor(std::pow(double(entries), 1.0 / double(dimensions))));
    while (PowerFits(r + 1, dimensions, entries)) ++r;
    while (r > 0 && !PowerFits(r, dimensions, entries)) --r;
    return r;
}

bool ParseCodebook(BitReader& bits) {
    uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
    if (!bits.Read(24, &sync) || sync != 0x564342) return false;
    if (!bits.Read(16, &dimensions) || !bits.Read(24, &entries) || !bits.Read(1, &ordered)) return false;
    // The decoder steps through vectors `dimensions` values at a time and
    // divides by it; a real codebook always has at least one.
    if (dimensions == 0) return false;
    // Codeword lengths, summed as fractions of the code space (units of
    // 2^-32). The decoder builds its tables for every codebook before any
    // audio; a book whose codewords overfill the space or leave part of it
    // unused fails there, after the books before it are built and the rest
    // left empty, and decoding later goes on with the empty ones.
    uint64_t space = 0;
    uint32_t used = 0, lastLength = 0;
    const auto add = [&](uint32_t length, uint32_t count) {
        if (length > 32) return false;
        space += uint64_t(count) << (32 - length);
        used += count;
        lastLength = length;
        return space <= (uint64_t(1) << 32);
    };
    uint32_t v = 0;
    if (!ordered) {
        uint32_t sparse = 0;
        if (!bits.Read(1, &sparse)) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            if (sparse) {
                if (!bits.Read(1, &v)) return false;
                if (!v) continue;
            }
            if (!bits.Read(5, &v) || !add(v + 1, 1)) return false;
        }
    } else {
        uint32_t length = 0;
        if (!bits.Read(5, &length)) return false;
        ++length;
        uint32_t entry = 0;
        while (entry < entries) {
            if (length > 32) return false;
            uint32_t number = 0;
            if (!bits.Read(BitCount(entries - entry), &number)) return false;
            if (number > entries - entry) return false;
            if (number > 0 && !add(length, number)) return false;
            entry += number;
            ++length;
        }
    }
    // One used entry is the one-bit code "0"; otherwise the codewords must
    // fill the code space exactly.
    if (used == 1 ? lastLength != 1 : used > 1 && space != (uint64_t(1) << 32)) return false;
    uint32_t lookup = 0;
    if (!bits.Read(4, &lookup)) return false;
    if (lookup == 0) return true;
    if (lookup > 2) return false;
    uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
    if (!bits.Read(32, &minimum) || !bits.Read(32, &delta) || !bits.Read(4, &valueBits) || !bits.Read(1, &sequence))
        return false;
    ++valueBits;
    const uint64_t values = lookup == 1 ? Lookup1Values(entries, dimensions) : uint64_t(entries) * dimensions;
    if (values > (uint64_t(1) << 40)) return false;
    return bits.Skip(values * valueBits);
}

// The identification header, as far as the setup check needs it.
bool IsIdentification(const std::vector<uint8_t>& packet) {
    return packet.size() >= 7 && std::memcmp(packet.data(), "\x01vorbis", 7) == 0;
}

bool SetupIsSafe(const std::vector<uint8_t>& packet) {
    if (packet.size() < 7 || std::memcmp(packet.data(), "\x05vorbis", 7) != 0) return true;  // the library refuses it
    BitReader bits(packet.data() + 7, packet.size() - 7);
    uint32_t count = 0;
    if (!bits.Read(8, &count)) return false;
    for (uint32_t i = 0; i <= count; ++i) {
        if (!ParseCodebook(bits)) return false;
    }
    return true;
}

// ---- streams --------------------------------------------------------------

struct Stream {
    uint32_t serial = 0;
    uint32_t nextSequence = 0;
    int packets = 0;  // complete packets so far
    bool inPacket = false;
    bool done = false;  // nothing more to check in it: forgotten
    std::vector<uint8_t> packet;
};

class Checker {
public:
    // False when the file must be refused.
    bool Page(const uint8_t* page, size_t headerSize) {
        const uint8_t flags = page[5];
        const uint32_t serial = Le32(page + 14);
        const uint32_t sequence = Le32(page + 18);
        // Pages of streams not begun, or whose headers are checked, are
        // passed over.
        Stream* stream = Find(serial);
        if (flags & 0x02) {  // a stream begins
            // Beginning again while its headers are read: the Ogg layer
            // would join the two into one set of headers.
            if (stream || m_streams.size() >= kMaxOpenStreams) return false;
            m_streams.emplace_back();
            stream = &m_streams.back();
            stream->serial = serial;
        } else if (!stream) {
            return true;
        } else if (sequence != stream->nextSequence) {
            return false;  // a page of the headers is lost
        }
        stream->nextSequence = sequence + 1;

        const int segments = page[26];
        const uint8_t* lacing = page + 27;
        const uint8_t* body = page + headerSize;
        int s = 0;
        if ((flags & 0x01) && !stream->inPacket) {
            // The end of a packet whose start was never seen.
            for (; s < segments; ++s) {
                body += lacing[s];
                if (lacing[s] < 255) {
                    ++s;
                    break;
                }
            }
        }
        for (; s < segments; ++s) {
            const uint8_t n = lacing[s];
            if (n > kMaxHeldBytes - m_held) return false;
            stream->packet.insert(stream->packet.end(), body, body + n);
            m_held += n;
            body += n;
            stream->inPacket = true;
            if (n < 255) {
                if (!Packet(*stream)) return false;
                if (stream->done) {
                    m_streams.erase(m_streams.begin() + (stream - m_streams.data()));
                    return true;
                }
            }
        }
        return true;
    }

private:
    Stream* Find(uint32_t serial) {
        for (Stream& s : m_streams) {
            if (s.serial == serial) return &s;
        }
        return nullptr;
    }

    bool Packet(Stream& stream) {
        bool safe = true;
        switch (stream.packets) {
        case 0:
            if (!IsIdentification(stream.packet)) stream.done = true;  // not a Vorbis stream
            break;
        case 1:
            if (stream.packet.size() < 7 || std::memcmp(stream.packet.data(), "\x03vorbis", 7) != 0)
                stream.done = true;
            break;
        default:
            safe = SetupIsSafe(stream.packet);
            stream.done = true;
            break;
        }
        ++stream.packets;
        stream.inPacket = false;
        m_held -= stream.packet.size();
        stream.packet.clear();
        return safe;
    }

    std::vector<Stream> m_streams;  // those whose headers are being read
    size_t m_held = 0;              // bytes of their unfinished packets
};

// The size of a whole, undamaged page at `at` bytes into the window; 0
// when there is none there.
size_t PageAt(Window& window, size_t at) {
    if (!window.Need(at + 27) || std::memcmp(window.Data() + at, "OggS", 4) != 0) return 0;
    const size_t headerSize = 27 + size_t(window.Data()[at + 26]);
    if (!window.Need(at + headerSize)) return 0;
    size_t size = headerSize;
    for (size_t i = 27; i < headerSize; ++i) size += window.Data()[at + i];
    if (!window.Need(at + size)) return 0;
    const uint8_t* p = window.Data() + at;
    return PageCrc(p, size) == Le32(p + 22) ? size : 0;
}

bool Check(ByteSource& source) {
    Window window(source);
    Checker checker;
    int hiddenCaptures = 0;
    while (window.Need(27)) {
        const uint8_t* p = window.Data();
        if (std::memcmp(p, "OggS", 4) != 0) {
            // Not a page here: on to the next possible capture pattern.
            const void* next = std::memchr(p + 1, 'O', window.Buffered() - 1);
            window.Skip(next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - p) : window.Buffered());
            continue;
        }
        const size_t headerSize = 27 + size_t(p[26]);
        if (!window.Need(headerSize)) break;
        p = window.Data();
        size_t bodySize = 0;
        for (size_t i = 27; i < headerSize; ++i) bodySize += p[i];
        if (!window.Need(headerSize + bodySize)) break;
        p = window.Data();
        if (PageCrc(p, headerSize + bodySize) != Le32(p + 22)) {
            window.Skip(1);  // damaged: look for the next page
            continue;
        }
        const size_t size = headerSize + bodySize;
        // A whole page hidden inside this one is never read here, but a
        // reader that seeks into the file could land on it. A capture
        // pattern inside a page is rare in real audio; many are refused
        // unlooked, which keeps the work bounded.
        for (size_t at = 1; at + 4 <= size; ++at) {
            if (std::memcmp(window.Data() + at, "OggS", 4) != 0) continue;
            if (++hiddenCaptures > kMaxHiddenCaptures || PageAt(window, at) != 0) return false;
        }
        p = window.Data();
        // The Ogg layer drops pages of a later version.
        if (p[4] == 0 && !checker.Page(p, headerSize)) return false;
        window.Skip(size);
    }
    return true;
}

}  // namespace

bool VorbisSetupIsSafe(const uint8_t* data, size_t size) {
    MemorySource source(data, data ? size : 0);
    return Check(source);
}

bool VorbisSetupIsSafe(FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_SET) != 0) return false;
    FileSource source(file);
    const bool safe = Check(source);
    std::clearerr(file);
    return std::fseek(file, 0, SEEK_SET) == 0 && safe;
}
