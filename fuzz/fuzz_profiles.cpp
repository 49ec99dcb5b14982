// libFuzzer target: the player profiles file, loaded from a named file as
// the per-user load does, with and without a joystick on the machine. What
// is loaded must be within bounds, and saving it must be a fixed point: a
// saved file loads and saves back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/input/control_bindings.h"
#include "core/profiles/profiles.h"
#include "fuzz_file_support.h"

namespace {

const BindingMap& Defaults() {
    static const BindingMap defaults = [] {
        BindingMap map;
        ControlBindings::FillDefaultBindings(map);
        return map;
    }();
    return defaults;
}

void CheckLoaded() {
    if (g_Profiles.size() > static_cast<size_t>(kMaxProfiles)) FuzzFail("more profiles than allowed");
    for (const Profile& p : g_Profiles) {
        if (!std::isfinite(p.playTime) || !std::isfinite(p.statistic) || !std::isfinite(p.mouseSensitivity))
            FuzzFail("a profile number is not finite");
        for (const auto& list : p.missions) {
            if (list.size() > 1000) FuzzFail("a mission list past its bound");
            for (const MissionProgress& m : list)
                if (!std::isfinite(m.value)) FuzzFail("a mission value is not finite");
        }
        for (const auto& entry : p.bindings) {
            if (entry.first < 0 || entry.first > kMaxAction) FuzzFail("a binding for no action");
            // An input from the file must exist; the defaults are what they are.
            const Binding& b = entry.second;
            const auto def = Defaults().find(entry.first);
            const Binding d = def != Defaults().end() ? def->second : Binding();
            if ((!IsValidInput(b.kind1, b.code1) && (b.kind1 != d.kind1 || b.code1 != d.code1)) ||
                (!IsValidInput(b.kind2, b.code2) && (b.kind2 != d.kind2 || b.code2 != d.code2)))
                FuzzFail("a binding names an input that does not exist");
        }
        if (p.joystickMode && !g_ControlBindings.joystickPresent) FuzzFail("joystick mode without a joystick");
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Check(const std::string& bytes, bool joystick) {
    g_ControlBindings.joystickPresent = joystick;
    FuzzWriteFile("input.prof", bytes);
    if (!LoadProfilesFromFile(FuzzHostPath("input.prof"))) FuzzFail("an existing profiles file was not opened");
    CheckLoaded();

    if (!SaveProfilesToFile(FuzzHostPath("saved.prof"))) FuzzFail("profiles could not be saved");
    const std::string first = ReadAll(FuzzHostPath("saved.prof"));
    const size_t count = g_Profiles.size();
    if (!LoadProfilesFromFile(FuzzHostPath("saved.prof"))) FuzzFail("the saved file was not opened");
    if (g_Profiles.size() != count) FuzzFail("a saved file loads another number of profiles");
    if (!SaveProfilesToFile(FuzzHostPath("saved.prof"))) FuzzFail("profiles could not be saved twice");
    if (ReadAll(FuzzHostPath("saved.prof")) != first) FuzzFail("saving a loaded save changed it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes, false);
    Check(bytes, true);
    g_Profiles.clear();
    return 0;
}
