/*
 * Writes generated files only when their bytes differ, going through a temporary file so that a
 * failed write leaves the old one in place.
 */
#include "tools/common/asset_file.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace asset_file {

namespace fs = std::filesystem;

namespace {

// The size check spares reading files that must differ; a missing file sets ec and counts as
// different.
bool SameContent(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (fs::file_size(path, ec) != bytes.size() || ec) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    return in.good() && old.str() == bytes;
}

}  // namespace

bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    if (SameContent(path, bytes)) return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Sits beside the target so the rename stays on one file system; the process id keeps parallel
    // runs apart.
    const fs::path temp = path.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing first flushes the buffer, so the check below also catches late write errors.
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temp.string().c_str());
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "cannot replace %s: %s\n", path.string().c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace asset_file
