/*
 * Compares the chosen resolution with the applied one, so an unchanged resolution causes no mode
 * switch.
 */
#include "core_draw/settings_apply.h"

#include "core/screens/screen_stack.h"
#include "core/settings/settings.h"
#include "gfx/models/model.h"
#include "platform/renderer.h"

void ApplySettings() {
    if (g_Settings.resolutionIndex != g_Settings.appliedResolutionIndex) {
        int width = 0, height = 0;
        GetResolutionSize(&width, &height);
        if (GfxSetDisplayMode(width, height)) {
            g_Settings.appliedResolutionIndex = g_Settings.resolutionIndex;
        } else {
            // Marked before the next line overwrites the index: with 1 applied and 3 failing, 3 is
            // marked, then the choice returns to 1 and the next call does not retry.
            MarkResolutionFailed(g_Settings.resolutionIndex);
            g_Settings.resolutionIndex = g_Settings.appliedResolutionIndex;
        }
    }
    // Runs on every call, whichever field changed.
    if (g_Settings.shaderQuality >= 2)
        LoadModelNormalMaps();
    else
        ReleaseModelNormalMaps();
    NotifyScreensDisplayChanged();
}
