// Resources made, filled and released on a worker thread under the render
// lock while the main thread draws frames under it too, as the pool rebuild
// and texture loading threads do with the multithreaded device.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/sys/threads.h"
#include "d3d9/d3d9_fixture.h"

namespace {

const VertexFormat kPositionOnly = {{kElementFloat3, kUsagePosition}};

}  // namespace

TEST(D3d9Threads, WorkerMadeResourcesServeTheMainThread) {
    constexpr int kCount = 24;
    std::vector<Texture> textures(kCount);
    std::vector<VertexBuffer> buffers(kCount);
    std::atomic<int> made{0};
    std::atomic<bool> failed{false};
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            ScopedLock hold(g_RenderLock);
            Texture scrap;
            if (!scrap.Create(16, 16, kTextureRgba, 1, false)) failed = true;
            scrap.Release();  // made and dropped on the worker
            if (!textures[size_t(i)].Create(4, 4, kTextureRgba, 1, false)) failed = true;
            {
                TextureLock lock(&textures[size_t(i)], false, true);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, 0xFF000000u | uint32_t(i));
            }
            if (!buffers[size_t(i)].Create(3, kPositionOnly, 12, i % 2 == 0, false)) failed = true;
            VertexBufferLock lock(&buffers[size_t(i)], true);
            float* v = nullptr;
            if (!lock.GetPointer(&v)) {
                failed = true;
            } else {
                const float tri[9] = {float(i), 0, 0, 1, 0, 0, 0, 1, 0};
                std::memcpy(v, tri, sizeof(tri));
            }
            ++made;
        }
    });
    // Meanwhile the main thread draws whole frames under the lock.
    for (int frame = 0; frame < 40 && made.load() < kCount; ++frame) {
        ASSERT_TRUE(GfxBeginFrame(0.01f, true, true));
        {
            ScopedLock hold(g_RenderLock);
            GfxClear(0xFF000000u, true, true, true, 0);
            DrawRect(0, 0, 16, 16, 0xFFFFFFFFu);
        }
        GfxEndScene();
        GfxPresent();
    }
    worker.join();
    ASSERT_FALSE(failed.load());
    for (int i = 0; i < kCount; ++i) {
        TextureLock lock(&textures[size_t(i)], true, false);
        EXPECT_EQ(0xFF000000u | uint32_t(i), lock.GetPixel(3, 3)) << i;
        VertexBufferLock vlock(&buffers[size_t(i)], false);
        float* v = nullptr;
        ASSERT_TRUE(vlock.GetPointer(&v)) << i;
        EXPECT_EQ(float(i), v[0]) << i;
    }
}

// A handle released on a worker leaves its binding slot under the render
// lock: while the main thread holds the lock (as its draws do) the slot
// still names the buffer, and it is cleared once the lock is free.
TEST(D3d9Threads, AReleaseOnAWorkerClearsTheBindingUnderTheRenderLock) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(vb.Create(3, kPositionOnly, 12, false, false));
    ASSERT_TRUE(ib.Create(3, false, false));
    vb.Bind();
    ib.Bind();
    ASSERT_EQ(&vb, GfxGetBoundVertexBuffer());
    ASSERT_EQ(&ib, GfxGetBoundIndexBuffer());
    std::atomic<bool> released{false};
    std::thread worker;
    {
        ScopedLock hold(g_RenderLock);
        worker = std::thread([&] {
            vb.Release();
            ib.Release();
            released = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(released);
        EXPECT_EQ(&vb, GfxGetBoundVertexBuffer());
        EXPECT_EQ(&ib, GfxGetBoundIndexBuffer());
    }
    worker.join();
    EXPECT_TRUE(released);
    EXPECT_EQ(nullptr, GfxGetBoundVertexBuffer());
    EXPECT_EQ(nullptr, GfxGetBoundIndexBuffer());
}
