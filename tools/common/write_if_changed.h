#pragma once
// The generators' file writer: a file whose content is unchanged is left
// alone (so caches and build stamps stay valid); a changed one is replaced
// through a rename.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tools {

inline bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == bytes) return true;
        }
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace tools
