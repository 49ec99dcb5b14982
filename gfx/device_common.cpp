// The device checks every back end makes alike.
#include "core/settings/settings.h"
#include "gfx/device_backend.h"

bool ValidateSetup(const Setup* setup, std::string* error) {
    if (!setup) {
        if (error) *error = "Invalid pointer passed for Setup struct.";
        return false;
    }
    if (error) error->clear();
    return true;
}

// The range test comes first, so the shift count stays within 0 to 3. A mask of 5 rules out
// indices 0 and 2.
bool ResolutionSelectableUnlessFailed(int index) {
    return index >= 0 && index <= 3 && (g_Settings.failedResolutionMask & (1u << index)) == 0;
}
