#pragma once
// The null renderer made ready the way the program's start-up makes the real
// one ready, for tests of code that draws or asks the device.
//
//   fixture:   derive from NullRendererTest, or
//              SetUp    { ASSERT_TRUE(StartNullRenderer()); ... }
//              TearDown { ...; StopNullRenderer(); }
//   test body: NullRendererScope device;   // stops it on every way out
//              ASSERT_TRUE(StartNullRenderer(1000, 500));
#include <gtest/gtest.h>

#include "platform/renderer.h"
#include "gfx_null/null_backend.h"

// Back to the power-on state (logs, faults, colour order), then GfxInit with
// no window (NullStartDevice for a plain windowed setup of that size); the
// log is cleared of what the start-up drew. False when GfxInit refuses (an
// init fault set by the test).
inline bool StartNullRenderer(const Setup& setup) {
    NullReset();
    if (!GfxInit(nullptr, &setup)) return false;
    NullClearLog();
    return true;
}

inline bool StartNullRenderer(int width = 1024, int height = 768) {
    if (!NullStartDevice(width, height)) return false;
    NullClearLog();
    return true;
}

// Shuts a ready device down as the program's exit does (the shutdown
// callbacks run), then back to the power-on state. Safe to call twice.
inline void StopNullRenderer() {
    if (GfxIsDeviceReady()) GfxShutdown();
    NullReset();
}

// Tests that run with a ready 1024 x 768 null device.
class NullRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartNullRenderer()); }
    void TearDown() override { StopNullRenderer(); }
};

// Stops the null renderer when the scope ends, also when an assertion
// returns early.
class NullRendererScope {
public:
    NullRendererScope() = default;
    ~NullRendererScope() { StopNullRenderer(); }
    NullRendererScope(const NullRendererScope&) = delete;
    NullRendererScope& operator=(const NullRendererScope&) = delete;
};
