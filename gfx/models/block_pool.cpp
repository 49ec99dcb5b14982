/*
 * Hands out equal-sized blocks from pages that are added when no block is free and given back only
 * by the destructor. Each page keeps one free flag per block and a count, and the pool keeps a
 * total; allocation and release must change all three together. Two hints, the first page and the
 * first block that may be free, shorten the search. A map from page address to page index lets a
 * bare pointer be traced to its block.
 */
#include "gfx/models/block_pool.h"

#include <new>
#include <utility>

BlockPool::BlockPool(size_t blockSize, size_t blockAlign, int blocksPerPage)
    : m_blockSize(blockSize),
      m_blockAlign(blockAlign),
      m_blocksPerPage(blocksPerPage),
      m_pageBytes(blockSize * static_cast<size_t>(blocksPerPage)) {}

// Frees the pages whatever is still in use and runs no destructors for objects in the blocks. The
// alignment has to match the one given to operator new.
BlockPool::~BlockPool() {
    for (Page& page : m_pages) ::operator delete(page.memory, std::align_val_t(m_blockAlign));
}

bool BlockPool::AddPage() {
    Page page;
    page.memory = static_cast<unsigned char*>(
        ::operator new(m_pageBytes, std::align_val_t(m_blockAlign), std::nothrow));
    if (!page.memory) return false;
    page.isFree.assign(static_cast<size_t>(m_blocksPerPage), 1);
    page.freeCount = m_blocksPerPage;
    // Entered before the push, while size() is still the new page's index. Pages are only ever
    // appended, so stored indices stay right.
    m_pageByAddress.emplace(reinterpret_cast<uintptr_t>(page.memory), m_pages.size());
    m_pages.push_back(std::move(page));
    m_freeCount += m_blocksPerPage;
    return true;
}

void* BlockPool::AllocateBlock() {
    if (m_freeCount == 0 && !AddPage()) return nullptr;
    // The hints only skip what is known to be full, so the rule stays the
    // lowest free block of the first page that has one.
    for (; m_firstPageWithFree < m_pages.size(); ++m_firstPageWithFree) {
        Page& page = m_pages[m_firstPageWithFree];
        if (page.freeCount == 0) continue;
        for (size_t i = page.firstFree; i < page.isFree.size(); ++i) {
            if (!page.isFree[i]) continue;
            page.isFree[i] = 0;
            // Every block below firstFree is in use; after the last block is taken it equals the
            // block count.
            page.firstFree = i + 1;
            --page.freeCount;
            --m_freeCount;
            return page.memory + i * m_blockSize;
        }
    }
    return nullptr;  // counts out of step; cannot happen
}

bool BlockPool::Locate(const void* p, size_t* pageIndex, size_t* blockIndex) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // The page starting at or below p; pages never overlap.
    auto it = m_pageByAddress.upper_bound(at);
    // No page starts at or below the pointer, so there is no entry to step back to.
    if (it == m_pageByAddress.begin()) return false;
    --it;
    const uintptr_t offset = at - it->first;
    // Refuses addresses past the page and inside a block: with 32-byte blocks, offset 64 is block
    // 2 but 70 is rejected.
    if (offset >= m_pageBytes || offset % m_blockSize != 0) return false;
    const size_t block = offset / m_blockSize;
    if (block >= static_cast<size_t>(m_blocksPerPage)) return false;
    *pageIndex = it->second;
    *blockIndex = block;
    return true;
}

bool BlockPool::IsBlockInUse(const void* p) const {
    size_t page, block;
    return Locate(p, &page, &block) && !m_pages[page].isFree[block];
}

bool BlockPool::ReleaseBlock(void* p) {
    size_t page, block;
    // A foreign pointer or a second release changes nothing and returns false.
    if (!Locate(p, &page, &block) || m_pages[page].isFree[block]) return false;
    Page& owner = m_pages[page];
    owner.isFree[block] = 1;
    ++owner.freeCount;
    ++m_freeCount;
    // The hints must move back to an earlier free block, or AllocateBlock would pass over it.
    if (block < owner.firstFree) owner.firstFree = block;
    if (page < m_firstPageWithFree) m_firstPageWithFree = page;
    return true;
}

// Listed page by page in the order the pages were added, by rising address within each.
std::vector<void*> BlockPool::BlocksInUse() const {
    std::vector<void*> blocks;
    for (const Page& page : m_pages)
        for (size_t i = 0; i < page.isFree.size(); ++i)
            if (!page.isFree[i]) blocks.push_back(page.memory + i * m_blockSize);
    return blocks;
}
