#pragma once
// The settings put into effect where they reach the renderer and the models.

// After the options pages changed a field: switch the display mode when the
// resolution changed (undo and mark it failed when that fails), load or
// release the models' normal maps by the shader quality, then tell every
// stacked screen.
void ApplySettings();
