// Writes the tree parts, their textures with normal maps and the far-tree
// impostor into data/:
//   make_trees <data folder>
//
// models/trees/trunk0a.mbm, trunk0b.mbm  two trunks (bark.png)
// models/trees/branch0.mbm               the branch every branch node shares
// models/trees/leaves0.mbm               its leaf clusters (leaves.png, cut out)
// models/trees/bark.png, bark_norm.png   128 x 256, tiling
// models/trees/leaves.png, leaves_norm.png  256 x 256, alpha
// pr_models/tree.png                     256 x 256 impostor, alpha
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/common/texture_paint.h"
#include "tools/models/model_file.h"
#include "tools/trees/tree_impostor.h"
#include "tools/trees/tree_models.h"
#include "tools/trees/tree_textures.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_trees <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path trees = data / "models" / "trees";
    bool ok = true;

    const tree_gen::Painted bark = tree_gen::Bark(128, 256);
    const tree_gen::Painted leaves = tree_gen::LeafClump(256);
    ok &= bark.colour.WritePng((trees / "bark.png").string(), 3);
    ok &= paint::NormalMap(bark.height, 128, 256, 3.0f).WritePng((trees / "bark_norm.png").string(), 3);
    ok &= leaves.colour.WritePng((trees / "leaves.png").string(), 4);
    ok &= paint::NormalMap(leaves.height, 256, 256, 4.0f).WritePng((trees / "leaves_norm.png").string(), 3);

    const mbm_gen::Model trunkA = tree_gen::Trunk(0);
    const mbm_gen::Model trunkB = tree_gen::Trunk(1);
    const mbm_gen::Model branch = tree_gen::Branch();
    const mbm_gen::Model leafClusters = tree_gen::Leaves();
    ok &= mbm_gen::WriteModelFile(trees / "trunk0a.mbm", trunkA);
    ok &= mbm_gen::WriteModelFile(trees / "trunk0b.mbm", trunkB);
    ok &= mbm_gen::WriteModelFile(trees / "branch0.mbm", branch);
    ok &= mbm_gen::WriteModelFile(trees / "leaves0.mbm", leafClusters);

    std::vector<tree_gen::Placed> parts;
    parts.push_back({&trunkA.meshes[0].chunks[0], &bark.colour, true, tree_gen::M4()});
    for (const tree_gen::M4& frame : tree_gen::BranchFrames()) {
        parts.push_back({&branch.meshes[0].chunks[0], &bark.colour, true, frame});
        parts.push_back({&leafClusters.meshes[0].chunks[0], &leaves.colour, false, frame});
    }
    ok &= tree_gen::RenderImpostor(parts, 256).WritePng((data / "pr_models" / "tree.png").string(), 4);

    if (!ok) {
        std::fprintf(stderr, "make_trees: could not write every file under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
