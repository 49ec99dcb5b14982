#pragma once
// A typed block pool: objects of one type in blocks of 64, constructed on
// Alloc and destroyed on Free. Blocks stay allocated until the pool is
// destroyed.
#include <new>
#include <utility>
#include <vector>

#include "gfx/models/block_pool.h"

template <class T>
class ObjectPool {
public:
    static constexpr int kObjectsPerBlock = 64;

    ObjectPool() : m_blocks(SlotSize(), alignof(T), kObjectsPerBlock) {}
    // Destroys every object still in use, then frees the blocks.
    ~ObjectPool() { DestroyAll(); }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A fresh, empty object from the first free slot; null when memory ran out.
    T* Alloc() {
        void* slot = m_blocks.AllocateBlock();
        if (!slot) return nullptr;
        return new (slot) T();
    }

    // Destroys a live object of this pool; anything else (null, a foreign
    // address, the inside of a slot, a slot already free) is ignored.
    void Free(T* object) {
        if (!object || !m_blocks.IsBlockInUse(object)) return;
        object->~T();
        m_blocks.ReleaseBlock(object);
    }

    bool Owns(const T* object) const { return object && m_blocks.IsBlockInUse(object); }
    int FreeCount() const { return m_blocks.FreeCount(); }
    int InUse() const { return m_blocks.PageCount() * kObjectsPerBlock - m_blocks.FreeCount(); }
    int BlockCount() const { return m_blocks.PageCount(); }

    // Destroys every live object (their destructors must not free other
    // objects of this pool); the blocks stay.
    void DestroyAll() {
        for (void* slot : m_blocks.BlocksInUse()) {
            static_cast<T*>(slot)->~T();
            m_blocks.ReleaseBlock(slot);
        }
    }

private:
    static constexpr size_t SlotSize() { return (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T); }

    BlockPool m_blocks;
};
