// OpenGL: glReadPixels from the bound framebuffer (the back buffer, or the
// render texture's framebuffer object while one is being drawn into).
#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "visual/readback.h"

const char* ReadbackBackEndName() { return "gl"; }

bool ReadRenderTarget(int width, int height, Frame* out, std::string* why) {
    if (width <= 0 || height <= 0) {
        *why = "empty size";
        return false;
    }
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    glGetError();  // an old context without the query: treat as the window
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        *why = "glReadPixels failed with error " + std::to_string(error);
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgba.resize(bottomUp.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy(bottomUp.begin() + long(row * (height - 1 - y)), bottomUp.begin() + long(row * (height - y)),
                  out->rgba.begin() + long(row * y));
    return true;
}
