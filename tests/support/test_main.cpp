#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    // Unbuffered: a program stopped by its time limit (a hang) still leaves
    // every line it printed, down to the test it was running.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    // Every result is printed: end here, without the libraries' teardown.
    // Under Wine the graphics driver's teardown after main now and then
    // crashed or kept a finished program alive, failing a run whose tests
    // had all passed.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
    return result;
}
