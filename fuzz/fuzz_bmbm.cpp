// libFuzzer target: binary model caches (.bmbm records after the header).
#include <cstddef>
#include <cstdint>

#include "fuzz_model_support.h"
#include "gfx/models/model_cache_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModelSetUp();
    const int nodes = FuzzNodesInUse();
    const int meshes = g_MeshRegistry.Count();
    {
        ModelLoadResult out;
        // A whole file (header first) or bare records, as the input says.
        if (size >= 8 && data[0] == 0x35 && data[1] == 0x05 && data[2] == 0 && data[3] == 0) {
            data += 8;
            size -= 8;
        }
        if (ParseModelCache(data, size, true, out)) {
            std::vector<uint8_t> again;
            BuildModelCacheBytes(out, again);
            FreeModelNode(out.root);
        }
    }
    FuzzCheckNothingLeft(nodes, meshes);
    return 0;
}
