/*
 * Loads the same model twice, once to read its normals and once to show it. The constructor copies
 * every line out of the first model's vertex buffers, in the space of the unplaced model, and then
 * lets that model go. Render places the second model in the world and draws the stored lines under
 * an equal matrix, so the two coincide.
 */
#include "ui/screens/test_normal.h"

#include <cstring>
#include <list>

#include "core/math/matrix.h"
#include "gfx/models/model_node.h"
#include "platform/renderer.h"
#include "ui/screens/test_screen_view.h"

namespace {

const Vector3 kModelPosition{0.0f, 20.0f, 50.0f};
constexpr float kModelScale = 15.0f;
constexpr float kLineLength = 0.1f;

// Byte offsets of the first position and normal elements; false when the
// format lacks either or gives one that is not three floats.
bool FindPositionAndNormal(const VertexFormat& format, int* positionOffset, int* normalOffset) {
    *positionOffset = *normalOffset = -1;
    // Elements are taken as packed in list order, so each starts where the sizes before it end: a
    // three-float position followed by a normal gives 0 and 12.
    int offset = 0;
    for (const VertexElement& e : format) {
        if (e.type == kElementFloat3) {
            if (e.usage == kUsagePosition && *positionOffset < 0) *positionOffset = offset;
            if (e.usage == kUsageNormal && *normalOffset < 0) *normalOffset = offset;
        }
        // Skipped elements must count too, or all later offsets would be too small.
        offset += VertexElementSize(e.type);
    }
    return *positionOffset >= 0 && *normalOffset >= 0;
}

void AddBufferLines(VertexBuffer& buffer, const Matrix4& world, const Matrix3& rotation,
                    std::vector<CTestNormal::NormalLine>* out) {
    const VertexFormat* format = buffer.GetFormat();
    const int count = buffer.GetVertexCount(), stride = buffer.GetStride();
    int positionOffset = 0, normalOffset = 0;
    if (!format || count <= 0 || !FindPositionAndNormal(*format, &positionOffset, &normalOffset)) return;
    // Three floats take 12 bytes; an element reaching past the stride would read into the next
    // vertex, or past the buffer at the last one.
    if (positionOffset + 12 > stride || normalOffset + 12 > stride) return;
    VertexBufferLock lock(&buffer, false);
    const uint8_t* bytes = nullptr;
    if (!lock.GetPointer(&bytes) || !bytes) return;
    for (int i = 0; i < count; ++i) {
        const uint8_t* vertex = bytes + static_cast<size_t>(i) * static_cast<size_t>(stride);
        Vector3 position, normal;
        // Copied bytewise, because a position inside a raw byte buffer need not be aligned for a
        // Vector3.
        std::memcpy(&position, vertex + positionOffset, sizeof position);
        std::memcpy(&normal, vertex + normalOffset, sizeof normal);
        CTestNormal::NormalLine line;
        Matrix4TransformPoint(&line.position, world, position);
        Matrix3TransformVector(&line.normal, rotation, normal);
        out->push_back(line);
    }
}

}  // namespace

void CollectNormalLines(ModelNode* root, std::vector<CTestNormal::NormalLine>* out) {
    if (!root) return;
    std::list<ModelNode*> nodes;
    root->CollectDescendants(nodes);
    for (ModelNode* node : nodes) {
        // Taken before any placement of the root, so the lines hold no trace of kModelPosition or
        // kModelScale; Render adds both.
        const Matrix4 world = node->GetWorldMatrix();
        Matrix3 rotation;
        Matrix3FromMatrix4(&rotation, world);
        if (!node->mesh.shared) continue;
        for (MeshPart& part : node->mesh.shared->parts) AddBufferLines(part.vertices, world, rotation, out);
    }
}

CTestNormal::CTestNormal() {
    camera.Update(0.0f);
    // Looks along +y with z up; the model at (0, 20, 50) stands 20 ahead and 10 below the line of
    // sight.
    camera.SetPosition(Vector3{0.0f, 0.0f, 60.0f}, true);
    camera.SetTarget(Vector3{0.0f, 20.0f, 60.0f}, true);
    camera.SetUp(Vector3{0.0f, 0.0f, 1.0f}, true);
    camera.Apply();

    // Normal maps on for the lines' copy, off for the one on show.
    {
        // Lives only in this block; normalLines holds plain values, so nothing points into it
        // afterwards.
        Model lines;
        if (lines.Load(kModelFile, true, false, true)) CollectNormalLines(lines.GetRootNode(), &normalLines);
    }
    model.Load(kModelFile, false, false, true);
}

CTestNormal::~CTestNormal() = default;

void CTestNormal::Update(float dt) { camera.Update(dt); }

void CTestNormal::Render() {
    ClearTestScreen();
    SetTestScreenPerspective(1.0f, 1000.0f);
    camera.Apply();
    GfxSetCullMode(kCullNone);
    GfxUnbindShaderProgram();

    // A model that did not load has no root: nothing of it to show.
    if (ModelNode* root = model.GetRootNode()) {
        const float s = kModelScale;
        root->SetPosition(kModelPosition, false);
        // The rotation also carries the scale, as 15 on the diagonal.
        root->SetRotation(Matrix3{{s, 0, 0, 0, s, 0, 0, 0, s}}, false);
        model.Draw(false);
    }

    GfxUnbindTexture(0);
    const float s = kModelScale;
    const Vector3& p = kModelPosition;
    // Must match the root's placement above: scale on the diagonal, position in the last column.
    // Model point (1, 0, 0) goes to (15, 20, 50).
    const Matrix4 world{{s, 0, 0, p.x, 0, s, 0, p.y, 0, 0, s, p.z, 0, 0, 0, 1}};
    GfxSetWorldMatrix(&world);
    GfxBegin(kPrimitiveLines);
    GfxColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const NormalLine& line : normalLines) {
        GfxVertex3fv(&line.position);
        // The length is in model units, so a unit normal is drawn 0.1 * 15 = 1.5 world units long.
        const Vector3 tip{line.position.x + kLineLength * line.normal.x, line.position.y + kLineLength * line.normal.y,
                          line.position.z + kLineLength * line.normal.z};
        GfxVertex3fv(&tip);
    }
    GfxEnd();
}
