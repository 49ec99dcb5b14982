// Resource work from worker threads: no OpenGL call happens off the context
// thread; the work is realised at the next frame start (or when the main
// thread first binds the resource) and draws correctly.
#include <atomic>
#include <thread>

#include "core/sys/threads.h"
#include "gfx_gl/gl_api.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gl/gl_context_fixture.h"

namespace {

// Runs fn on a new thread and waits for it.
template <typename Fn>
void OnWorker(Fn fn) {
    std::thread worker([&] {
        EXPECT_FALSE(GlOnContextThread());
        fn();
    });
    worker.join();
}

}  // namespace

TEST_F(GlTest, MainThreadOwnsTheContext) { EXPECT_TRUE(GlOnContextThread()); }

TEST_F(GlTest, BuffersMadeOnAWorkerAppearAtTheNextFrame) {
    VertexBuffer vb;
    IndexBuffer ib;
    OnWorker([&] { ASSERT_TRUE(FillQuad(&vb, &ib, 20, 20, 60, 60, 0xFF0000FFu, true)); });
    ASSERT_FALSE(vb.IsEmpty());
    EXPECT_EQ(0u, vb.shared->device->name);  // nothing made without the context
    EXPECT_TRUE(vb.shared->device->pending);
    EXPECT_GT(g_GlPendingBuffers.load(), 0);

    GfxEndScene();
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));  // realises the pending records
    EXPECT_NE(0u, vb.shared->device->name);
    EXPECT_NE(0u, ib.shared->device->name);
    EXPECT_FALSE(vb.shared->device->pending);
    GfxSetEnabled(kRenderCapDepthTest, false);
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(2);
    EXPECT_TRUE(Near(ReadPixel(50, 50), 255, 0, 0));
}

TEST_F(GlTest, FirstBindOnTheMainThreadRealisesAtOnce) {
    VertexBuffer vb;
    IndexBuffer ib;
    OnWorker([&] { ASSERT_TRUE(FillQuad(&vb, &ib, 100, 100, 40, 40, 0xFF00FF00u, true)); });
    GfxSetEnabled(kRenderCapDepthTest, false);
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(2);
    EXPECT_TRUE(Near(ReadPixel(120, 120), 0, 255, 0));
}

// A worker refilling a buffer the main thread made and bound: the new
// contents are uploaded before the buffer is drawn again.
TEST_F(GlTest, WorkerRefillOfAMainThreadBuffer) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(FillQuad(&vb, &ib, 10, 10, 40, 40, 0xFF0000FFu, true));
    const GLuint name = vb.shared->device->name;
    ASSERT_NE(0u, name);
    vb.Bind();  // bound before the refill: the next Bind must still upload
    ib.Bind();
    OnWorker([&] {
        ScopedLock render(g_RenderLock);
        VertexBufferLock lock(&vb, true);
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        WriteQuad(v, 150, 150, 40, 40, 0xFFFF0000u);  // blue
    });
    GfxSetEnabled(kRenderCapDepthTest, false);
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(2);
    EXPECT_EQ(name, vb.shared->device->name);  // same buffer object, new contents
    EXPECT_TRUE(Near(ReadPixel(170, 170), 0, 0, 255));
    EXPECT_TRUE(Near(ReadPixel(30, 30), 0, 0, 0));
}

// A worker rewriting part of a buffer the main thread made and filled:
// the bytes it leaves alone keep their contents (every buffer keeps a copy
// in memory, so a lock off the context thread sees the real contents).
TEST_F(GlTest, WorkerPartialRewriteKeepsTheRest) {
    VertexBuffer vb;
    IndexBuffer ib;
    ASSERT_TRUE(FillQuad(&vb, &ib, 60, 60, 40, 40, 0xFF0000FFu));  // red
    OnWorker([&] {
        ScopedLock render(g_RenderLock);
        VertexBufferLock lock(&vb, false);
        ColourVertex* v = nullptr;
        ASSERT_TRUE(lock.GetPointer(&v));
        EXPECT_EQ(60.0f, v[0].x) << "the lock sees what the main thread wrote";
        for (int i = 0; i < 4; ++i) v[i].colour = 0xFF00FF00u;  // green, positions untouched
    });
    GfxSetEnabled(kRenderCapDepthTest, false);
    vb.Bind();
    ib.Bind();
    GfxDrawIndexedTriangles(2);
    EXPECT_TRUE(Near(ReadPixel(80, 80), 0, 255, 0));
}

// A worker dropping the last reference to a buffer or texture the main
// thread made: the object is deleted at the next frame start, by the main
// thread.
TEST_F(GlTest, WorkerReleasesAreDeletedAtTheNextFrame) {
    VertexBuffer* vb = new VertexBuffer;
    ASSERT_TRUE(vb->Create(16, kColourFormat, 16, false, true));
    Texture* texture = new Texture;
    ASSERT_TRUE(texture->Create(8, 8, kTextureRgba, 1, false));
    texture->Bind(0);  // made at its first use
    GfxUnbindTexture(0);
    const GLuint buffer = vb->shared->device->name;
    const GLuint textureName = texture->shared->device->name;
    OnWorker([&] {
        delete vb;
        delete texture;
    });
    EXPECT_TRUE(g_GlEntry.glIsBufferARB(buffer));
    EXPECT_TRUE(glIsTexture(textureName));
    GfxEndScene();
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    EXPECT_FALSE(g_GlEntry.glIsBufferARB(buffer));
    EXPECT_FALSE(glIsTexture(textureName));
}

TEST_F(GlTest, TexturesFilledOnAWorkerAreUploaded) {
    Texture t;
    OnWorker([&] {
        ScopedLock render(g_RenderLock);
        ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, false));
        t.SetFilter(kFilterPoint);
        TextureLock lock(&t, false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, 0xFF00FF00u);
    });
    EXPECT_TRUE(t.HasNoDeviceObjects());
    t.Bind(0);  // realises it
    EXPECT_FALSE(t.HasNoDeviceObjects());
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(GL_NEAREST, filter);  // the setting made on the worker
    GfxSetEnabled(kRenderCapDepthTest, false);
    DrawRect(0, 0, 40, 40, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(ReadPixel(20, 20), 0, 255, 0));
    GfxUnbindTexture(0);
}

// A texture is uploaded at its first bind, not at a frame start: one that
// nothing draws yet costs no upload.
TEST_F(GlTest, TexturesWaitForTheirFirstBind) {
    const auto levelZeroWidth = [](const Texture& t) {
        glBindTexture(GL_TEXTURE_2D, t.shared->device->name);
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    };
    Texture made, madeOnWorker;
    ASSERT_TRUE(made.Create(4, 4, kTextureRgba, 1, true));
    OnWorker([&] {
        ScopedLock render(g_RenderLock);
        ASSERT_TRUE(madeOnWorker.Create(8, 8, kTextureRgba, 1, false));
    });
    GfxEndScene();
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    EXPECT_TRUE(made.shared->device->pending);
    EXPECT_EQ(0, levelZeroWidth(made));
    EXPECT_TRUE(madeOnWorker.HasNoDeviceObjects());
    made.Bind(0);
    madeOnWorker.Bind(1);
    GfxUnbindTexture(0);
    GfxUnbindTexture(1);
    EXPECT_FALSE(made.shared->device->pending);
    EXPECT_EQ(4, levelZeroWidth(made));
    EXPECT_EQ(8, levelZeroWidth(madeOnWorker));
}

// State calls from a worker do nothing rather than touch OpenGL.
TEST_F(GlTest, WorkerStateCallsAreIgnored) {
    GfxSetEnabled(kRenderCapBlend, true);
    OnWorker([] {
        GfxSetEnabled(kRenderCapBlend, false);
        GfxClear(0xFFFFFFFFu, true, true, true, 0);
        GfxBegin(kPrimitiveTriangles);
        GfxVertex2f(0, 0);
        GfxEnd();
    });
    EXPECT_TRUE(GfxIsEnabled(kRenderCapBlend));
    EXPECT_TRUE(Near(ReadPixel(5, 5), 0, 0, 0));
}

// A worker making, filling, handing over and dropping buffers and textures
// while the main thread runs frames and draws what it was handed, as the
// pool rebuild does: every frame shows the latest quad, and nothing is left
// pending or undeleted at the end.
TEST_F(GlTest, WorkerAndFramesRunSideBySide) {
    struct Shared {
        VertexBuffer vb;
        IndexBuffer ib;
        Texture texture;
        int generation = 0;
    } handedOver;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            VertexBuffer vb;
            IndexBuffer ib;
            Texture texture;
            ASSERT_TRUE(FillQuad(&vb, &ib, 10, 10, 100, 100, 0xFFFFFFFFu, true));
            ScopedLock render(g_RenderLock);
            ASSERT_TRUE(texture.Create(4, 4, kTextureRgba, 1, false));
            {
                TextureLock lock(&texture, false, true);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, (i & 1) ? 0xFFFF0000u : 0xFF0000FFu);
            }
            // Handing over drops the previous generation on this thread.
            handedOver.vb = vb;
            handedOver.ib = ib;
            handedOver.texture = texture;
            handedOver.generation = i;
        }
        done = true;
    });
    GfxSetEnabled(kRenderCapDepthTest, false);
    int drawn = 0;
    for (int frame = 0; frame < 100000 && !(done && drawn > 0); ++frame) {
        GfxEndScene();
        ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
        {
            ScopedLock render(g_RenderLock);  // the draw pass
            if (!handedOver.vb.IsEmpty()) {
                const int generation = handedOver.generation;
                handedOver.texture.Bind(0);
                handedOver.vb.Bind();
                handedOver.ib.Bind();
                GfxDrawIndexedTriangles(2);
                const Rgba p = ReadPixel(50, 50);
                if (generation & 1) EXPECT_TRUE(Near(p, 255, 0, 0)) << frame;
                else EXPECT_TRUE(Near(p, 0, 0, 255)) << frame;
                GfxUnbindTexture(0);
                ++drawn;
            }
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_GT(drawn, 0);
    {
        ScopedLock render(g_RenderLock);
        handedOver.vb.Release();
        handedOver.ib.Release();
        handedOver.texture.Release();
    }
    GfxEndScene();
    ASSERT_TRUE(GfxBeginFrame(0.0f, true, true));
    EXPECT_EQ(0, g_GlPendingBuffers.load());
    EXPECT_EQ(0, g_VertexBufferRegistry.Count());
    EXPECT_EQ(0, g_TextureRegistry.Count());
}
