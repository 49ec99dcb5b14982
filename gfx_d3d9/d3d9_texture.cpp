// Textures on Direct3D 9: loaded from image files through D3DX or created
// empty, all in the managed pool, which keeps them (and their contents)
// across a device reset; nothing is released or re-made for a reset.
#include "gfx_d3d9/d3d9_internal.h"

#include <memory>

#include "core/sys/threads.h"
#include "gfx/device_callbacks.h"
#include "gfx_d3d9/portable/d3d9_logic.h"
#include "gfx/texels.h"
#include "platform/files.h"

namespace {

// A part holds one object at most, chosen by how the texture was made. The cube comes last, so a
// part with no object at all gives null.
IDirect3DBaseTexture9* ObjectOf(const TextureDevicePart* d) {
    if (!d) return nullptr;
    if (d->tex2D) return d->tex2D;
    if (d->volume) return d->volume;
    return d->cube;
}

void ReleaseObjects(TextureDevicePart* d) {
    D3d9Release(d->tex2D);
    D3d9Release(d->volume);
    D3d9Release(d->cube);
}

// What a lock holds (TextureLock::locked).
struct TextureLockState {
    // One of surface, volume and cube is set for a lock, and that one tells UnlockState what to
    // undo. Each carries a reference, so the object outlives a release of the texture until the
    // lock ends.
    IDirect3DSurface9* surface = nullptr;
    IDirect3DVolume9* volume = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;  // one reference of the lock's own
    // Used for cubes; a null pBits marks a face that isn't locked.
    D3DLOCKED_RECT faces[6] = {};
    int bitsPerPixel = 0;
};

// Each unlock comes before its release, as the lock may hold the last reference. Cube faces with a
// null pBits are skipped, which lets the constructor call this after locking only some of them.
void UnlockState(TextureLockState* s) {
    if (s->surface) {
        s->surface->UnlockRect();
        D3d9Release(s->surface);
    }
    if (s->volume) {
        s->volume->UnlockBox();
        D3d9Release(s->volume);
    }
    if (s->cube) {
        for (int face = 0; face < 6; ++face)
            if (s->faces[face].pBits) s->cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        D3d9Release(s->cube);
    }
}

}  // namespace

// Only the Direct3D objects go. The records and their device parts remain, so names, sizes and
// kinds are kept.
void D3d9ReleaseAllTextureObjects() {
    g_TextureRegistry.ForEach([](TextureRecord& r) {
        if (r.device) ReleaseObjects(r.device);
    });
}

// Null both for a texture without a record and for one whose record has no object.
IDirect3DBaseTexture9* D3d9GetTextureObject(const Texture& texture) {
    return texture.shared ? ObjectOf(texture.shared->device) : nullptr;
}

// ---------------------------------------------------------------------------
// Texture

bool TextureDeviceCanCreate(TextureKind, int, int, int depth) { return depth == 1 || g_GfxVolumeTextures; }

// Kind decides first, and a cube takes its edge from width alone. Otherwise a depth of 1 gives a
// 2D texture and any other depth a volume. The part is built locally and reaches the record only
// on success, so a failure leaves r.device as it was.
bool TextureDeviceCreate(TextureRecord& r) {
    const D3DFORMAT format = D3DFORMAT(D3d9CreateFormat(r.kind));
    // Format 0 means the kind can't be created empty, as with kTextureAsFile.
    if (format == 0 || !g_D3DDevice) return false;
    TextureDevicePart part;
    HRESULT hr;
    if (r.kind == kTextureCubeRgba) {
        // The level count of 0 asks for the full mip chain, while the 2D and volume calls ask for
        // a single level.
        hr = g_D3DDevice->CreateCubeTexture(UINT(r.width), 0, 0, format, D3DPOOL_MANAGED, &part.cube, nullptr);
    } else if (r.depth == 1) {
        hr = g_D3DDevice->CreateTexture(UINT(r.width), UINT(r.height), 1, 0, format, D3DPOOL_MANAGED, &part.tex2D,
                                        nullptr);
    } else {
        hr = g_D3DDevice->CreateVolumeTexture(UINT(r.width), UINT(r.height), UINT(r.depth), 1, 0, format,
                                              D3DPOOL_MANAGED, &part.volume, nullptr);
    }
    if (FAILED(hr)) return false;
    r.device = new TextureDevicePart(part);
    r.device->format = format;
    D3d9NoteTextureMemory();
    return true;
}

void TextureDeviceFree(TextureRecord& r) {
    if (!r.device) return;
    ReleaseObjects(r.device);
    delete r.device;
    // Nulled so that a second call returns at once and ObjectOf sees no object.
    r.device = nullptr;
}

// Sampling goes to the device with each Bind.
void TextureDeviceApplySampling(TextureRecord&) {}

// Image files load through D3DX, into the format the kind asks for.
bool TextureDeviceLoadImageFile(Texture& texture, const std::string& name, bool blackTransparent, TextureKind kind,
                                bool mipmaps, bool smooth) {
    if (!g_D3DDevice) return false;
    const std::string file = HostPath(name);
    D3DXIMAGE_INFO info = {};
    // The header is read first, so that unsuitable files are turned away before a texture is made.
    if (FAILED(D3DXGetImageInfoFromFileA(file.c_str(), &info))) return false;
    if (SameTextureName(TextureFileExtension(name), "dds")) return false;
    // Both sides must be powers of two: 256 x 64 passes, 300 x 256 is refused.
    if (!TexelSizeIsPowerOfTwo(int(info.Width)) || !TexelSizeIsPowerOfTwo(int(info.Height))) return false;
    // Cube and volume images are refused, as a 2D texture is created below.
    if (info.ResourceType != D3DRTYPE_SURFACE && info.ResourceType != D3DRTYPE_TEXTURE) return false;

    // The device is asked through the lambda only when 16-bit colour leaves a choice between two
    // formats.
    const D3DFORMAT format = D3DFORMAT(D3d9LoadFormat(kind, g_GfxSetup.colour32, uint32_t(info.Format), [](uint32_t f) {
        return D3d9TextureFormatSupported(D3DFORMAT(f));
    }));
    const UINT levels = UINT(D3d9MipLevels(int(info.Width), int(info.Height), mipmaps));
    const DWORD filter = smooth ? (D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER) : D3DX_FILTER_NONE;
    const DWORD mipFilter = smooth ? D3DX_FILTER_BOX : D3DX_FILTER_POINT;
    // Opaque black in ARGB order; D3DX replaces matching pixels with transparent black. A key of 0
    // turns this off.
    const D3DCOLOR colourKey = blackTransparent ? 0xFF000000u : 0;
    IDirect3DTexture9* object = nullptr;
    if (FAILED(D3DXCreateTextureFromFileExA(g_D3DDevice, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, format,
                                            D3DPOOL_MANAGED, filter, mipFilter, colourKey, nullptr, nullptr, &object)))
        return false;

    // The record is made only after the load has succeeded, so every failure above leaves the
    // texture as it was.
    TextureRecord* r = texture.NewRecord();
    r->name = name;
    r->imageWidth = int(info.Width);
    r->imageHeight = int(info.Height);
    r->depth = 1;
    // Kind and format describe what the file held, which may differ from the format requested
    // above. TextureLock therefore asks the level itself for its format.
    r->kind = D3d9KindOfFileFormat(uint32_t(info.Format));
    r->mipmaps = mipmaps;
    r->device = new TextureDevicePart;
    r->device->tex2D = object;
    r->device->format = info.Format;
    D3DSURFACE_DESC level = {};
    // width and height describe the created level, while imageWidth and imageHeight keep the
    // file's size.
    if (SUCCEEDED(object->GetLevelDesc(0, &level))) {
        r->width = int(level.Width);
        r->height = int(level.Height);
    } else {
        r->width = r->imageWidth;
        r->height = r->imageHeight;
    }
    D3d9NoteTextureMemory();
    return true;
}

// The lock must be held, since its state is read without a null check, and face must be 0 to 5. A
// 2D or volume lock gives false and leaves both outputs untouched.
bool TextureDeviceLockedFace(const TextureLock& lock, int face, void** pixels, int* pitch) {
    const TextureLockState* s = static_cast<const TextureLockState*>(lock.locked);
    if (!s->cube) return false;
    *pixels = s->faces[face].pBits;
    *pitch = s->faces[face].Pitch;
    return *pixels != nullptr;
}

void Texture::Bind(int stage) const {
    if (!g_D3DDevice || stage < 0) return;
    IDirect3DBaseTexture9* object = shared ? ObjectOf(shared->device) : nullptr;
    // A texture with no object clears the stage, so the one bound before it isn't sampled by
    // mistake.
    g_D3DDevice->SetTexture(DWORD(stage), object);
    if (!object) return;
    const TextureRecord& r = *shared;
    // Direct3D 9 keeps sampler states per stage and not per texture. They are sent with each Bind,
    // or the stage would sample with the settings of whatever was bound there before.
    const DWORD filter = D3d9FilterValue(r.filter);
    g_D3DDevice->SetSamplerState(DWORD(stage), D3DSAMP_MINFILTER, filter);
    g_D3DDevice->SetSamplerState(DWORD(stage), D3DSAMP_MAGFILTER, filter);
    g_D3DDevice->SetSamplerState(DWORD(stage), D3DSAMP_ADDRESSU, D3d9AddressValue(r.wrapU));
    g_D3DDevice->SetSamplerState(DWORD(stage), D3DSAMP_ADDRESSV, D3d9AddressValue(r.wrapV));
    if (r.device->volume) g_D3DDevice->SetSamplerState(DWORD(stage), D3DSAMP_ADDRESSW, D3d9AddressValue(r.wrapW));
}

void GfxUnbindTexture(int stage) {
    if (g_D3DDevice && stage >= 0) g_D3DDevice->SetTexture(DWORD(stage), nullptr);
}

bool Texture::Restore() {
    // The second test also ensures that shared, read on the next line, isn't null.
    if (IsDeviceLost() || !HasNoDeviceObjects()) return false;
    return Create(shared->imageWidth, shared->imageHeight, shared->kind, 1, true);
}

// False for a texture without a record as well, as there is no size or kind to re-create it from.
bool Texture::HasNoDeviceObjects() const { return shared && ObjectOf(shared->device) == nullptr; }

// ---------------------------------------------------------------------------
// TextureLock: level 0 of the surface, of the volume, or of all six faces.
// The layout comes from the level itself, so a file loaded into another
// format than its own still gives the right texel size.

TextureLock::TextureLock(Texture* target, bool read, bool write) : texture(target) {
    if (!texture || !texture->shared || !texture->shared->device) return;
    const TextureDevicePart& d = *texture->shared->device;
    const DWORD flags = D3d9TextureLockFlags(read, write);
    // Owned here until the lock succeeds; then TextureLock::locked holds it.
    auto s = std::make_unique<TextureLockState>();
    // Stays false until the lock has fully succeeded; the block after the three cases resets the
    // outputs otherwise.
    bool ok = false;
    if (d.tex2D) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT rect = {};
        if (SUCCEEDED(d.tex2D->GetLevelDesc(0, &desc)) && SUCCEEDED(d.tex2D->GetSurfaceLevel(0, &s->surface))) {
            if (SUCCEEDED(s->surface->LockRect(&rect, nullptr, flags))) {
                pixels = rect.pBits;
                rowPitch = rect.Pitch;
                s->bitsPerPixel = D3d9BitsPerPixel(uint32_t(desc.Format));
                ok = true;
            } else {
                // Released here without an unlock, because LockRect failed. A null surface then
                // tells UnlockState there is nothing to undo.
                D3d9Release(s->surface);
            }
        }
    } else if (d.volume) {
        D3DVOLUME_DESC desc = {};
        D3DLOCKED_BOX box = {};
        if (SUCCEEDED(d.volume->GetLevelDesc(0, &desc)) && SUCCEEDED(d.volume->GetVolumeLevel(0, &s->volume))) {
            if (SUCCEEDED(s->volume->LockBox(&box, nullptr, flags))) {
                pixels = box.pBits;
                rowPitch = box.RowPitch;
                slicePitch = box.SlicePitch;
                s->bitsPerPixel = D3d9BitsPerPixel(uint32_t(desc.Format));
                ok = true;
            } else {
                D3d9Release(s->volume);
            }
        }
    } else if (d.cube) {
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(d.cube->GetLevelDesc(0, &desc))) {
            s->cube = d.cube;
            // UnlockState releases this reference; without it, ending the lock would drop the one
            // the texture owns.
            s->cube->AddRef();
            s->bitsPerPixel = D3d9BitsPerPixel(uint32_t(desc.Format));
            ok = true;
            for (int face = 0; face < 6 && ok; ++face) {
                // The six pointers stay in s->faces, where TextureDeviceLockedFace finds them;
                // pixels isn't set for a cube.
                if (FAILED(d.cube->LockRect(D3DCUBEMAP_FACES(face), 0, &s->faces[face], nullptr, flags))) {
                    // Marks the face as not locked. If face 3 fails, UnlockState unlocks just
                    // faces 0 to 2.
                    s->faces[face].pBits = nullptr;
                    ok = false;
                }
            }
            // A failed face leaves nothing locked.
            if (!ok) UnlockState(s.get());
        }
    }
    if (!ok) {
        pixels = nullptr;
        rowPitch = slicePitch = 0;
        return;
    }
    bitsPerPixel = s->bitsPerPixel;
    written = write;
    // The lock now owns the state as a raw pointer, and Unlock takes it back into a unique_ptr.
    locked = s.release();
}

// The Direct3D references are given back first, then the state is freed when s goes out of scope.
// Clearing locked makes a second call do nothing.
void TextureLock::Unlock() {
    if (!locked) return;
    std::unique_ptr<TextureLockState> s(static_cast<TextureLockState*>(locked));
    UnlockState(s.get());
    locked = nullptr;
    pixels = nullptr;
    written = false;
    for (bool& dirty : faceDirty) dirty = false;
}
