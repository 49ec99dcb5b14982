// The OpenGL device: display mode, pixel format and context, extensions,
// the frame operations and shutdown.
#include <cstring>

#include "core/settings/settings.h"
#include "core/sys/threads.h"
#include "gfx/device_backend.h"
#include "gfx/device_callbacks.h"
#include "gfx_gl/gl_deferred.h"
#include "gfx_gl/gl_internal.h"
#include "gfx_gl/gl_logic.h"
#include "platform/gl_context.h"
#include "platform/window.h"

// These four globals are the back end's shared state. g_GlDevice.context doubles as the
// "initialised" flag, while g_GlEntry, g_GlCaps and the extension list are refilled by
// LoadGlExtensions for each new context.
GlDevice g_GlDevice;
GlEntryPoints g_GlEntry;
GlCaps g_GlCaps;
std::vector<std::string> g_GlExtensionList;

namespace {

// T is deduced from the slot, so the cast always matches the field's own function type. The slot
// takes whatever the lookup returns, which is why LoadGlExtensions tests the pointers afterwards.
template <typename T>
void Fetch(T* slot, const char* name) {
    *slot = reinterpret_cast<T>(PlatformGlGetProcAddress(name));
}

}  // namespace

// Answers from the list stored by LoadGlExtensions, so the result means something only after that
// has run.
bool HasGlExtension(const char* name) { return GlExtensionListHas(g_GlExtensionList, name); }

// Needs a current context. Returns whether buffer objects are usable, the one capability GfxInit
// insists on; the others only set flags in g_GlCaps.
bool LoadGlExtensions() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    g_GlExtensionList = SplitGlExtensions(text);
    // Both tables start from scratch so that no pointer or flag of an earlier context survives.
    // This also clears swapControl, so GfxInit has to set that after this call.
    g_GlEntry = GlEntryPoints();
    g_GlCaps = GlCaps();

// One name serves as both the field and the looked-up string, so a field must be spelled exactly
// like its OpenGL function.
#define KORRIN_GL_FETCH(name, type) Fetch(&g_GlEntry.name, #name);
    g_GlCaps.vertexBuffers = HasGlExtension("GL_ARB_vertex_buffer_object");
    if (g_GlCaps.vertexBuffers) {
        KORRIN_GL_BUFFER_ENTRY_POINTS(KORRIN_GL_FETCH)
    }
    g_GlCaps.multitexture = HasGlExtension("GL_ARB_multitexture");
    if (g_GlCaps.multitexture) {
        KORRIN_GL_MULTITEXTURE_ENTRY_POINTS(KORRIN_GL_FETCH)
    }
    g_GlCaps.shaders = HasGlExtension("GL_ARB_shading_language_100") && HasGlExtension("GL_ARB_shader_objects");
    if (g_GlCaps.shaders) {
        KORRIN_GL_SHADER_ENTRY_POINTS(KORRIN_GL_FETCH)
    }
    g_GlCaps.cubeMaps = HasGlExtension("GL_ARB_texture_cube_map");
    // Swap control is asked of the platform layer, which knows where its
    // window-system extensions are listed.
    g_GlCaps.volumeTextures = HasGlExtension("GL_EXT_texture3D");
    if (g_GlCaps.volumeTextures) Fetch(&g_GlEntry.glTexImage3DEXT, "glTexImage3DEXT");
    if (HasGlExtension("GL_ATI_separate_stencil")) {
        Fetch(&g_GlEntry.glStencilOpSeparateATI, "glStencilOpSeparateATI");
        // Here the flag comes straight from the pointer, so these stencil extensions need no
        // further test below.
        g_GlCaps.separateStencil = g_GlEntry.glStencilOpSeparateATI != nullptr;
        g_GlCaps.twoSidedStencil = g_GlCaps.separateStencil;
    }
    if (HasGlExtension("GL_EXT_stencil_two_side")) {
        Fetch(&g_GlEntry.glActiveStencilFaceEXT, "glActiveStencilFaceEXT");
        g_GlCaps.stencilTwoSideExt = g_GlEntry.glActiveStencilFaceEXT != nullptr;
        // Either extension is enough for two-sided stencil, so a yes from the ATI one is kept.
        g_GlCaps.twoSidedStencil = g_GlCaps.twoSidedStencil || g_GlCaps.stencilTwoSideExt;
    }
    g_GlCaps.stencilWrap = HasGlExtension("GL_EXT_stencil_wrap");
    g_GlCaps.borderClamp = HasGlExtension("GL_ARB_texture_border_clamp");
    g_GlCaps.generateMipmap = HasGlExtension("GL_SGIS_generate_mipmap");
    g_GlCaps.framebuffers = HasGlExtension("GL_EXT_framebuffer_object");
    if (g_GlCaps.framebuffers) {
        KORRIN_GL_FRAMEBUFFER_ENTRY_POINTS(KORRIN_GL_FETCH)
    }
#undef KORRIN_GL_FETCH

    // An extension whose entry points are missing counts as absent.
    if (g_GlCaps.vertexBuffers && (!g_GlEntry.glBindBufferARB || !g_GlEntry.glGenBuffersARB ||
                                   !g_GlEntry.glBufferDataARB || !g_GlEntry.glMapBufferARB ||
                                   !g_GlEntry.glUnmapBufferARB || !g_GlEntry.glDeleteBuffersARB))
        g_GlCaps.vertexBuffers = false;
    if (g_GlCaps.multitexture && (!g_GlEntry.glActiveTextureARB || !g_GlEntry.glClientActiveTextureARB))
        g_GlCaps.multitexture = false;
    if (g_GlCaps.shaders && (!g_GlEntry.glCreateProgramObjectARB || !g_GlEntry.glCreateShaderObjectARB ||
                             !g_GlEntry.glUseProgramObjectARB || !g_GlEntry.glGetUniformLocationARB))
        g_GlCaps.shaders = false;
    if (g_GlCaps.volumeTextures && !g_GlEntry.glTexImage3DEXT) g_GlCaps.volumeTextures = false;
    if (g_GlCaps.framebuffers && (!g_GlEntry.glGenFramebuffersEXT || !g_GlEntry.glBindFramebufferEXT ||
                                  !g_GlEntry.glFramebufferTexture2DEXT || !g_GlEntry.glCheckFramebufferStatusEXT))
        g_GlCaps.framebuffers = false;
    return g_GlCaps.vertexBuffers;
}

bool GfxPackedColorIsArgb() { return false; }

bool GfxCheckRequirements(int* vertexProcessing, std::string* warnings) {
    if (warnings) warnings->clear();
    if (vertexProcessing) *vertexProcessing = 1;
    return false;
}

bool IsDirect3DMissing() { return false; }

bool IsResolutionSelectable(int index) { return ResolutionSelectableUnlessFailed(index); }

// Colour depth and full-screen choice come from g_GlDevice.setup, so GfxInit must fill that first.
// The size is stored only on success; a refused mode leaves the previous one in place.
bool GfxSetDisplayMode(int width, int height) {
    const Setup& s = g_GlDevice.setup;
    const int bits = s.colour32 ? 32 : 16;
    if (!PlatformGlSetDisplayMode(g_GlDevice.window, width, height, bits, s.fullScreen)) return false;
    g_GlDevice.setup.width = width;
    g_GlDevice.setup.height = height;
    return true;
}

bool GfxInit(PlatformWindow* window, const Setup* setup) {
    ArmExitShutdown();
    // A live context makes a second call fail without touching the running device; GfxShutdown
    // must come first.
    if (!setup || !window || g_GlDevice.context) return false;
    // The failure paths below call GfxShutdown, which takes this lock again, so the lock has to be
    // re-entrant on one thread.
    ScopedLock hold(g_RenderLock);
    g_GlDevice.setup = *setup;
    g_GlDevice.window = window;
    g_GlDevice.desktopBits = PlatformGlDesktopBitsPerPixel();

    // A display that refuses every mode still gets a window over its
    // desktop; the game is then as playable as at 1024 x 768 full screen.
    const auto coverDesktop = [window](int width, int height) {
        if (!PlatformGlCoverDesktop(window, width, height)) return false;
        g_GlDevice.setup.width = width;
        g_GlDevice.setup.height = height;
        return true;
    };
    switch (GlSetStartMode(setup->width, setup->height, GfxSetDisplayMode, coverDesktop)) {
    case GlStartMode::Asked:
        break;
    case GlStartMode::Fallback:
    case GlStartMode::Covered:
        // Both outcomes run at something other than the requested mode. The size really in use is
        // in g_GlDevice.setup, not in the caller's setup.
        NoteResolutionFallback();
        break;
    case GlStartMode::Failed:
        // No context exists yet, so this skips the OpenGL teardown but still fires the shutdown
        // callbacks, restores the display mode and clears the window.
        GfxShutdown();
        return false;
    }

    PlatformGlPixelFormat wanted;
    // Full screen asks for 32 or 16 bits by the setting; a window follows the desktop, so a 24-bit
    // desktop asks for 24 whatever colour32 says.
    wanted.colourBits = setup->fullScreen ? (setup->colour32 ? 32 : 16) : g_GlDevice.desktopBits;
    wanted.depthBits = 32;
    wanted.stencilBits = setup->stencilWanted ? 8 : 0;
    PlatformGlPixelFormat chosen;
    g_GlDevice.context = PlatformGlCreateContext(window, wanted, &chosen);
    if (!g_GlDevice.context) {
        GfxShutdown();
        return false;
    }
    // Only the device's copy changes, so GfxHasStencil reports what the context got rather than
    // what was wanted.
    if (setup->stencilWanted && chosen.stencilBits == 0) g_GlDevice.setup.stencilWanted = false;
    // Until this runs GlOnContextThread is false, and buffer binds and draws do nothing.
    GlSetContextThread(true);

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (GlDriverNeedsWarning(vendor, version)) {
        PlatformMessageBox(window,
                           "It looks like you may have an older driver installed.\n\nYou should update it.\n\n"
                           "If you don't things may potentially not run right.\n",
                           "user needs to stop slacking...");
    }

    if (!LoadGlExtensions()) {
        GfxShutdown();
        return false;
    }
    g_GlCaps.swapControl = PlatformGlSetSwapInterval(setup->fullScreen ? 1 : 0);

    glEnable(GL_BLEND);
    GfxApplyDeviceDefaults();

    // With this extension glStencilMask changes only the active face, so each face gets its full
    // write mask in turn. Front goes last and stays active for later stencil calls.
    if (GfxHasStencil() && GfxHasTwoSidedStencil() && g_GlEntry.glActiveStencilFaceEXT) {
        g_GlEntry.glActiveStencilFaceEXT(GL_BACK);
        glStencilMask(~0u);
        g_GlEntry.glActiveStencilFaceEXT(GL_FRONT);
        glStencilMask(~0u);
    }
    return true;
}

void GfxApplyDeviceDefaults() {
    if (!g_GlDevice.context) return;
    SetDefaultRenderState();
}

// The arguments are ignored. Deferred work runs before any drawing, so buffers filled on worker
// threads are uploaded by then.
bool GfxBeginFrame(float, bool, bool) {
    if (!g_GlDevice.context) return false;
    GlRunDeferredWork();
    return true;
}

void GfxEndScene() {
    if (g_GlDevice.context) glFlush();
}

void GfxPresent() { PlatformGlSwapBuffers(g_GlDevice.context); }

void GfxShutdown() {
    FireShutdownCallbacks();
    ScopedLock hold(g_RenderLock);
    if (g_GlDevice.context) {
        // Runs while the context is still current; names left in the queue would be dropped by
        // GlSetContextThread(false) without being deleted.
        GlRunDeferredWork();
        GfxUnbindShaderProgram();
        GlForgetRenderTextureObjects();
        GlForgetBufferObjects();
        GlForgetTextureObjects();
        // Comes after the deletions, which need OpenGL, and before the context is destroyed, so
        // later releases on any thread make no OpenGL calls.
        GlSetContextThread(false);
        PlatformGlDestroyContext(g_GlDevice.context);
        // Lets a repeated shutdown skip this block and a later GfxInit succeed.
        g_GlDevice.context = nullptr;
    }
    PlatformGlRestoreDisplayMode();
    g_GlDevice.window = nullptr;
}

bool GfxHasFatalError() { return false; }
bool GfxIsDeviceReady() { return g_GlDevice.context != nullptr; }
bool GfxHasStencil() { return g_GlDevice.setup.stencilWanted; }
// Needs stencil wrap as well as a two-sided extension; whether the context has stencil bits is a
// separate question for GfxHasStencil.
bool GfxHasTwoSidedStencil() { return g_GlCaps.twoSidedStencil && g_GlCaps.stencilWrap; }
bool GfxIs32BitColour() { return g_GlDevice.setup.colour32; }
// Hands out the live copy, so writing stencilWanted or colour32 through it changes what the
// queries above return.
Setup* GfxGetSetup() { return &g_GlDevice.setup; }
