#pragma once
// What start-up and shutdown call of the model code.

// Creates the node pool every model takes its nodes from (once; later
// calls do nothing). Call before anything loads a model.
void CreateModelNodePool();
// Frees the node pool; shutdown, after ClearModelCache.
void DestroyModelNodePool();
// Drops the cached model prototypes; models that other handles still hold
// stay alive.
void ClearModelCache();
