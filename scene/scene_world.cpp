/*
 * Keeps no tree: the argument is destroyed and the caller gets null.
 */
#include "scene/scene_world.h"

#include "scene/trees/tree.h"

Tree* SceneWorld::AddTree(std::unique_ptr<Tree> tree) { return nullptr; }
