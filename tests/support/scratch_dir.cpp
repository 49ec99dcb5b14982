#include "support/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::ostringstream name;
    name << "korrin-test-" << stamp << "-" << counter++;
    const fs::path p = fs::temp_directory_path() / name.str();
    fs::create_directories(p);
    m_path = p.string();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string ScratchDir::File(const std::string& name) const {
    return (fs::path(m_path) / name).string();
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& path) {
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    if (ec) return;
    fs::current_path(path, ec);
    if (ec) return;
    m_previous = previous.string();
    m_active = true;
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ec;
    if (m_active) fs::current_path(m_previous, ec);
}

std::string ReadWholeFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool WriteWholeFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
