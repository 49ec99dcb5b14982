#pragma once
// The three start-up objects shared by the 2D drawing code, and text
// measuring and drawing through the shared label.
#include <cstdint>
#include <string>

class Texture;
class TextLabel;
class Model;

// Null outside CreateSharedUiObjects .. DestroySharedUiObjects.
extern Texture* g_SharedTexture;      // empty; the rich text loads inline images into it
extern TextLabel* g_SharedTextLabel;  // default style, dynamic vertex buffer
extern Model* g_SharedModel;          // an empty model handle

void CreateSharedUiObjects();
void DestroySharedUiObjects();
Model* GetSharedModel();

// The bounds of the text laid out at this size and face (only newlines
// break lines); 0 before the shared objects exist.
float MeasureTextWidth(const std::string& text, float size, const std::string& face);
float MeasureTextHeight(const std::string& text, float size, const std::string& face);

// The text once, top-left corner at (x, y), in a packed colour. The caller
// has set the 2D projection.
void DrawTextAt(const std::string& text, float x, float y, uint32_t colour, float size, const std::string& face);
