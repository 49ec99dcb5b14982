#pragma once
// A texture's memory in a back end: a block that starts zeroed, so a partly
// written texture never shows stale memory. It comes from calloc rather than
// a fill: large blocks arrive zeroed from the system, and a texture loaded
// from an image is written whole right after it is made, so zeroing it by
// hand cost as much as the load itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class ZeroedBytes {
public:
    // False (and nothing held) when the memory is not there.
    bool Allocate(size_t count) {
        m_bytes.reset(static_cast<uint8_t*>(std::calloc(count ? count : 1, 1)));
        m_size = m_bytes ? count : 0;
        return m_bytes != nullptr;
    }
    uint8_t* data() { return m_bytes.get(); }
    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], Free> m_bytes;
    size_t m_size = 0;
};
