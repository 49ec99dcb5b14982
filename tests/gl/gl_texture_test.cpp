// Textures and render textures on OpenGL.
#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/math/matrix.h"
#include "gfx/viewport.h"
#include "gfx_gl/gl_api.h"
#include "gfx_gl/gl_internal.h"
#include "gl/gl_context_fixture.h"
#include "tools/common/png_writer.h"
#include "support/scratch_dir.h"

namespace {

// An RGB image: the left half opaque black, the right half blue.
std::string MakeHalfBlackPng(const ScratchDir& dir, const std::string& name, int width, int height) {
    // The zeroed buffer already is the black left half, three bytes to a pixel, so just the blue
    // bytes of the right half need writing.
    std::vector<uint8_t> bytes(size_t(width) * height * 3, 0);
    // With a width of 128 the blue starts at x = 64: in the first row that is byte 64 * 3 + 2 =
    // 194.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) bytes[(size_t(y) * width + x) * 3 + 2] = 255;
    const std::string path = dir.File(name);
    // A failed write gives back an empty string instead of the path, which callers can test before
    // they load the file.
    return png_writer::WriteFile(path, width, height, 3, bytes) ? path : std::string();
}

// White vertices leave the texel colours unchanged where the two are multiplied, so a pixel read
// back can be compared with the texel itself.
void DrawTexturedRect(float x, float y, float w, float h) { DrawRect(x, y, w, h, 0xFFFFFFFFu); }

}  // namespace

// Writes texels through a lock, draws them on a rectangle and reads the screen back, which takes
// in the whole way from memory to pixel.
TEST_F(GlTest, CreatedTextureShowsWhatTheLockWrote) {
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, false));
    EXPECT_EQ(kTextureRgba, t.GetKind());
    {
        // The block ends the lock before the texture is bound and drawn.
        TextureLock lock(&t, false, true);
        void* pixels = nullptr;
        int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
        ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
        // Four texels of 4 bytes make a row of 16 bytes, and four such rows a slice of 64.
        EXPECT_EQ(16, pitch);
        EXPECT_EQ(64, slice);
        EXPECT_EQ(32, bits);
        EXPECT_EQ(1, d);
        uint32_t* texels = static_cast<uint32_t*>(pixels);
        for (int i = 0; i < 16; ++i) texels[i] = 0xFFFF0000u;  // 0xAARRGGBB: red
    }
    GfxSetEnabled(kRenderCapDepthTest, false);
    t.Bind(0);
    DrawTexturedRect(10, 10, 64, 64);
    // The rectangle covers 10 to 74 both ways, so (40, 40) lies well inside it, away from the
    // edges.
    EXPECT_TRUE(Near(ReadPixel(40, 40), 255, 0, 0));
    GfxUnbindTexture(0);
    // Unbinding must also switch 2D texturing off, or later untextured drawing would still go
    // through the texture unit.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Drawing without a fragment program textures from stage 0 alone, as the
// Direct3D back end's stage defaults do: a normal map on stage 1 (a model
// part's second texture) leaves the colour as it is.
TEST_F(GlTest, FixedFunctionDrawingReadsStageZeroAlone) {
    Texture red, blue;
    ASSERT_TRUE(red.Create(4, 4, kTextureRgba, 1, false));
    ASSERT_TRUE(blue.Create(4, 4, kTextureRgba, 1, false));
    // Each pass holds its own lock, which ends with the pass, so both textures are unlocked before
    // they are bound.
    for (auto [texture, colour] : {std::pair<Texture*, uint32_t>{&red, 0xFFFF0000u}, {&blue, 0xFF0000FFu}}) {
        TextureLock lock(texture, false, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) lock.SetPixel(x, y, colour);
    }
    GfxSetEnabled(kRenderCapDepthTest, false);
    red.Bind(0);
    blue.Bind(1);
    DrawTexturedRect(10, 10, 64, 64);
    // Were stage 1 multiplied in as well, red times blue would give black, and were it to replace
    // stage 0, blue.
    EXPECT_TRUE(Near(ReadPixel(40, 40), 255, 0, 0));
    GfxUnbindTexture(1);
    GfxUnbindTexture(0);
}

// The zeroed contents go up at the first use, not at Create: a texture
// never written is still all zero when drawn.
TEST_F(GlTest, UnwrittenTextureIsZeroWhenFirstUsed) {
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgb, 1, true));  // opaque: zero draws black
    EXPECT_FALSE(t.HasNoDeviceObjects());  // the name is taken at once
    GfxSetEnabled(kRenderCapDepthTest, false);
    // The screen is cleared to white first, so a black pixel can come from the rectangle alone and
    // not from the background.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    t.Bind(0);
    DrawTexturedRect(10, 10, 64, 64);
    const Rgba drawn = ReadPixel(40, 40);
    EXPECT_TRUE(Near(drawn, 0, 0, 0)) << int(drawn.r) << " " << int(drawn.g) << " " << int(drawn.b);
    GfxUnbindTexture(0);
}

// The refused calls share one object, which must stay empty through them all and still be fit for
// a proper Create afterwards.
TEST_F(GlTest, CreateRefusesBadSizesAndKinds) {
    Texture t;
    // 100 is not a power of two.
    EXPECT_FALSE(t.Create(100, 64, kTextureRgba, 1, false));
    EXPECT_FALSE(t.Create(64, 32, kTextureCubeRgba, 1, false));  // a cube is square
    // A cube map takes a depth of 1 and cannot be a volume as well.
    EXPECT_FALSE(t.Create(64, 64, kTextureCubeRgba, 2, false));
    EXPECT_FALSE(t.Create(64, 64, kTextureAsFile, 1, false));
    // The depth follows the same rule as the sides: 3 is refused, while 16 is accepted below.
    EXPECT_FALSE(t.Create(64, 64, kTextureRgba, 3, false));
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Create(32, 32, kTextureRgba, 16, true));  // volume
    EXPECT_EQ(16, t.GetDepth());
    EXPECT_EQ(GLenum(GL_TEXTURE_3D), t.shared->device->target);
    // Create was asked for mipmaps here, so the flag shows that a volume overrides the request.
    EXPECT_FALSE(t.shared->device->autoMipmaps);  // no mipmaps for volumes
}

// With one byte to a texel the pitch equals the width, and a pixel value is the bare alpha byte,
// not a packed colour.
TEST_F(GlTest, AlphaTextureLocksOneBytePerTexel) {
    Texture t;
    ASSERT_TRUE(t.Create(8, 4, kTextureAlpha, 1, false));
    TextureLock lock(&t, false, true);
    int pitch = 0, bits = 0;
    void* pixels = nullptr;
    // The outputs a caller has no use for may be null.
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, nullptr, &bits, nullptr, nullptr, nullptr));
    EXPECT_EQ(8, pitch);
    EXPECT_EQ(8, bits);
    lock.SetPixel(3, 2, 0x80);
    EXPECT_EQ(0x80u, lock.GetPixel(3, 2));
    // Columns run from 0 to 7, so x = 8 is the first one outside and reads as 0.
    EXPECT_EQ(0u, lock.GetPixel(8, 0));  // outside
}

// Fills a single face through the lock, then reads that face and another one back from OpenGL to
// see that the write landed in the right place.
TEST_F(GlTest, CubeFacesUploadWhenWritten) {
    Texture cube;
    ASSERT_TRUE(cube.Create(4, 4, kTextureCubeRgba, 1, false));
    {
        TextureLock lock(&cube, false, true);
        void* face = nullptr;
        int pitch = 0;
        ASSERT_TRUE(lock.GetFace(5, &face, &pitch, nullptr, nullptr, nullptr));
        EXPECT_EQ(16, pitch);
        uint32_t* texels = static_cast<uint32_t*>(face);
        for (int i = 0; i < 16; ++i) texels[i] = 0xFF00FF00u;
    }
    // Bind does the upload; the plain glBindTexture further down just selects the texture for
    // reading back.
    cube.Bind(0);  // the first use uploads it
    GfxUnbindTexture(0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.shared->device->name);
    std::vector<uint8_t> back(64, 0);
    // OpenGL numbers the six face targets consecutively, so face 5 is POSITIVE_X + 5. In BGRA
    // order byte 1 is green and byte 2 is red.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 5, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(255, back[1]);  // green
    EXPECT_EQ(0, back[2]);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(0, back[1]);  // other faces stay zero
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// Three textures load one file and must end up on one shared record, counted up by each Load and
// down by each Release.
TEST_F(GlTest, LoadedImagesAreSharedByNameWithoutRegardToCase) {
    ScratchDir dir;
    const std::string path = MakeHalfBlackPng(dir, "Half.png", 128, 64);
    ASSERT_FALSE(path.empty());
    Texture a, b, c;
    ASSERT_TRUE(a.Load(path, kTextureRgb, true, true));
    EXPECT_EQ(kTextureRgb, a.GetKind());
    EXPECT_EQ(128, a.GetWidth());
    EXPECT_EQ(64, a.GetHeight());
    EXPECT_EQ(path, a.GetName());
    // The last two arguments differ from the first load, yet the same record is handed out: they
    // do not make a separate entry.
    ASSERT_TRUE(b.Load(path, kTextureRgb, false, false));
    EXPECT_EQ(a.shared, b.shared);
    EXPECT_EQ(2, a.RefCount());
    std::string upper = path;
    // Both spellings are eight characters long, so just the file name at the end of the path
    // changes and the directory stays as it was.
    upper.replace(upper.size() - 8, 8, "HALF.PNG");
    ASSERT_TRUE(c.Load(upper, kTextureRgb, false, false));  // shared, not read from disk
    EXPECT_EQ(3, a.RefCount());
    c.Release();
    b.Release();
    EXPECT_EQ(1, a.RefCount());
    // Two of the three references are gone, but the OpenGL texture must live as long as the last
    // one.
    EXPECT_TRUE(a.shared->device->name != 0);
}

// Failed loads must leave no trace: after all of them the texture has no record, no name and no
// size.
TEST_F(GlTest, LoadRefusesWhatItCannotUse) {
    ScratchDir dir;
    const std::string odd = MakeHalfBlackPng(dir, "odd.png", 100, 64);
    ASSERT_FALSE(odd.empty());
    Texture t;
    EXPECT_FALSE(t.Load(odd, kTextureRgb, false, false));
    EXPECT_FALSE(t.Load(dir.File("missing.png"), kTextureRgb, false, false));
    EXPECT_FALSE(t.Load(odd, TextureKind(0), false, false));
    EXPECT_FALSE(t.LoadFromFile(dir.File("set.t3d"), true, kTextureRgba, false, false));
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ("", t.GetName());
    EXPECT_EQ(0, t.GetWidth());
}

// Black made transparent turns an RGB image into an RGBA texture in which
// exactly the opaque black texels are transparent.
TEST_F(GlTest, LoadImageMakesBlackTransparentAndClamps) {
    ScratchDir dir;
    const std::string path = MakeHalfBlackPng(dir, "ui.png", 64, 64);
    Texture t;
    ASSERT_TRUE(t.LoadImage(path));
    EXPECT_EQ(kTextureRgba, t.GetKind());
    // LoadImage clamps across and down, so the opposite edges of an image do not bleed into each
    // other under linear filtering; the third direction keeps repeating.
    EXPECT_FALSE(t.shared->wrapU);
    EXPECT_FALSE(t.shared->wrapV);
    EXPECT_TRUE(t.shared->wrapW);
    GLint wrap = 0;
    // The wrap mode and the texels can be read from OpenGL only after this upload.
    t.Bind(0);  // the first use uploads it
    GfxUnbindTexture(0);
    glBindTexture(GL_TEXTURE_2D, t.shared->device->name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap);
    std::vector<uint8_t> back(64 * 64 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(0, back[3]);                   // left: transparent black
    // Texel 40 of the first row lies right of the middle at 32, so it is blue. Its bytes start at
    // 160 in BGRA order: blue at 160, alpha at 163.
    EXPECT_EQ(255, back[(40) * 4 + 3]);      // right: opaque blue
    EXPECT_EQ(255, back[(40) * 4 + 0]);
    glBindTexture(GL_TEXTURE_2D, 0);

    Texture kept;
    ASSERT_TRUE(kept.Load(MakeHalfBlackPng(dir, "opaque.png", 64, 64), kTextureRgb, false, false));
    TextureLock lock(&kept, true, false);
    EXPECT_EQ(0xFF000000u, lock.GetPixel(0, 0));  // Load keeps black opaque
}

// The texture stays bound throughout, since glGetTexParameteriv reports on whichever texture is
// bound at the time.
TEST_F(GlTest, FiltersAndWrapsReachTheTexture) {
    Texture t;
    ASSERT_TRUE(t.Create(8, 8, kTextureRgb, 1, true));
    t.Bind(0);  // the first use makes the OpenGL texture
    // The expected minifying filter depends on whether the texture really has mipmaps, so that is
    // read from the record and not assumed.
    const bool mipmaps = t.shared->device->autoMipmaps;
    GLint value = 0;
    t.SetFilter(kFilterPoint);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    // With mipmaps, point filtering takes the nearest texel within a level but still blends
    // between two levels.
    EXPECT_EQ(mipmaps ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST, value);
    t.SetFilter(TextureFilter(7));  // any other value filters linearly
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(GL_LINEAR, value);
    // The three flags stand for u, v and w: here u clamps, and v, which OpenGL calls T, repeats.
    t.SetWrap(false, true, true);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(GL_REPEAT, value);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Clears a render texture to a colour, then draws it on the screen to show that the contents
// outlast End.
TEST_F(GlTest, RenderTextureIsDrawnIntoAndSampled) {
    RenderTexture target;
    ASSERT_TRUE(target.Create(64, 64, false, false));
    EXPECT_TRUE(target.shared->skipBoundFlag);
    ASSERT_TRUE(target.Begin(false, 1.0f, 100.0f, nullptr, kCubeFacePosX));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(64, viewport[2]);
    GfxClear(0xFFFFFF00u, true, true, false, 0);  // cyan (0xAABBGGRR)
    target.Bind(0);                                // ignored while rendering into it
    // Starting from -1 tells a query that wrote nothing apart from a real answer of 0.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
    target.End();
    // Rendering into the target brought its own 64 texel viewport, so the 2D set-up for the whole
    // screen is made again before drawing there.
    SetFullScreenOrtho2D();
    GfxSetEnabled(kRenderCapDepthTest, false);
    target.Bind(0);
    DrawTexturedRect(0, 0, 100, 100);
    EXPECT_TRUE(Near(ReadPixel(50, 50), 0, 255, 255));
    GfxUnbindTexture(0);
}

TEST_F(GlTest, RenderTextureProjectionAndArea) {
    RenderTexture target;
    EXPECT_FALSE(target.Create(256, 128, true, false));  // a cube is square
    ASSERT_TRUE(target.Create(512, 256, false, false));
    const Viewport area{0, 0, 512, 256};
    ASSERT_TRUE(target.Begin(true, 1.0f, 50.0f, &area, kCubeFacePosX));
    Matrix4 p;
    GfxGetProjectionMatrix(&p);
    // The field of view is 45 degrees from top to bottom, and the area is twice as wide as high.
    // The horizontal scale is therefore 1 / tan(22.5 degrees) / 2 = 2.414 / 2, about 1.207.
    EXPECT_NEAR(0.5f / std::tan(3.14159265f / 8.0f), p.m[0], 1e-4f);
    target.End();
    SetFullScreenOrtho2D();
}

// Face 4 is -Z: it renders into OpenGL's negative-Z face, with the winding
// flipped until End; a second Begin moves the attachment to the next face.
TEST_F(GlTest, CubeRenderTextureFaces) {
    RenderTexture cube;
    ASSERT_TRUE(cube.Create(16, 16, true, false));
    ASSERT_TRUE(cube.Begin(false, 1.0f, 10.0f, nullptr, kCubeFaceNegZ));
    EXPECT_NE(0, g_GfxCullFlip);
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(GLint(cube.shared->device->framebuffer), fbo);
    GLint face = 0;
    // This asks the bound framebuffer which cube face is attached, so the binding checked just
    // above has to be the cube's own.
    g_GlEntry.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                       GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE_EXT, &face);
    EXPECT_EQ(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, face);
    GfxClear(0xFF0000FFu, true, true, false, 0);  // red into -Z
    // There is no End in between: the same framebuffer stays bound and just its attachment
    // changes.
    ASSERT_TRUE(cube.Begin(false, 1.0f, 10.0f, nullptr, kCubeFacePosZ));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(GLint(cube.shared->device->framebuffer), fbo);
    g_GlEntry.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                       GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE_EXT, &face);
    EXPECT_EQ(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, face);
    cube.End();
    EXPECT_EQ(0, g_GfxCullFlip);
    SetFullScreenOrtho2D();

    std::vector<uint8_t> texels(16 * 16 * 4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.shared->device->texture);
    // The clear to red came before the switch to +Z, so finding red here shows that it went into
    // -Z.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(255, texels[0]);
    EXPECT_EQ(0, texels[1]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    Matrix4 view;
    const Vector3 eye{0, 0, 0};
    GfxBuildCubeFaceViewMatrix(&view, kCubeFaceNegZ, &eye);
    // The entry of -1 turns a point at z = -5 into a view depth of +5, in front of the eye.
    EXPECT_FLOAT_EQ(-1.0f, view.m[10]);  // looks along -Z

    // A face outside the cube is refused before anything changes.
    EXPECT_FALSE(cube.Begin(false, 1.0f, 10.0f, nullptr, CubeFace(6)));
    // Framebuffer 0 is the window's own, so the refused Begin must have left the screen as the
    // target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
    EXPECT_EQ(0, fbo);
    EXPECT_EQ(0, g_GfxCullFlip);
}

TEST_F(GlTest, EmptyRenderTextureUnbindsAndCannotBegin) {
    RenderTexture none;
    EXPECT_FALSE(none.Begin(false, 1, 2, nullptr, kCubeFacePosX));
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, false));
    // A real texture is bound first, so that texturing is on and binding the empty one has
    // something to switch off.
    t.Bind(0);
    none.Bind(0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// A mipmapped texture carries every smaller level, each texel the mean of
// the 2 x 2 above it, and is complete (drawn, not black) when minified.
TEST_F(GlTest, MipmappedTextureCarriesEverySmallerLevel) {
    struct Case {
        int width, height;
        TextureKind kind;
    };
    // The 8 x 2 case runs out of height before width, and the alpha case stores one byte to a
    // texel instead of four.
    for (const Case& c : {Case{4, 4, kTextureRgba}, Case{8, 2, kTextureRgba}, Case{4, 4, kTextureAlpha}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " kind " << int(c.kind));
        Texture t;
        ASSERT_TRUE(t.Create(c.width, c.height, c.kind, 1, true));
        ASSERT_TRUE(t.shared->device->autoMipmaps);
        const int bpp = c.kind == kTextureAlpha ? 1 : 4;
        {
            TextureLock lock(&t, false, true);
            void* pixels = nullptr;
            int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
            ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
            auto* bytes = static_cast<uint8_t*>(pixels);
            // Columns alternate 0 and 200: every 2 x 2 mean is 100.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int b = 0; b < bpp; ++b) bytes[y * pitch + x * bpp + b] = x % 2 ? 200 : 0;
        }
        t.Bind(0);
        GfxUnbindTexture(0);
        glBindTexture(GL_TEXTURE_2D, t.shared->device->name);
        int w = c.width, h = c.height, levels = 1;
        // Level 0 is what the test wrote, so checking starts at level 1. For 8 x 2 the levels are
        // 4 x 1, 2 x 1 and 1 x 1.
        while (w > 1 || h > 1) {
            // A side that has reached 1 stays there while the other goes on halving.
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            GLint lw = 0, lh = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &lw);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_HEIGHT, &lh);
            EXPECT_EQ(w, lw) << "level " << levels;
            EXPECT_EQ(h, lh) << "level " << levels;
            std::vector<uint8_t> texels(size_t(w) * h * 4, 0);
            // Rows come back without padding, so w * h * 4 bytes hold the level whatever alignment
            // was set before.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, levels, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            // The alpha kind keeps its value in the alpha channel.
            EXPECT_NEAR(100, texels[3], 1) << "level " << levels;
            ++levels;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// The smaller levels follow level 0 when a mipmapped texture is written
// again after its first upload, and a texture without mipmaps has none.
TEST_F(GlTest, SmallerLevelsFollowEveryRewriteOfLevelZero) {
    // The same byte goes into all the channels, so their order does not matter. A failed ASSERT
    // leaves just this lambda, and the test itself runs on.
    const auto fill = [](Texture& t, uint8_t value) {
        TextureLock lock(&t, false, true);
        void* pixels = nullptr;
        int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
        ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
        std::memset(pixels, value, size_t(slice));
    };
    const auto levelTexel = [](const Texture& t, int level) {
        glBindTexture(GL_TEXTURE_2D, t.shared->device->name);
        uint8_t texel[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glBindTexture(GL_TEXTURE_2D, 0);
        return int(texel[0]);
    };
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, true));
    fill(t, 40);
    t.Bind(0);  // the first upload
    GfxUnbindTexture(0);
    // Level 2 of a 4 x 4 texture is its last, a single texel; every texel above it is 40, so the
    // mean is 40 too.
    EXPECT_EQ(40, levelTexel(t, 2));
    fill(t, 90);  // uploads again at the unlock
    EXPECT_EQ(90, levelTexel(t, 1));
    EXPECT_EQ(90, levelTexel(t, 2));

    Texture plain;
    ASSERT_TRUE(plain.Create(4, 4, kTextureRgba, 1, false));
    fill(plain, 40);
    plain.Bind(0);
    GfxUnbindTexture(0);
    glBindTexture(GL_TEXTURE_2D, plain.shared->device->name);
    GLint width = -1;
    // OpenGL reports a width of 0 for a level that was never defined; the -1 above would remain if
    // the query wrote nothing.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(0, width);
}
