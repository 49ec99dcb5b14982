/*
 * Turns the text of a model into meshes and a tree of pool nodes, or loads the binary cache in its
 * place when the RandomID matches. ParseTextModel runs one TextModelParser, whose Parse loop
 * collects meshes and bones as separate lists tied together by names alone. Finish then resolves
 * the names, checks the tree, builds the shapes and writes the cache. A parse stops at the first
 * sign of m_failed or the tokenizer's error flag, and the caller's result is replaced only after
 * success.
 */
#include "gfx/models/text_model.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/math/color.h"
#include "core/math/matrix.h"
#include "core/sys/string_utils.h"
#include "gfx/models/mesh.h"
#include "gfx/models/mesh_normals.h"
#include "gfx/models/model_cache_file.h"
#include "gfx/models/model_node.h"
#include "gfx/models/model_paths.h"
#include "gfx/models/model_tokenizer.h"

namespace {

constexpr size_t kMaxModelFileBytes = size_t{256} << 20;

// Compared with the model's path exactly, letter case included.
const char* const kHeroModels[] = {
    "data\\models\\characters\\heroFT.mbm",
    "data\\models\\characters\\heroGL.mbm",
    "data\\models\\characters\\heroMG.mbm",
    "data\\models\\characters\\heroRL.mbm",
};

bool IsBraceOrEnd(const std::string& word) { return word.empty() || word == "{" || word == "}"; }

// Parent links for cycle checks while bones are linked: every set's
// representative is the root of its tree.
struct TreeRoots {
    // up[i] == i marks a root; other entries lead towards the root, directly or in steps.
    std::vector<size_t> up;
    explicit TreeRoots(size_t n) : up(n) {
        for (size_t i = 0; i < n; ++i) up[i] = i;
    }
    size_t Find(size_t i) {
        size_t root = i;
        while (up[root] != root) root = up[root];
        // The second walk points each index on the way straight at the root, which keeps later
        // searches short. With 2 under 1 under 0, Find(2) returns 0 and leaves up[2] = 0.
        while (up[i] != root) {
            const size_t next = up[i];
            up[i] = root;
            i = next;
        }
        return root;
    }
};

// Meant for one Parse call: the flags and lists below are filled as the text is consumed and are
// not reset.
class TextModelParser {
public:
    TextModelParser(const std::string& path, std::string text, bool readable, bool weld)
        : m_directory(PathGetDirectory(path)),
          m_tok(std::move(text)),
          m_readable(readable),
          m_weld(weld) {
        for (const char* hero : kHeroModels)
            if (path == hero) m_hero = true;
    }

    ~TextModelParser() {
        // Anything not handed out goes back: parentless nodes take their
        // owned subtrees with them.
        for (BoneRecord& bone : m_bones)
            if (bone.node && !bone.node->parent && bone.node != m_keptRoot) FreeModelNode(bone.node);
    }

    // Top-level blocks may come in any order except RandomID, which counts only as the first one;
    // later it is skipped like an unknown block. A cache hit returns before any mesh or bone has
    // been made.
    bool Parse(ModelLoadResult& out, const std::string& cachePath) {
        bool first = true;
        for (;;) {
            const std::string keyword = m_tok.NextToken();
            // A keyword that ends the text opens no block.
            if (m_tok.AtEnd()) break;
            if (keyword == "RandomID" && first) {
                Skip();
                out.randomId = m_tok.ReadFloat();
                // The floats are compared for exact equality. If the probe matches but the cache
                // cannot be read, parsing simply goes on with the rest of the text.
                if (ProbeModelCache(cachePath) == out.randomId && ReadModelCache(cachePath, m_readable, out))
                    return true;
                Skip();
            } else if (keyword == "Mesh") {
                ParseMesh();
            } else if (keyword == "Bone") {
                ParseBone();
            } else {
                // The result needs no test here, since a failed skip sets m_tok.error, which is
                // checked below.
                m_tok.SkipBlock();
            }
            first = false;
            if (m_tok.error || m_failed) break;
        }
        if (m_tok.error || m_failed) return false;
        return Finish(out, cachePath);
    }

private:
    // SkipToken that notices a block cut short by the end of the text.
    void Skip() {
        // An empty word can only mean that the text has run out.
        if (m_tok.NextToken().empty()) m_failed = true;
    }

    std::string Word() {
        std::string word = m_tok.NextToken();
        if (word.empty()) m_failed = true;
        return word;
    }

    // The one word of a "{ word }" block.
    std::string BlockWord() {
        Skip();
        std::string word = Word();
        Skip();
        return word;
    }

    // Runs item() for each item of a block whose "{" was just skipped, up
    // to and including its closing brace.
    template <class Item>
    void ParseItems(Item item) {
        while (!m_tok.PeekBrace()) {
            if (m_tok.Exhausted()) {
                m_failed = true;  // the text ends inside the block
                return;
            }
            // item must consume the whole block of its keyword; otherwise the next peek sees that
            // block's leftovers instead of a keyword or the closing brace.
            item(m_tok.NextToken());
            if (m_tok.error || m_failed) return;
        }
        Skip();
    }

    // Drops the values of a block that cannot be used, up to its brace.
    void DropToBrace() {
        // The brace found stays pushed back, so the caller still has to Skip it.
        while (!m_tok.PeekBrace()) {
            if (m_tok.Exhausted()) {
                m_failed = true;
                return;
            }
            m_tok.SkipToken();
        }
    }

    void ParseMesh() {
        Skip();
        m_meshes.push_back(std::make_unique<Mesh>());
        Mesh& mesh = *m_meshes.back();
        ParseItems([&](const std::string& keyword) {
            if (keyword == "Name") {
                mesh.shared->name = BlockWord();
            } else if (keyword == "Chunk") {
                Skip();
                mesh.shared->parts.emplace_back();
                ParseChunk(mesh.shared->parts.back());
            } else {
                m_tok.SkipBlock();
            }
            // Runs after each item, not once per mesh: a hero mesh with a name and three chunks
            // gets four calls, each on the chunks read so far.
            if (!m_tok.error && !m_failed && m_hero) SmoothHeroNormals(mesh);
        });
    }

    void ParseChunk(MeshPart& part) {
        ParseItems([&](const std::string& keyword) {
            if (keyword == "TextureC" || keyword == "TextureB") {
                ParseTexture(part);
            } else if (keyword == "Indices") {
                ParseIndices(part);
            } else if (keyword == "Vertices") {
                ParseVertices(part);
            } else {
                m_tok.SkipBlock();
            }
        });
        // The index check waits until the whole chunk is read because Indices and Vertices may
        // come in either order. With 4 vertices, index 3 passes and index 4 fails the model.
        if (m_failed || m_tok.error) return;
        // Every index must name a vertex of its own part.
        if (!part.vertices.IsEmpty() && !part.indices.IsEmpty()) {
            const int count = part.vertices.GetVertexCount();
            IndexBufferLock lock(&part.indices, false);
            uint16_t* p = nullptr;
            if (lock.GetPointer(&p))
                for (int i = 0; i < part.indices.GetIndexCount(); ++i)
                    if (p[i] >= count) m_failed = true;
        }
    }

    void ParseTexture(MeshPart& part) {
        bool mipmaps = true;
        Skip();
        const long long slot = m_tok.ReadInt();
        const std::string file = m_directory + Word();
        // The third word is optional. Peeking keeps it for ReadInt, so "{ 0 a.dds 0 }" turns
        // mipmaps off and "{ 0 a.dds }" leaves them on.
        if (!m_tok.PeekBrace()) mipmaps = m_tok.ReadInt() != 0;
        Skip();
        // Slots other than 0 and 1 are dropped without failing the model; their block has already
        // been consumed by now.
        Texture* target = slot == 0 ? &part.colour : slot == 1 ? &part.second : nullptr;
        if (!target) return;
        // Names come from the file: only textures inside data\ are loaded.
        if (!IsModelTexturePath(file) || !target->Load(file, kTextureAsFile, mipmaps, true)) target->ReleaseData();
    }

    void ParseIndices(MeshPart& part) {
        Skip();
        const long long count = m_tok.ReadInt();
        // An unusable count loses only this block: the part stays without these indices and the
        // parse goes on. Too few or out-of-range indices below fail the whole model instead.
        if (count < 0 || count > MaxModelIndices) {
            // Refused, not truncated to 16 bits.
            DropToBrace();
            Skip();
            return;
        }
        std::vector<uint16_t> indices;
        indices.reserve(static_cast<size_t>(count));
        for (long long i = 0; i < count; ++i) {
            const std::string word = m_tok.NextToken();
            if (IsBraceOrEnd(word)) {
                m_failed = true;  // fewer indices than announced
                return;
            }
            const long long index = ParseModelInt(word);
            // This bound makes the cast to 16 bits lossless, as the largest index let through is
            // 65535.
            if (index < 0 || index >= MaxModelVertices) {
                m_failed = true;
                return;
            }
            indices.push_back(static_cast<uint16_t>(index));
        }
        if (part.indices.Create(static_cast<int>(count), false, false)) {
            IndexBufferLock lock(&part.indices, false);
            uint16_t* p = nullptr;
            if (lock.GetPointer(&p)) {
                if (!indices.empty()) std::memcpy(p, indices.data(), indices.size() * sizeof(uint16_t));
            } else {
                // Unlocked by hand because the lock object is still in scope when its buffer is
                // released.
                lock.Unlock();
                part.indices.ReleaseData();
            }
        }
        Skip();
    }

    void ParseVertices(MeshPart& part) {
        Skip();
        const std::string formatWord = Word();
        const long long count = m_tok.ReadInt();
        const bool pnc = formatWord == "PNC";
        const bool pnt2 = formatWord == "PNT2";
        // As with indices, an unknown format or a bad count drops the block and keeps the model.
        if ((!pnc && !pnt2) || count < 0 || count > MaxModelVertices) {
            DropToBrace();
            Skip();
            return;
        }
        // Both formats start with six floats, 24 bytes. PNC packs its last four floats into one
        // 4-byte colour, giving 28; PNT2 keeps its last two as floats, giving 32.
        const int stride = pnc ? 28 : 32;
        const int floatsPerVertex = pnc ? 10 : 8;
        std::vector<uint8_t> bytes;
        // The reservation stops at 4096 vertices, at most 131072 bytes, so a large announced count
        // takes more memory only as its values are really read.
        bytes.reserve(static_cast<size_t>(std::min<long long>(count, 4096)) * static_cast<size_t>(stride));
        float values[10];
        for (long long v = 0; v < count; ++v) {
            for (int k = 0; k < floatsPerVertex; ++k) {
                const std::string word = m_tok.NextToken();
                if (IsBraceOrEnd(word)) {
                    m_failed = true;  // fewer values than announced
                    return;
                }
                values[k] = ParseModelFloat(word);
            }
            const size_t at = bytes.size();
            bytes.resize(at + static_cast<size_t>(stride));
            // The first six values are stored unchanged in both formats; the branches below differ
            // only in the tail that starts at byte 24.
            std::memcpy(&bytes[at], values, 24);
            if (pnc) {
                const PackedColor colour = ColorToPacked(values[6], values[7], values[8], values[9]);
                std::memcpy(&bytes[at + 24], &colour, 4);
            } else {
                std::memcpy(&bytes[at + 24], values + 6, 8);
            }
        }
        const VertexFormat& format = pnc ? PncFormat() : Pnt2Format();
        if (part.vertices.Create(static_cast<int>(count), format, stride, false, false)) {
            VertexBufferLock lock(&part.vertices, false);
            uint8_t* p = nullptr;
            if (lock.GetPointer(&p)) {
                if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
            } else {
                lock.Unlock();
                part.vertices.ReleaseData();
            }
        }
        Skip();
    }

    void ParseBone() {
        Skip();
        ModelNode* node = AllocModelNode();
        if (!node) {
            m_failed = true;
            return;
        }
        // The record is added before the block is read, so the node is already listed in m_bones
        // if a later item fails.
        m_bones.emplace_back();
        BoneRecord& bone = m_bones.back();
        bone.node = node;
        Matrix3 identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        // These defaults stand when the block has no ConnectPos or ConnectRot. Setting them also
        // marks the node dirty, which LinkBones relies on.
        node->SetPosition({0.0f, 0.0f, 0.0f}, true);
        node->SetRotation(identity, true);
        const size_t index = m_bones.size() - 1;
        ParseItems([&](const std::string& keyword) {
            BoneRecord& b = m_bones[index];
            if (keyword == "Name") {
                b.node->name = BlockWord();
            } else if (keyword == "Mesh") {
                b.meshName = BlockWord();
            } else if (keyword == "Child") {
                // Only the name is kept, since the child's own block may come later in the text.
                b.childNames.push_back(BlockWord());
            } else if (keyword == "ConnectPos") {
                Skip();
                b.node->SetPosition(m_tok.ReadVector3(), true);
                Skip();
            } else if (keyword == "ConnectRot") {
                Skip();
                // ReadMatrix3 stores the numbers in reading order, so the second one read ends up
                // in element 3 after the transpose.
                const Matrix3 m = m_tok.ReadMatrix3();
                Matrix3 t;
                Matrix3Transpose(&t, m);  // the file lists the rotation column by column
                b.node->SetRotation(t, true);
                Skip();
            } else {
                m_tok.SkipBlock();
            }
        });
    }

    // Runs after all bones are read, so a Child may name a bone from anywhere in the text. A name
    // that matches no bone fails the load.
    bool LinkBones() {
        std::unordered_map<std::string, std::vector<size_t>> byName;
        for (size_t i = 0; i < m_bones.size(); ++i) byName[m_bones[i].node->name].push_back(i);
        TreeRoots roots(m_bones.size());
        for (size_t b = 0; b < m_bones.size(); ++b) {
            for (const std::string& childName : m_bones[b].childNames) {
                const auto named = byName.find(childName);
                if (named == byName.end()) return false;
                // Starting at b itself means "no other bone found". With duplicate names the first
                // other bone in file order is taken: if bones 0 and 1 share a name and bone 0
                // lists it as a child, bone 1 is chosen.
                size_t c = b;
                for (size_t candidate : named->second)
                    if (candidate != b) {
                        c = candidate;
                        break;
                    }
                // Refuses a bone as its own child and a bone that already has a parent, which
                // keeps the result a tree.
                if (c == b || m_bones[c].linked) return false;
                // A bone may not become a child of its own descendant.
                if (roots.Find(b) == c) return false;
                ModelNode* child = m_bones[c].node;
                // Linked without the recursive dirty walk: every bone node
                // was marked dirty when its pose was set.
                m_bones[b].node->children.push_back(child);
                child->parent = m_bones[b].node;
                child->ownedByParent = 1;
                child->dirty = 1;
                m_bones[c].linked = true;
                // Always child to parent, never the other way, so that Find keeps returning the
                // true root.
                roots.up[c] = b;
            }
        }
        return true;
    }

    // Every check that can fail comes before out.root is set; from there on the function only
    // succeeds.
    bool Finish(ModelLoadResult& out, const std::string& cachePath) {
        if (!LinkBones()) return false;
        // Stays null when the text has no Bone block; the depth test is then skipped.
        ModelNode* root = nullptr;
        for (BoneRecord& bone : m_bones) {
            if (bone.node->parent) continue;
            if (root) return false;  // two roots
            root = bone.node;
        }
        // Linking did not limit the depth, so it is checked here before the tree is handed to
        // recursive walks: 256 levels pass, 257 do not.
        if (root && ModelTreeDepth(root, MaxModelTreeDepth) > MaxModelTreeDepth) return false;
        for (const auto& mesh : m_meshes)
            if (mesh->shared->name.empty()) return false;

        std::unordered_map<std::string, Mesh*> meshByName;
        // emplace keeps the first mesh of a repeated name, so bones never get a later one.
        for (const auto& mesh : m_meshes) meshByName.emplace(mesh->shared->name, mesh.get());
        for (BoneRecord& bone : m_bones) {
            if (bone.meshName.empty()) continue;
            const auto named = meshByName.find(bone.meshName);
            if (named == meshByName.end()) return false;
            bone.node->mesh = *named->second;
        }

        out.root = root;
        m_keptRoot = root;
        // Goes over the mesh list, not the bones, so a mesh used by several bones is welded and
        // built once. Welding comes first so that the shape is built from the merged vertices.
        for (const auto& mesh : m_meshes) {
            if (m_weld) mesh->WeldVertices(true);
            mesh->BuildShape();
            mesh->CreateShapeBuffers();
        }
        // Comes last, once welding and shapes are done. The load succeeds whatever becomes of the
        // cache file.
        WriteModelCache(cachePath, out);
        return true;
    }

    std::string m_directory;
    ModelTokenizer m_tok;
    bool m_readable;
    bool m_weld;
    bool m_hero = false;
    // The parser's own failure flag, kept beside m_tok.error; loops and callers have to test both.
    bool m_failed = false;
    // Owned by the parser and destroyed with it; bones hold the Mesh values that Finish assigned
    // to them.
    std::vector<std::unique_ptr<Mesh>> m_meshes;
    std::vector<BoneRecord> m_bones;
    // Set once Finish hands the tree out, so the destructor does not free it.
    ModelNode* m_keptRoot = nullptr;
};

}  // namespace

bool ParseTextModel(const std::string& path, std::string text, bool readable, ModelLoadResult& out, bool weld) {
    const std::string cachePath = ModelCachePath(path);
    if (cachePath.empty()) return false;  // its cache would leave gen
    // The parser fills this copy, so a failed parse leaves out as the caller passed it.
    ModelLoadResult result = out;
    TextModelParser parser(path, std::move(text), readable, weld);
    if (!parser.Parse(result, cachePath)) return false;
    out = result;
    return true;
}

bool ReadTextModel(const std::string& path, bool readable, ModelLoadResult& out, bool weld) {
    // Tested before the file is read, so no read is spent on a path that ParseTextModel would
    // refuse anyway.
    if (ModelCachePath(path).empty()) return false;
    std::string text;
    if (!ReadModelFile(path, kMaxModelFileBytes, &text)) return false;
    return ParseTextModel(path, std::move(text), readable, out, weld);
}
