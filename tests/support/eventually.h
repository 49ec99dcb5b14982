#pragma once
// Waits for a condition another thread makes true, bounded by time (a
// loaded machine is slow); the condition's last answer.
#include <chrono>
#include <thread>

template <class F>
bool Eventually(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
