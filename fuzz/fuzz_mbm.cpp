// libFuzzer target: text models (.mbm). Every input must parse or fail
// without a crash, a hang, or a node or mesh left behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_model_support.h"
#include "gfx/models/text_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModelSetUp();
    const int nodes = FuzzNodesInUse();
    const int meshes = g_MeshRegistry.Count();
    {
        // The first byte picks the flags and whether the hero smoothing runs.
        const uint8_t flags = size > 0 ? data[0] : 0;
        const std::string path =
            (flags & 4) ? "data\\models\\characters\\heroFT.mbm" : "data\\models\\fuzz.mbm";
        std::string text(reinterpret_cast<const char*>(data), size);
        if (!text.empty()) text.erase(0, 1);
        ModelLoadResult out;
        if (ParseTextModel(path, text, (flags & 1) != 0, out, (flags & 2) != 0)) FreeModelNode(out.root);
    }
    FuzzCheckNothingLeft(nodes, meshes);
    return 0;
}
