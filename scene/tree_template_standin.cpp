// Stand-in until the tree renderer lands: there is no template to load yet.
#include "scene/tree_template.h"

void LoadTreeTemplate() {}

void ReleaseTreeTemplate() {}
