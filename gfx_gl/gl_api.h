/*
 * Declares what the OpenGL back end needs beyond the functions it can link directly. Each list
 * macro pairs a function name with its pointer type and takes another macro, X, to apply to every
 * pair; GlEntryPoints expands the lists into its members, all null at first. LoadGlExtensions
 * fills the three shared globals, so it needs a current context and must run before a pointer in
 * g_GlEntry is called or a flag in g_GlCaps is relied on. On Windows, windows.h has to precede
 * gl.h, which uses its APIENTRY and WINGDIAPI macros.
 */
#pragma once
// The OpenGL headers, the capability flags and the table of entry points
// fetched by name after the context exists (OpenGL 1.1 is linked directly).
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

// name, type: every entry point fetched at run time, in lookup order.
#define KORRIN_GL_BUFFER_ENTRY_POINTS(X)                               \
    X(glBindBufferARB, PFNGLBINDBUFFERARBPROC)                         \
    X(glDeleteBuffersARB, PFNGLDELETEBUFFERSARBPROC)                   \
    X(glGenBuffersARB, PFNGLGENBUFFERSARBPROC)                         \
    X(glIsBufferARB, PFNGLISBUFFERARBPROC)                             \
    X(glBufferDataARB, PFNGLBUFFERDATAARBPROC)                         \
    X(glBufferSubDataARB, PFNGLBUFFERSUBDATAARBPROC)                   \
    X(glGetBufferSubDataARB, PFNGLGETBUFFERSUBDATAARBPROC)             \
    X(glMapBufferARB, PFNGLMAPBUFFERARBPROC)                           \
    X(glUnmapBufferARB, PFNGLUNMAPBUFFERARBPROC)                       \
    X(glGetBufferParameterivARB, PFNGLGETBUFFERPARAMETERIVARBPROC)     \
    X(glGetBufferPointervARB, PFNGLGETBUFFERPOINTERVARBPROC)

// The two active-unit calls set separate state: glActiveTextureARB picks the unit for texture
// binding and environment, glClientActiveTextureARB the one for texture coordinate arrays.
// Changing one leaves the other where it was.
#define KORRIN_GL_MULTITEXTURE_ENTRY_POINTS(X)                         \
    X(glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC)                   \
    X(glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC)       \
    X(glMultiTexCoord1fARB, PFNGLMULTITEXCOORD1FARBPROC)               \
    X(glMultiTexCoord2fvARB, PFNGLMULTITEXCOORD2FVARBPROC)             \
    X(glMultiTexCoord2fARB, PFNGLMULTITEXCOORD2FARBPROC)               \
    X(glMultiTexCoord3fvARB, PFNGLMULTITEXCOORD3FVARBPROC)             \
    X(glMultiTexCoord3fARB, PFNGLMULTITEXCOORD3FARBPROC)               \
    X(glMultiTexCoord4fvARB, PFNGLMULTITEXCOORD4FVARBPROC)             \
    X(glMultiTexCoord4fARB, PFNGLMULTITEXCOORD4FARBPROC)

// Shaders and programs share one handle type in this extension, so a single delete, parameter
// query and info log call serves both. The glUniform calls write to the program in use, so
// glUseProgramObjectARB has to come first.
#define KORRIN_GL_SHADER_ENTRY_POINTS(X)                               \
    X(glCreateProgramObjectARB, PFNGLCREATEPROGRAMOBJECTARBPROC)       \
    X(glCreateShaderObjectARB, PFNGLCREATESHADEROBJECTARBPROC)         \
    X(glDeleteObjectARB, PFNGLDELETEOBJECTARBPROC)                     \
    X(glShaderSourceARB, PFNGLSHADERSOURCEARBPROC)                     \
    X(glCompileShaderARB, PFNGLCOMPILESHADERARBPROC)                   \
    X(glAttachObjectARB, PFNGLATTACHOBJECTARBPROC)                     \
    X(glLinkProgramARB, PFNGLLINKPROGRAMARBPROC)                       \
    X(glUseProgramObjectARB, PFNGLUSEPROGRAMOBJECTARBPROC)             \
    X(glGetObjectParameterfvARB, PFNGLGETOBJECTPARAMETERFVARBPROC)     \
    X(glGetObjectParameterivARB, PFNGLGETOBJECTPARAMETERIVARBPROC)     \
    X(glGetInfoLogARB, PFNGLGETINFOLOGARBPROC)                         \
    X(glGetUniformLocationARB, PFNGLGETUNIFORMLOCATIONARBPROC)         \
    X(glUniformMatrix4fvARB, PFNGLUNIFORMMATRIX4FVARBPROC)             \
    X(glUniformMatrix3fvARB, PFNGLUNIFORMMATRIX3FVARBPROC)             \
    X(glUniformMatrix2fvARB, PFNGLUNIFORMMATRIX2FVARBPROC)             \
    X(glUniform4fvARB, PFNGLUNIFORM4FVARBPROC)                         \
    X(glUniform3fvARB, PFNGLUNIFORM3FVARBPROC)                         \
    X(glUniform2fvARB, PFNGLUNIFORM2FVARBPROC)                         \
    X(glUniform1fvARB, PFNGLUNIFORM1FVARBPROC)                         \
    X(glUniform1iARB, PFNGLUNIFORM1IARBPROC)

// glGenerateMipmapEXT sits here because the framebuffer object extension defines it.
#define KORRIN_GL_FRAMEBUFFER_ENTRY_POINTS(X)                                          \
    X(glIsRenderbufferEXT, PFNGLISRENDERBUFFEREXTPROC)                                 \
    X(glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC)                             \
    X(glDeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC)                       \
    X(glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC)                             \
    X(glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC)                       \
    X(glGetRenderbufferParameterivEXT, PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC)         \
    X(glIsFramebufferEXT, PFNGLISFRAMEBUFFEREXTPROC)                                   \
    X(glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC)                               \
    X(glDeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC)                         \
    X(glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC)                               \
    X(glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)                 \
    X(glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)                     \
    X(glFramebufferTexture3DEXT, PFNGLFRAMEBUFFERTEXTURE3DEXTPROC)                     \
    X(glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)               \
    X(glGetFramebufferAttachmentParameterivEXT, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC) \
    X(glGenerateMipmapEXT, PFNGLGENERATEMIPMAPEXTPROC)

// The two stencil calls work differently: the ATI one names the face in its arguments, while
// glActiveStencilFaceEXT selects the face that later stencil calls change.
#define KORRIN_GL_OTHER_ENTRY_POINTS(X)                        \
    X(glTexImage3DEXT, PFNGLTEXIMAGE3DEXTPROC)                 \
    X(glStencilOpSeparateATI, PFNGLSTENCILOPSEPARATEATIPROC)   \
    X(glActiveStencilFaceEXT, PFNGLACTIVESTENCILFACEEXTPROC)

struct GlEntryPoints {
// The semicolon is part of the macro because the lists put nothing between entries: the pair for
// glIsBufferARB becomes the member PFNGLISBUFFERARBPROC glIsBufferARB = nullptr;
#define KORRIN_GL_DECLARE(name, type) type name = nullptr;
    // A function added to a list becomes a member by itself, but a new list needs a line of its
    // own here.
    KORRIN_GL_BUFFER_ENTRY_POINTS(KORRIN_GL_DECLARE)
    KORRIN_GL_MULTITEXTURE_ENTRY_POINTS(KORRIN_GL_DECLARE)
    KORRIN_GL_SHADER_ENTRY_POINTS(KORRIN_GL_DECLARE)
    KORRIN_GL_FRAMEBUFFER_ENTRY_POINTS(KORRIN_GL_DECLARE)
    KORRIN_GL_OTHER_ENTRY_POINTS(KORRIN_GL_DECLARE)
#undef KORRIN_GL_DECLARE
};

// Capability flags, filled by LoadGlExtensions.
struct GlCaps {
    bool vertexBuffers = false;
    bool multitexture = false;
    bool shaders = false;           // ARB shading language 100 + shader objects
    bool cubeMaps = false;
    bool swapControl = false;
    bool volumeTextures = false;
    bool separateStencil = false;   // ATI separate stencil
    bool twoSidedStencil = false;   // either extension
    // Tells which route twoSidedStencil stands for: with only the EXT extension present, this and
    // twoSidedStencil are true and separateStencil is false.
    bool stencilTwoSideExt = false; // EXT stencil two side itself
    // Without wrapping, an 8-bit stencil value of 255 stays 255 when incremented; with it the
    // value goes to 0.
    bool stencilWrap = false;
    bool borderClamp = false;
    bool generateMipmap = false;
    bool framebuffers = false;
};

// On Windows fetched addresses belong to the context that was current at the time, so another
// context may need them fetched again.
extern GlEntryPoints g_GlEntry;
extern GlCaps g_GlCaps;
// Separate strings allow whole-name matches: GL_EXT_texture is also the start of GL_EXT_texture3D,
// so a substring search could report it wrongly.
extern std::vector<std::string> g_GlExtensionList;

// Reads GL_EXTENSIONS into the extension list, sets the flags and fetches
// the entry points; true when vertex buffer objects are available.
bool LoadGlExtensions();
bool HasGlExtension(const char* name);
