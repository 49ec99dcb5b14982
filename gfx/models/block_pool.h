#pragma once
// A fixed-size block allocator: pages of blocksPerPage equal blocks, never
// returned before the pool is destroyed. The model-node pool is its one
// instance. The pool constructs nothing itself; callers place objects in
// the blocks it hands out and destroy them before freeing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BlockPool {
public:
    BlockPool(size_t blockSize, size_t blockAlign, int blocksPerPage);
    ~BlockPool();  // frees every page; objects still in use are not destroyed
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // The lowest free block of the first page that has one; adds a page
    // when every block is in use. Null only when memory runs out.
    void* AllocateBlock();

    // True when p is the start of an in-use block of this pool; the block
    // stays in use.
    bool IsBlockInUse(const void* p) const;
    // Marks an in-use block free. False (and nothing changes) for a
    // pointer in no page, inside a block, or in a block already free.
    bool ReleaseBlock(void* p);
    // Every block in use, page by page in address order.
    std::vector<void*> BlocksInUse() const;

    size_t BlockSize() const { return m_blockSize; }
    int BlocksPerPage() const { return m_blocksPerPage; }
    size_t PageBytes() const { return m_pageBytes; }
    int FreeCount() const { return m_freeCount; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }

private:
    struct Page {
        unsigned char* memory = nullptr;
        std::vector<uint8_t> isFree;  // 1 = free, 0 = in use
        int freeCount = 0;
        size_t firstFree = 0;  // no block below it is free
    };
    // The page and block index of p when p starts a block; else false.
    bool Locate(const void* p, size_t* page, size_t* block) const;
    bool AddPage();

    std::vector<Page> m_pages;
    // Page index by the address of its memory: frees find their page at
    // once, and a tree of thousands of nodes frees in linear time.
    std::map<uintptr_t, size_t> m_pageByAddress;
    size_t m_firstPageWithFree = 0;  // every page below it is full
    size_t m_blockSize;
    size_t m_blockAlign;
    int m_blocksPerPage;
    size_t m_pageBytes;
    int m_freeCount = 0;
};
