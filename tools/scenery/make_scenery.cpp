// Writes the boulders the scenery scatter places and the ground shadow
// blob into data/:
//   make_scenery <data folder>
//
// models/objects/boulder0.mbm .. boulder2.mbm  largest to smallest
// models/objects/boulderK.png                  128 x 128, earth and moss
// models/objects/boulderKstone.png             128 x 128, bare stone
// models/objects/boulderK_norm.png             128 x 128, cracks and grain
// particles/shadow0.png                        64 x 64, soft round blob
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/texture_paint.h"
#include "tools/models/model_file.h"
#include "tools/scenery/boulder_models.h"
#include "tools/scenery/scenery_textures.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_scenery <data folder>\n");
        return 2;
    }
    const fs::path data = argv[1];
    const fs::path objects = data / "models" / "objects";
    std::error_code error;
    fs::create_directories(objects, error);
    fs::create_directories(data / "particles", error);
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        const std::string base = "boulder" + std::to_string(k);
        const scenery_gen::RockTextures rock = scenery_gen::Rock(k);
        ok &= rock.mossy.WritePng((objects / (base + ".png")).string(), 3);
        ok &= rock.stone.WritePng((objects / (base + "stone.png")).string(), 3);
        ok &= paint::NormalMap(rock.height, 128, 128, 3.0f).WritePng((objects / (base + "_norm.png")).string(), 3);
        ok &= mbm_gen::WriteModelFile(objects / (base + ".mbm"), scenery_gen::Boulder(k));
    }
    ok &= scenery_gen::ShadowBlob(64).WritePng((data / "particles" / "shadow0.png").string(), 4);
    if (!ok) {
        std::fprintf(stderr, "make_scenery: could not write every file under %s\n", data.string().c_str());
        return 1;
    }
    return 0;
}
