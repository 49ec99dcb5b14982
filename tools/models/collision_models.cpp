// Writes the collision code's models: the debug drawings' unit box and
// unit sphere, the level editor's selection sphere and circle, and the buggy and terrain test models.
#include "tools/models/collision_models.h"

#include "tools/models/collision_models_write.h"

bool WriteCollisionModels(const std::filesystem::path& data, const ModelWriter& write) {
    bool ok = true;
    ok &= write(data / "models" / "misc" / "boxcol.mbm", mbm_gen::UnitBox());
    ok &= write(data / "particles" / "sphere.mbm", mbm_gen::UnitSphere());
    ok &= write(data / "level editor" / "select_sphere.mbm", mbm_gen::UnitSphere());
    ok &= write(data / "level editor" / "select_circle.mbm", mbm_gen::UnitDisc());
    ok &= write(data / "models" / "vehicles" / "buggy.mbm", mbm_gen::Buggy());
    ok &= write(data / "models" / "terrain" / "testhills.mbm", mbm_gen::TestTerrain());
    return ok;
}
