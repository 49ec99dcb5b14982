/*
 * Owns the shared texture, label and model, and measures and draws text through the one label.
 * Each measurement or draw overwrites the label's text, size and face, so nothing may rely on what
 * an earlier call left there. Before creation and after destruction, measuring gives 0 and drawing
 * does nothing.
 */
#include "gfx/shared_ui.h"

#include "gfx/models/model.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"

Texture* g_SharedTexture = nullptr;
TextLabel* g_SharedTextLabel = nullptr;
Model* g_SharedModel = nullptr;

void CreateSharedUiObjects() {
    // Each pointer is tested separately, so a repeated call creates only what is absent.
    if (!g_SharedTexture) g_SharedTexture = new Texture();
    if (!g_SharedTextLabel) {
        g_SharedTextLabel = new TextLabel();
        g_SharedTextLabel->SetDynamicBuffer(true);
    }
    if (!g_SharedModel) g_SharedModel = new Model();
}

void DestroySharedUiObjects() {
    delete g_SharedTexture;
    // Nulling lets the guards below work and allows creation again.
    g_SharedTexture = nullptr;
    delete g_SharedTextLabel;
    g_SharedTextLabel = nullptr;
    delete g_SharedModel;
    g_SharedModel = nullptr;
}

Model* GetSharedModel() { return g_SharedModel; }

namespace {

void MeasureBounds(const std::string& text, float size, const std::string& face, float* width, float* height) {
    *width = *height = 0.0f;
    // The results are zeroed before this return because the callers pass uninitialised floats.
    if (!g_SharedTextLabel) return;
    TextLabel& label = *g_SharedTextLabel;
    label.SetText(text);
    label.SetSize(size);
    label.SetFont(face);
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    label.GetBounds(&left, &top, &right, &bottom);
    *width = right - left;
    *height = bottom - top;
}

}  // namespace

float MeasureTextWidth(const std::string& text, float size, const std::string& face) {
    float width, height;
    MeasureBounds(text, size, face, &width, &height);
    return width;
}

float MeasureTextHeight(const std::string& text, float size, const std::string& face) {
    float width, height;
    MeasureBounds(text, size, face, &width, &height);
    return height;
}

void DrawTextAt(const std::string& text, float x, float y, uint32_t colour, float size, const std::string& face) {
    if (!g_SharedTextLabel) return;
    TextLabel& label = *g_SharedTextLabel;
    // Measuring leaves its text in the label, so it must be emptied before the colour is pushed.
    label.Clear();
    label.SetSize(size);
    label.SetFont(face);
    label.PushColour(colour);  // on the empty text: from the first character
    label.SetPosition(x, y);
    label.SetText(text);       // keeps the entry at position 0
    label.Draw();
}
