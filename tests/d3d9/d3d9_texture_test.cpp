// Textures on a real device: creation rules, locks, loading image files
// through D3DX, sharing by name, sampling settings and drawing.
#include "gfx_d3d9/d3d9_api.h"

#include <cctype>

#include "d3d9/d3d9_fixture.h"
#include "d3d9/d3d9_images.h"
#include "gfx/image.h"
#include "gfx_d3d9/d3d9_backend.h"
#include "support/scratch_dir.h"

namespace {

// Starts from all ones, as RenderState does in the state tests, so a query that writes nothing
// cannot pass for a filter or address mode, one of which is 0.
DWORD SamplerState(DWORD stage, D3DSAMPLERSTATETYPE type) {
    DWORD value = 0xFFFFFFFFu;
    GfxGetDevice()->GetSamplerState(stage, type, &value);
    return value;
}

// The count is width times height of the image to be written, for example 96 for 12 x 8.
std::vector<uint32_t> Solid(int count, uint32_t texel) { return std::vector<uint32_t>(size_t(count), texel); }

// Draws the texture over a rect with a white vertex colour.
void DrawTextured(Texture& texture, float x, float y, float size) {
    // DrawRect takes no texture, so the one on stage 0 is what gets sampled. It is unbound
    // afterwards so that later plain rects are not textured.
    texture.Bind(0);
    DrawRect(x, y, size, size, 0xFFFFFFFFu);
    GfxUnbindTexture(0);
}

}  // namespace

using D3d9Textures = D3d9Test;

TEST_F(D3d9Textures, CreationRules) {
    struct Case {
        int width, height;
        TextureKind kind;
        int depth;
        bool ok;
    };
    // The refused rows each break one rule: a cube that is not square, a cube with depth 2, a kind
    // that needs a file to name its format, a width of 100, a depth of 3, an unknown kind and a
    // zero width. A flat 16 x 8 texture passes, so only cubes have to be square.
    const Case cases[] = {
        {64, 64, kTextureCubeRgba, 1, true}, {64, 32, kTextureCubeRgba, 1, false}, {64, 64, kTextureCubeRgba, 2, false},
        {32, 32, kTextureRgba, 16, true},    {64, 64, kTextureAsFile, 1, false},   {100, 64, kTextureRgb, 1, false},
        {64, 64, kTextureRgb, 3, false},     {64, 64, TextureKind(9), 1, false},   {16, 8, kTextureAlpha, 1, true},
        {0, 8, kTextureRgba, 1, false},
    };
    for (const Case& c : cases) {
        Texture t;
        EXPECT_EQ(c.ok, t.Create(c.width, c.height, c.kind, c.depth, true))
            << c.width << "x" << c.height << " kind " << c.kind << " depth " << c.depth;
        // A refused Create must leave the handle empty, not half made.
        EXPECT_EQ(c.ok, !t.IsEmpty());
    }
    Texture volume;
    // Mipmaps are asked for here, yet the volume has to report that it has none.
    ASSERT_TRUE(volume.Create(32, 32, kTextureRgba, 16, true));
    EXPECT_FALSE(volume.HasMipmaps()) << "volumes have no mipmaps";
    EXPECT_EQ(16, volume.GetDepth());
    EXPECT_EQ(D3DRTYPE_VOLUMETEXTURE, D3d9GetTextureObject(volume)->GetType());
    Texture cube;
    ASSERT_TRUE(cube.Create(64, 64, kTextureCubeRgba, 1, false));
    EXPECT_EQ(D3DRTYPE_CUBETEXTURE, D3d9GetTextureObject(cube)->GetType());
    // The sides 64, 32, 16, 8, 4, 2 and 1 make 7 levels. The cube gets them although the mipmap
    // argument is false.
    EXPECT_EQ(7u, D3d9GetTextureObject(cube)->GetLevelCount()) << "full chain";
    Texture flat;
    ASSERT_TRUE(flat.Create(64, 32, kTextureRgb, 1, true));
    EXPECT_TRUE(flat.HasMipmaps());
    EXPECT_EQ(1u, D3d9GetTextureObject(flat)->GetLevelCount()) << "the flag is only recorded";
    EXPECT_EQ(64, flat.GetWidth());
    EXPECT_EQ(32, flat.GetHeight());
    // A texture made by Create has no name. Names come from loading a file, and Load shares
    // textures by them.
    EXPECT_EQ("", flat.GetName());
}

TEST_F(D3d9Textures, LockWriteReadAndDraw) {
    Texture t;
    ASSERT_TRUE(t.Create(8, 8, kTextureRgba, 1, false));
    {
        // The two flags are read and write. A lock taken for writing can still be read back, as
        // GetPixel does below.
        TextureLock lock(&t, false, true);
        void* pixels = nullptr;
        int pitch = 0, slice = -1, bits = 0, w = 0, h = 0, d = 0;
        ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
        EXPECT_NE(nullptr, pixels);
        EXPECT_EQ(32, bits);
        // A row is 8 texels of 4 bytes, so at least 32 bytes. The driver may pad it, so code must
        // step rows by the pitch and not by the width.
        EXPECT_GE(pitch, 32);
        EXPECT_EQ(8, w);
        EXPECT_EQ(8, h);
        EXPECT_EQ(1, d);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) lock.SetPixel(x, y, 0xFF3060C0u);
        // With a pitch of 32, an unchecked write at x = 8 would land on the first texel of the
        // next row.
        lock.SetPixel(8, 0, 0xFFFFFFFFu);  // outside: ignored
        EXPECT_EQ(0xFF3060C0u, lock.GetPixel(7, 7));
        // Reading outside the texture gives 0, which looks the same as a transparent black texel.
        EXPECT_EQ(0u, lock.GetPixel(-1, 0));
        // The colour comes back as red, green, blue in x, y, z: 0x30 / 255 is about 0.188 and 0xC0
        // / 255 about 0.753.
        const Vector4 c = lock.GetPixelColour(0, 0);
        EXPECT_NEAR(0x30 / 255.0f, c.x, 1e-6f);
        EXPECT_NEAR(0xC0 / 255.0f, c.z, 1e-6f);
        lock.Unlock();
        // After Unlock the old pointer is no longer valid, so GetLayout must fail and also set the
        // caller's pointer to null.
        EXPECT_FALSE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
        EXPECT_EQ(nullptr, pixels);
    }
    // The rect spans 10 to 50 on both axes, so (30, 30) is its middle, away from the edges.
    DrawTextured(t, 10, 10, 40);
    EXPECT_TRUE(Near(ReadPixel(30, 30), 0x3060C0)) << Hex(ReadPixel(30, 30));

    // An alpha texture is 8 bits a texel.
    Texture alpha;
    ASSERT_TRUE(alpha.Create(4, 4, kTextureAlpha, 1, false));
    // The lock is declared after its texture, so it is destroyed first, while the texture still
    // exists.
    TextureLock lock(&alpha, false, true);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
    EXPECT_EQ(8, bits);
    // One byte is stored for each texel, so 0x1AB keeps its low byte 0xAB.
    lock.SetPixel(3, 3, 0x1AB);
    EXPECT_EQ(0xABu, lock.GetPixel(3, 3));
}

TEST_F(D3d9Textures, CubeAndVolumeLocks) {
    Texture cube;
    ASSERT_TRUE(cube.Create(8, 8, kTextureCubeRgba, 1, false));
    {
        TextureLock lock(&cube, false, true);
        // Starts as a non-null marker, so the null check below proves that the failing call wrote
        // the pointer.
        void* pixels = reinterpret_cast<void*>(1);
        int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
        EXPECT_FALSE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d)) << "a cube lock is not a layout";
        EXPECT_EQ(nullptr, pixels);
        // Every face gets its own number in the blue byte, so that faces sharing or swapping
        // storage would show when one is read back.
        for (int face = 0; face < 6; ++face) {
            void* p = nullptr;
            ASSERT_TRUE(lock.GetFace(face, &p, &pitch, &bits, &w, &h)) << face;
            EXPECT_EQ(32, bits);
            EXPECT_EQ(8, w);
            // The pitch counts bytes, so the row is found on a byte pointer and then treated as
            // 32-bit texels.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p) + y * pitch)[x] = 0xFF000000u | uint32_t(face);
        }
        void* p = nullptr;
        EXPECT_FALSE(lock.GetFace(6, &p, &pitch, &bits, &w, &h));
    }
    {
        TextureLock lock(&cube, true, false);
        void* p = nullptr;
        int pitch = 0, bits = 0, w = 0, h = 0;
        ASSERT_TRUE(lock.GetFace(4, &p, &pitch, &bits, &w, &h));
        // Face 4 was filled with 0xFF000004. Its last texel is read through a new read-only lock,
        // which shows that the write outlived the first lock.
        EXPECT_EQ(0xFF000004u, reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p) + 7 * pitch)[7]);
    }
    Texture volume;
    // The depth of 8 differs from the 4 x 4 sides, so a mixed-up dimension is seen.
    ASSERT_TRUE(volume.Create(4, 4, kTextureAlpha, 8, false));
    TextureLock lock(&volume, false, true);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
    EXPECT_EQ(8, bits);
    EXPECT_EQ(8, d);
    // One slice holds 4 rows, so the step to the next slice is at least 4 pitches. It may be
    // larger, so it has to be taken from the lock.
    EXPECT_GE(slice, pitch * 4);
    void* face = nullptr;
    EXPECT_FALSE(lock.GetFace(0, &face, &pitch, &bits, &w, &h)) << "faces are for cube maps";
}

TEST_F(D3d9Textures, LoadSharesByNameAndKeepsOrDropsBlack) {
    ScratchDir dir;
    std::vector<uint32_t> texels = Solid(64, 0xFFFF0000u);
    for (int i = 0; i < 8; ++i) texels[size_t(i)] = 0xFF000000u;  // the first row opaque black
    const std::string keep = dir.File("keep.png");
    const std::string drop = dir.File("drop.png");
    // Both files hold the same pixels under different names. Loads share by name, so LoadImage
    // needs its own file to get a record of its own with black made transparent.
    ASSERT_TRUE(WritePng(keep, 8, 8, 4, texels));
    ASSERT_TRUE(WritePng(drop, 8, 8, 4, texels));

    Texture a, b, c;
    ASSERT_TRUE(a.Load(keep, kTextureRgba, false, false));
    EXPECT_EQ(keep, a.GetName());
    EXPECT_EQ(8, a.GetWidth());
    // The second load asks for another kind and other flags but gets the existing record. The
    // first load decides: the kind is still kTextureRgba below.
    ASSERT_TRUE(b.Load(keep, kTextureRgb, true, true));
    EXPECT_EQ(a.shared, b.shared);
    EXPECT_EQ(2, a.RefCount());
    std::string upper = keep;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(c.Load(upper, kTextureRgba, false, false));
    EXPECT_EQ(3, a.RefCount()) << "names are compared without regard to case";
    EXPECT_EQ(kTextureRgba, a.GetKind());
    {
        TextureLock lock(&a, true, false);
        // Texel (3, 0) is in the black first row and (3, 3) is in the red part.
        EXPECT_EQ(0xFF000000u, lock.GetPixel(3, 0)) << "Load keeps black opaque";
        EXPECT_EQ(0xFFFF0000u, lock.GetPixel(3, 3));
    }
    Texture image;
    ASSERT_TRUE(image.LoadImage(drop));
    {
        TextureLock lock(&image, true, false);
        EXPECT_EQ(0u, lock.GetPixel(3, 0) >> 24) << "LoadImage makes black transparent";
        EXPECT_EQ(0xFFFF0000u, lock.GetPixel(3, 3));
    }
    // Both textures go on the same stage one after the other, so Bind must write the texture's own
    // address modes each time. The image clamps, while the loaded texture wraps.
    image.Bind(2);
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), SamplerState(2, D3DSAMP_ADDRESSU));
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), SamplerState(2, D3DSAMP_ADDRESSV));
    a.Bind(2);
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), SamplerState(2, D3DSAMP_ADDRESSU));
    GfxUnbindTexture(2);

    // Drawn with blending, the transparent row shows the background.
    GfxClear(0xFF0000FFu, true, false, false, 0);
    image.Bind(0);
    GfxSetEnabled(kRenderCapDepthTest, false);
    // The 8 x 8 image is stretched to 64, so each texel covers 8 pixels. Pixel y = 40 falls in red
    // row 5 and y = 2 in transparent row 0. At y = 2 the sample is 0.25 texels down, above the
    // centre of row 0, and clamping keeps the bottom row from mixing in.
    DrawRect(0, 0, 64, 64, 0xFFFFFFFFu);
    GfxUnbindTexture(0);
    EXPECT_TRUE(Near(ReadPixel(32, 40), 0xFF0000)) << Hex(ReadPixel(32, 40));
    EXPECT_TRUE(Near(ReadPixel(32, 2), 0x0000FF)) << Hex(ReadPixel(32, 2));
}

TEST_F(D3d9Textures, LoadRefusesWhatItCannotUse) {
    ScratchDir dir;
    const std::string odd = dir.File("odd.png");
    // 12 x 8 gives 96 texels. The height is a power of two and the width is not.
    ASSERT_TRUE(WritePng(odd, 12, 8, 4, Solid(96, 0xFFFFFFFFu)));
    const std::string dds = dir.File("looks.dds");
    // The contents are a valid PNG, so the refusal below can come only from the extension and not
    // from the data.
    ASSERT_TRUE(WritePng(dds, 8, 8, 4, Solid(64, 0xFFFFFFFFu)));
    // Usable files, so that each refusal below is the rule's, not a read
    // failure's.
    InitGdiplus();
    const std::string fine = dir.File("fine.png");
    ASSERT_TRUE(WritePng(fine, 8, 8, 4, Solid(64, 0xFFFFFFFFu)));
    // A set is a text file with one image name on each line, found in the folder of the set file.
    ASSERT_TRUE(WriteWholeFile(dir.File("set.t3d"), "fine.png\nfine.png\n"));
    Texture t;
    EXPECT_FALSE(t.Load(odd, kTextureRgba, false, false)) << "not a power of two";
    EXPECT_FALSE(t.Load(dds, kTextureRgba, false, false)) << "the dds extension is refused";
    EXPECT_FALSE(t.Load(dir.File("missing.png"), kTextureRgba, false, false));
    EXPECT_FALSE(t.Load(fine, TextureKind(0), false, false)) << "kind 0 loads nothing";
    // The same call with false as its second argument succeeds below, so that argument alone
    // causes the refusal.
    EXPECT_FALSE(t.LoadFromFile(dir.File("set.t3d"), true, kTextureRgba, false, false))
        << "a texture set cannot be black-transparent";
    // The same handle went through all the refusals, so none of them may leave anything in it.
    EXPECT_TRUE(t.IsEmpty());
    // The same files load under the rules.
    Texture set, plain;
    EXPECT_TRUE(set.LoadFromFile(dir.File("set.t3d"), false, kTextureRgba, false, false));
    EXPECT_TRUE(plain.Load(fine, kTextureRgba, false, false));
}

TEST_F(D3d9Textures, MipLevelsAndTheLockLayoutOfAConvertedFile) {
    ScratchDir dir;
    const std::string wide = dir.File("wide.png");
    ASSERT_TRUE(WritePng(wide, 256, 128, 4, Solid(256 * 128, 0xFF808080u)));
    Texture mipped;
    ASSERT_TRUE(mipped.Load(wide, kTextureRgba, true, true));
    // Levels stop when the smaller side is 8: heights 128, 64, 32, 16 and 8 make 5, not the 9 of a
    // full chain.
    EXPECT_EQ(5u, D3d9GetTextureObject(mipped)->GetLevelCount());
    EXPECT_TRUE(mipped.HasMipmaps());
    const std::string tiny = dir.File("tiny.png");
    ASSERT_TRUE(WritePng(tiny, 4, 4, 4, Solid(16, 0xFF808080u)));
    Texture small;
    ASSERT_TRUE(small.Load(tiny, kTextureRgba, true, false));
    // A 4 x 4 image is already below that limit, so it keeps one level although mipmaps were asked
    // for.
    EXPECT_EQ(1u, D3d9GetTextureObject(small)->GetLevelCount());

    // A palette file is recorded as its own kind (single channel) but is
    // made 32-bit: the lock reports the texture's texel size.
    const std::string indexed = dir.File("indexed.png");
    // Each texel uses palette entry 1, which is green. A lock that gave back indices instead of
    // colours would read 1 and not 0xFF00FF00.
    std::vector<uint8_t> indices(64, 1);
    ASSERT_TRUE(WriteIndexedPng(indexed, 8, 8, indices, {0x000000, 0x00FF00}));
    Texture palette;
    ASSERT_TRUE(palette.Load(indexed, kTextureRgba, false, false));
    EXPECT_EQ(kTextureAlpha, palette.GetKind());
    TextureLock lock(&palette, true, false);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
    EXPECT_EQ(32, bits);
    EXPECT_EQ(0xFF00FF00u, lock.GetPixel(5, 5)) << Hex(lock.GetPixel(5, 5));
}

TEST_F(D3d9Textures, FilterAndWrapReachTheSampler) {
    Texture t;
    ASSERT_TRUE(t.Create(4, 4, kTextureRgba, 1, false));
    // The last row is a filter value outside the named ones, which falls back to anisotropic.
    const struct {
        TextureFilter filter;
        D3DTEXTUREFILTERTYPE api;
    } filters[] = {{kFilterNone, D3DTEXF_NONE},
                   {kFilterPoint, D3DTEXF_POINT},
                   {kFilterLinear, D3DTEXF_LINEAR},
                   {kFilterAnisotropic, D3DTEXF_ANISOTROPIC},
                   {TextureFilter(7), D3DTEXF_ANISOTROPIC}};
    for (const auto& f : filters) {
        t.SetFilter(f.filter);
        // The sampler is read after Bind, since binding is what puts a texture's settings on the
        // stage.
        t.Bind(1);
        EXPECT_EQ(DWORD(f.api), SamplerState(1, D3DSAMP_MINFILTER)) << f.filter;
        EXPECT_EQ(DWORD(f.api), SamplerState(1, D3DSAMP_MAGFILTER)) << f.filter;
    }
    // Copying a handle shares the record, so SetWrap through the copy changes what t applies at
    // its next Bind. The first two flags are for U and V, here clamp and wrap.
    Texture shared = t;
    shared.SetWrap(false, true, false);
    t.Bind(1);
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), SamplerState(1, D3DSAMP_ADDRESSU)) << "settings live in the shared record";
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), SamplerState(1, D3DSAMP_ADDRESSV));
    Texture empty;
    empty.Bind(1);
    // Starts as a non-null marker, so that a null has to come from GetTexture. With null returned
    // there is no reference to release.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    GfxGetDevice()->GetTexture(1, &bound);
    EXPECT_EQ(nullptr, bound) << "an empty handle unbinds the stage";
}

TEST_F(D3d9Textures, TextureSetsBecomeVolumes) {
    InitGdiplus();
    ScratchDir dir;
    ASSERT_TRUE(WritePng(dir.File("a.png"), 4, 4, 4, Solid(16, 0xFF112233u)));
    ASSERT_TRUE(WritePng(dir.File("b.png"), 4, 4, 4, Solid(16, 0xFF445566u)));
    // The order of the lines gives the order of the slices: a.png is slice 0 and b.png is slice 1.
    ASSERT_TRUE(WriteWholeFile(dir.File("set.t3d"), "a.png\nb.png\n"));
    Texture set;
    ASSERT_TRUE(set.Load(dir.File("set.t3d"), kTextureRgba, true, false));
    EXPECT_EQ(dir.File("set.t3d"), set.GetName());
    // Two images give a depth of 2. The name stays that of the set file, not of either image.
    EXPECT_EQ(2, set.GetDepth());
    EXPECT_EQ(D3DRTYPE_VOLUMETEXTURE, D3d9GetTextureObject(set)->GetType());
    TextureLock lock(&set, true, false);
    void* pixels = nullptr;
    int pitch = 0, slice = 0, bits = 0, w = 0, h = 0, d = 0;
    ASSERT_TRUE(lock.GetLayout(&pixels, &pitch, &slice, &bits, &w, &h, &d));
    // One slice step in bytes from the start reaches the first texel of slice 1, so the colour
    // must be that of b.png.
    const uint32_t second = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + slice);
    EXPECT_EQ(0xFF445566u, second) << Hex(second);
}

// The projection reaches the device as given, and Direct3D 9 puts pixel
// centres on whole coordinates: a linear-filtered checker drawn at its own
// size over whole pixels samples each pixel halfway between four texels,
// so every pixel is the checker's mean grey (a half-pixel shift of the
// projection would show sharp black and white texels instead).
TEST_F(D3d9Textures, PixelCentresSampleBetweenTexels) {
    Texture checker;
    ASSERT_TRUE(MakeLinearChecker(&checker));
    DrawTextured(checker, 16, 16, 8);
    // The frame is captured once and indexed, instead of reading back each of the pixels on its
    // own.
    const std::vector<uint32_t> frame = CaptureBackBuffer();
    ASSERT_FALSE(frame.empty());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The frame is stored row by row, kTestScreen texels to a row, and the quad starts at
            // (16, 16).
            const uint32_t texel = frame[size_t(16 + y) * kTestScreen + 16 + x];
            // The tolerance of 12 leaves room for filter rounding, yet is far from the 0 or 255
            // that a sharp texel would give.
            EXPECT_TRUE(Near(texel, 0x808080, 12)) << x << "," << y << " " << Hex(texel);
        }
    // The quad covers exactly its 8 x 8 pixels.
    EXPECT_TRUE(Near(frame[size_t(16) * kTestScreen + 15], 0x000000, 0));
    // The quad covers 16 to 23 on both axes, so 15 and 24 are the first pixels outside it. They
    // must be exactly black, with no tolerance.
    EXPECT_TRUE(Near(frame[size_t(16) * kTestScreen + 24], 0x000000, 0));
    EXPECT_TRUE(Near(frame[size_t(15) * kTestScreen + 16], 0x000000, 0));
    EXPECT_TRUE(Near(frame[size_t(24) * kTestScreen + 16], 0x000000, 0));
}
