#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include "platform/end_process.h"
#endif

int main(int argc, char** argv) {
    // Unbuffered: a program stopped by its time limit (a hang) still leaves
    // every line it printed, down to the test it was running.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    // Every result is printed: a teardown that crashed or kept a finished
    // program alive would fail a run whose tests had all passed.
    return EndProcessWithoutTeardown(result);
#else
    return result;
#endif
}
