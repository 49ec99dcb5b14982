#pragma once
// What the interface fuzz targets share: a null device started once, shut
// down at exit while the text drawing's lazily made state still exists.
#include <cstdlib>

#include "core/helpers/data_text.h"
#include "fuzz_file_support.h"
#include "platform/renderer.h"
#include "gfx/text_label.h"
#include "gfx_null/null_backend.h"

inline void FuzzStartUiDevice() {
    SetDataProblemEcho(false);
    if (!NullStartDevice(1024, 768)) FuzzFail("the null device did not start");
    // Text drawing makes its state on first use; the exit handler registered
    // after it runs before that state is destroyed.
    DrawText("x", 0, 0, 0xFFFFFFFFu, 16, g_UiFontFace);
    std::atexit([] {
        if (GfxIsDeviceReady()) GfxShutdown();
    });
}
