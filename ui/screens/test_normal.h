#pragma once
// A developer screen for vertex normals: the grand piano with every
// vertex's normal drawn as a short white line, seen through the
// keyboard-flown debug camera. Nothing in the game opens it.
#include <string>
#include <vector>

#include "core/math/types.h"
#include "core/screens/screen.h"
#include "gfx/camera/debug_camera.h"
#include "gfx/models/model.h"

class CTestNormal : public CScreen {
public:
    struct NormalLine {
        Vector3 position;
        Vector3 normal;
    };

    static constexpr const char* kModelFile = "data\\models\\Velmoor\\piano.mbm";

    CTestNormal();
    ~CTestNormal() override;

    void Update(float dt) override;
    void Render() override;
    std::string GetName() override { return "CTestNormal"; }

    const std::vector<NormalLine>& GetNormalLines() const { return normalLines; }
    DebugCamera& GetCamera() { return camera; }

private:
    DebugCamera camera;
    Model model;
    std::vector<NormalLine> normalLines;
};

// One line per vertex of every mesh part below the root (the root's own
// meshes excluded): the position through the node's world matrix and the
// normal through its rotation, not renormalised. Each vertex buffer is read
// with its own stride and element offsets; a buffer without positions and
// normals, or one that cannot be locked, adds nothing.
void CollectNormalLines(ModelNode* root, std::vector<CTestNormal::NormalLine>* out);
