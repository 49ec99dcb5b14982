#pragma once
// The shared branch-and-leaves mesh every procedural tree grows its branch
// nodes from, loaded once (asked for at start-up, built with the first
// scatter) and released at shutdown, and the
// pieces trees are built of.
#include <string>

#include "core/math/types.h"

class Mesh;
class ModelNode;

// The branch parts followed by the leaf parts; its shape (what collides) is
// the branch's alone. Null before LoadTreeTemplate and after the release.
extern Mesh* g_TreeTemplate;

// (Re)builds g_TreeTemplate from the branch and leaves models; a missing
// file leaves it an empty mesh.
void LoadTreeTemplate();
// Start-up asks for the template without building it: its models and their
// mipmapped textures load with the first level that scatters trees, not
// before the first frame.
void RequestTreeTemplate();
// Builds the template once when it was asked for and is not built yet.
void EnsureTreeTemplate();
void ReleaseTreeTemplate();

// A new node sharing mesh (whose shared data is renamed to name, which
// names its collision model too), under parent, with local transform m;
// null when the node pool is out of nodes.
ModelNode* AddTreePart(ModelNode* parent, const Mesh& mesh, const Matrix4& m, const std::string& name);

// A random hierarchy of template branches under parent: firstCount on the
// top call, then minCount..maxCount per level, each branch going on with
// the given chance once minDepth levels exist, at most maxDepth levels.
// remaining -1 starts at maxDepth.
void GenerateBranches(ModelNode* parent, const Matrix4& frame, int firstCount, int minCount, int maxCount,
                      float continueChance, int minDepth, int maxDepth, int remaining);
