// Context-free decisions of the OpenGL back end.
#include "gfx_gl/gl_logic.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/math/matrix.h"
#include "gfx/render_texture_backend.h"

namespace {

// The display mode start-up falls back to: resolution index 0.
constexpr int kFallbackWidth = 1024;
constexpr int kFallbackHeight = 768;

// Each table is indexed by the engine's enumeration value, and CompareFuncFromGl and
// StencilOpFromGl search the same tables backwards. Moving an entry therefore changes both
// directions at once, and a repeated entry would read back as the lower index.
const GLenum kCompare[8] = {GL_NEVER, GL_ALWAYS, GL_EQUAL, GL_NOTEQUAL, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL};
const GLenum kStencil[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP_EXT, GL_DECR, GL_DECR_WRAP_EXT, GL_INVERT};
const GLenum kBlend[10] = {GL_ZERO,      GL_ONE,     GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                           GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                           GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};

// Tests the half-open range from..to. An empty range is no number, so "()" is left alone by
// RenumberLine.
bool IsDigits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

std::string Shifted(const std::string& number, int by) {
    return std::to_string(std::atoi(number.c_str()) - by);
}

// Tries the known message forms in turn and returns the line unchanged when none fits. With by =
// 11, "(15) : error" becomes "(4) : error".
std::string RenumberLine(const std::string& line, int by) {
    // "(N)..." at the start of the line.
    if (!line.empty() && line[0] == '(') {
        const size_t close = line.find(')');
        // The tail copied from close still holds the ')', so only the digits are replaced.
        // Brackets around anything but digits fall through to the word search.
        if (close != std::string::npos && IsDigits(line, 1, close))
            return "(" + Shifted(line.substr(1, close - 1), by) + line.substr(close);
    }
    // "word 0:N:..." as the second word, or the first word "0:N(...)" / "0:N:".
    size_t start = 0;
    // Looks at two words at most, so a "0:N:" further on in the message text is not touched. With
    // by = 11, "ERROR: 0:15:3: x" fails on word 0, matches on word 1 and becomes "ERROR: 0:4:3:
    // x".
    for (int word = 0; word < 2; ++word) {
        while (start < line.size() && line[start] == ' ') ++start;
        // start never passes line.size(), which compare accepts as an empty remainder; a larger
        // position would throw.
        if (line.compare(start, 2, "0:") == 0) {
            size_t end = start + 2;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
            const bool second = word == 1 && end < line.size() && line[end] == ':';
            const bool first = word == 0 && end < line.size() && (line[end] == ':' || line[end] == '(');
            // end > start + 2 demands at least one digit, so "0::" is not taken for a line number.
            // The bracket form "0:N(" counts only as the first word.
            if ((first || second) && end > start + 2)
                return line.substr(0, start + 2) + Shifted(line.substr(start + 2, end - start - 2), by) + line.substr(end);
        }
        const size_t blank = line.find(' ', start);
        if (blank == std::string::npos) break;
        // start is left on the blank itself; the next pass skips the whole run of blanks.
        start = blank;
    }
    return line;
}

}  // namespace

GLenum GlCapability(RenderCap cap) {
    switch (cap) {
    case kRenderCapDepthTest: return GL_DEPTH_TEST;
    case kRenderCapBlend: return GL_BLEND;
    case kRenderCapAlphaTest: return GL_ALPHA_TEST;
    case kRenderCapStencil: return GL_STENCIL_TEST;
    case kRenderCapLighting: return GL_LIGHTING;
    case kRenderCapTwoSidedStencil: return GL_STENCIL_TEST_TWO_SIDE_EXT;
    default: return 0;
    }
}

GLenum GlCompareFunc(CompareFunc func) {
    // Both ends are checked because the value indexes the table directly. An unknown value does
    // not survive a round trip: it becomes GL_ALWAYS, which CompareFuncFromGl reads back as value
    // 1.
    return func >= 0 && func < 8 ? kCompare[func] : GL_ALWAYS;
}

CompareFunc CompareFuncFromGl(GLenum func) {
    for (int i = 0; i < 8; ++i)
        if (kCompare[i] == func) return CompareFunc(i);
    return kCompareGreaterEqual;
}

GLenum GlStencilOp(StencilOp op) { return op >= 0 && op < 8 ? kStencil[op] : GL_KEEP; }

StencilOp StencilOpFromGl(GLenum op) {
    for (int i = 0; i < 8; ++i)
        if (kStencil[i] == op) return StencilOp(i);
    return kStencilInvert;
}

GLenum GlBlendFactor(BlendFactor factor) {
    // The saturate factor is not in the table, so value 10, like any other value outside 0..9,
    // ends up here.
    return factor >= 0 && factor < 10 ? kBlend[factor] : GL_SRC_ALPHA_SATURATE;
}

GLenum GlPrimitive(PrimitiveKind kind) {
    switch (kind) {
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveTriangles: return GL_TRIANGLES;
    case kPrimitiveTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_POINTS;
    }
}

CullMode CullModeFromGl(bool cullEnabled, GLenum frontFace, bool flip) {
    if (!cullEnabled) return kCullNone;
    // Unflipped, mode 0 keeps clockwise fronts; flipped, counter-clockwise.
    const bool clockwise = frontFace == GL_CW;
    // Comparing with != acts as an exclusive or: the flip swaps the two answers. GL_CW gives
    // kCullBack unflipped and kCullFront flipped.
    return clockwise != flip ? kCullBack : kCullFront;
}

// The inverse of CullModeFromGl for the same flip: kCullFront with flip set gives GL_CW, and GL_CW
// with flip set reads back as kCullFront. Only kCullBack is tested, so kCullNone gets the winding
// of kCullFront and the caller has to switch culling off separately.
GLenum GlFrontFaceForCull(CullMode mode, bool flip) {
    const bool back = mode == kCullBack;
    return back != flip ? GL_CW : GL_CCW;
}

// dynamic picks how often the contents are expected to change, writeOnly picks DRAW over COPY.
GLenum GlBufferUsage(bool dynamic, bool writeOnly) {
    if (dynamic) return writeOnly ? GL_DYNAMIC_DRAW_ARB : GL_DYNAMIC_COPY_ARB;
    return writeOnly ? GL_STATIC_DRAW_ARB : GL_STATIC_COPY_ARB;
}

GlElementLayout GlElement(VertexElementType type) {
    switch (type) {
    case kElementFloat1: return {4, 1, GL_FLOAT};
    case kElementFloat2: return {8, 2, GL_FLOAT};
    case kElementFloat3: return {12, 3, GL_FLOAT};
    case kElementFloat4: return {16, 4, GL_FLOAT};
    case kElementPackedColour: return {4, 4, GL_UNSIGNED_BYTE};
    }
    // The zero size matters to GlArraysForFormat: an element of unknown type does not move the
    // offsets of those after it.
    return {0, 0, GL_FLOAT};
}

// Walks the elements in order and packs them without gaps. A Float3 position, a packed colour and
// a Float2 texture coordinate get the offsets 0, 12 and 16.
std::vector<GlArraySetup> GlArraysForFormat(const VertexFormat& format) {
    std::vector<GlArraySetup> arrays;
    int offset = 0;
    int unit = 0;
    for (const VertexElement& e : format) {
        const GlElementLayout layout = GlElement(e.type);
        GlArraySetup a{e.usage, layout.components, layout.type, offset, 0};
        switch (e.usage) {
        case kUsagePosition:
        case kUsageNormal:
        case kUsageColour: arrays.push_back(a); break;
        case kUsageTexCoord:
            // Units are numbered by the order of the texture coordinates alone: the first gets
            // unit 0, the second unit 1, whatever stands between them.
            a.textureUnit = unit++;
            arrays.push_back(a);
            break;
        }
        // Added for each element, also for a usage that yields no array, because its bytes still
        // lie in the vertex.
        offset += layout.size;
    }
    return arrays;
}

// With a screen height of 768, y = 100 and height = 200 give 468, and 468 with the same height
// gives 100 again.
int GlFlipViewportY(int screenHeight, int y, int height) { return screenHeight - y - height; }

Matrix4 GlModelViewMatrix(const Matrix4& world, const Matrix4& viewStored) {
    Matrix4 worldT, out;
    Matrix4Transpose(&worldT, world);
    // transpose(W) x transpose(V) equals transpose(V x W), so the rows of the result are the
    // columns OpenGL expects. viewStored must already be transposed; it is not transposed here.
    Matrix4Multiply(&out, worldT, viewStored);
    return out;
}

Matrix4 GlViewProjectionMatrix(const Matrix4& viewEngine, const Matrix4& projection) {
    Matrix4 viewT, out;
    // Here the view is transposed first, while the projection is multiplied as it stands. The
    // result is uploaded without a further transpose.
    Matrix4Transpose(&viewT, viewEngine);
    Matrix4Multiply(&out, viewT, projection);
    return out;
}

void GlUpperLeft3x3(const Matrix4& m, float out[9]) {
    // The source has rows of 4 and the target rows of 3, so out[5] comes from m.m[6]. The fourth
    // row and column are dropped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = m.m[4 * r + c];
}

Matrix4 GlRenderTextureProjection(bool cube, int width, int height, float zNear, float zFar) {
    return RenderTexturePerspective(cube, RenderTextureAspect(width, height), zNear, zFar);
}

int GlCubeFaceIndex(CubeFace face) { return ApiCubeFace(face); }

Matrix4 GlCubeFaceViewMatrix(CubeFace face, const Vector3& eye) {
    // OpenGL's faces: the look-at mirrored, and -X, +Y and -Y upside down
    // against Direct3D's.
    static const CubeFaceView kFaces[6] = {
        {{1, 0, 0}, {0, 1, 0}, true, false},  {{-1, 0, 0}, {0, -1, 0}, true, true},
        {{0, 1, 0}, {0, 0, 1}, true, true},   {{0, -1, 0}, {0, 0, -1}, true, true},
        {{0, 0, -1}, {0, 1, 0}, true, false}, {{0, 0, 1}, {0, 1, 0}, true, false},
    };
    return CubeFaceViewMatrix(kFaces, face, eye);
}

std::vector<std::string> SplitGlExtensions(const char* extensions) {
    std::vector<std::string> list;
    // A null string gives an empty list, so later searches simply find nothing.
    if (!extensions) return list;
    std::string current;
    for (const char* p = extensions;; ++p) {
        const char c = *p;
        // The terminating zero is handled as a separator too, so that the last name is stored
        // before the loop ends. Runs of separators add no empty names.
        if (c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!current.empty()) list.push_back(current);
            current.clear();
            if (c == 0) break;
        } else {
            current += c;
        }
    }
    return list;
}

bool GlExtensionListHas(const std::vector<std::string>& list, const char* name) {
    const size_t n = std::strlen(name);
    for (const std::string& e : list) {
        // Whole names are compared, so "GL_EXT_texture" is not found merely because
        // "GL_EXT_texture3D" is listed.
        if (e.size() != n) continue;
        bool same = true;
        // The casts are needed because tolower is undefined for negative char values other than
        // EOF.
        for (size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(e[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return true;
    }
    return false;
}

bool GlDriverNeedsWarning(const char* vendor, const char* version) {
    // The length test comes before the loop that reads three characters of vendor. Missing strings
    // raise no warning.
    if (!vendor || !version || std::strlen(vendor) < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(vendor[i])) != "ati"[i]) return false;
    std::string word(version);
    const size_t blank = word.find(' ');
    if (blank != std::string::npos) word.resize(blank);
    std::vector<std::string> parts;
    std::stringstream in(word);
    std::string part;
    while (std::getline(in, part, '.')) parts.push_back(part);
    // "1.3.5000 Release" is cut to "1.3.5000", whose third part 5000 gives a warning; "2.1" has
    // too few parts and gives none. A third part without leading digits counts as 0 and so gives a
    // warning.
    return parts.size() > 2 && std::atoi(parts[2].c_str()) < 5646;
}

// Each step runs only when the one before it failed, so setMode is called at most twice and
// coverDesktop only after both refusals. The result tells the caller which size is in force.
GlStartMode GlSetStartMode(int width, int height, const std::function<bool(int, int)>& setMode,
                           const std::function<bool(int, int)>& coverDesktop) {
    if (setMode(width, height)) return GlStartMode::Asked;
    if (setMode(kFallbackWidth, kFallbackHeight)) return GlStartMode::Fallback;
    if (coverDesktop(kFallbackWidth, kFallbackHeight)) return GlStartMode::Covered;
    return GlStartMode::Failed;
}

std::string RenumberShaderLog(const std::string& log, int preludeNewlines) {
    const int by = preludeNewlines + 1;
    std::string out;
    size_t pos = 0;
    while (pos <= log.size()) {
        const size_t end = log.find('\n', pos);
        const std::string line = log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        out += RenumberLine(line, by);
        if (end == std::string::npos) break;
        // The newline is put back only where one was found, so the log keeps its line count and
        // its ending.
        out += '\n';
        pos = end + 1;
    }
    return out;
}

size_t GlTextureCopyBytes(TextureKind kind, int width, int height, int depth) {
    if (width <= 0 || height <= 0 || depth <= 0) return 0;
    // Every kind except kTextureAlpha is counted as four bytes per texel.
    const size_t bpp = kind == kTextureAlpha ? 1 : 4;
    const size_t faces = kind == kTextureCubeRgba ? 6 : 1;
    // At most 1 GiB of texels for one texture.
    const size_t limit = size_t(1) << 30;
    size_t bytes = size_t(width);
    // Each product is checked by division before it is formed, so it cannot overflow size_t. A
    // 16384 x 16384 texture of four bytes is exactly 2^30 and still passes; the same size as a
    // cube gives 0.
    if (bytes > limit / size_t(height)) return 0;
    bytes *= size_t(height);
    if (bytes > limit / size_t(depth)) return 0;
    bytes *= size_t(depth);
    if (bytes > limit / (faces * bpp)) return 0;
    bytes *= faces * bpp;
    // Rounds up to a multiple of 4: a 3 x 3 alpha texture has 9 bytes and gives 12. The limit is
    // itself such a multiple, so rounding cannot exceed it.
    return (bytes + 3) & ~size_t(3);
}
