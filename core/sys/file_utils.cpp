/*
 * Reads files whole or line by line through OpenGameFile, creates folder chains and forwards the
 * file dialogs to the platform. Each reader opens in binary mode and does its own line-end
 * handling, so the C library's text translation plays no part. The open FILE belongs to a
 * unique_ptr with FileCloser, which closes it on every return path. ReadFileLines is the one
 * layered reader: it splits what ReadFileToString returns.
 */
#include "core/sys/file_utils.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "core/sys/string_utils.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

void CreateDirectoriesForPath(const std::string& path) {
    const std::string host = HostPath(path);
    // Parents come first: "a\b\c.txt" creates "a", then "a\b". Starting at 1 keeps a leading
    // separator from producing an empty name, and the second test skips doubled separators.
    for (size_t i = 1; i < host.size(); ++i)
        if (IsSeparator(host[i]) && !IsSeparator(host[i - 1])) PlatformCreateDirectory(host.substr(0, i));
}

std::string ReadFileToString(const std::string& path, bool binary) {
    std::unique_ptr<FILE, FileCloser> file(OpenGameFile(path, "rb"));
    if (!file) return std::string();
    std::string contents;
    char block[2048];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file.get())) > 0) contents.append(block, got);
    if (binary) return contents;
    std::string text;
    text.reserve(contents.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        // Only a CR directly before LF is dropped; "a\r\nb\r" becomes "a\nb\r".
        if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') continue;
        text += contents[i];
    }
    return text;
}

FileReadResult ReadFileLimited(const std::string& path, size_t maxBytes, std::string* out) {
    out->clear();
    std::unique_ptr<FILE, FileCloser> file(OpenGameFile(path, "rb"));
    if (!file) return FileReadResult::kCannotOpen;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // The size kept so far never exceeds maxBytes, so this subtraction cannot wrap. With
        // maxBytes 5000, a first chunk of 4096 leaves room for 904 more; exactly maxBytes is still
        // accepted.
        if (got > maxBytes - out->size()) {
            out->clear();
            return FileReadResult::kTooLarge;
        }
        out->append(chunk, got);
    }
    // fread returns 0 at the end and on failure alike; only ferror separates them, and a partial
    // read is dropped.
    if (std::ferror(file.get())) {
        out->clear();
        return FileReadResult::kReadError;
    }
    return FileReadResult::kRead;
}

bool ReadTextLines(std::vector<std::string>& lines, const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(OpenGameFile(path, "rb"));
    if (!file) return false;
    std::string line;
    int c;
    for (;;) {
        line.clear();
        bool ended = false;
        while ((c = std::fgetc(file.get())) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            line += static_cast<char>(c);
        }
        // Stripping the CR before the empty test makes a bare CR LF line end the reading too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;  // the first empty line, or the end
        lines.push_back(line);
        if (!ended) break;
    }
    return true;
}

// Unlike ReadTextLines, this replaces the contents of lines, and a file that cannot be opened
// leaves it empty.
void ReadFileLines(std::vector<std::string>& lines, const std::string& path) {
    SplitString(ReadFileToString(path, false), lines, "\n");
}

int GetFileLength(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(OpenGameFile(path, "rb"));
    if (!file) return 0;
    long long length = 0;
    char block[4096];
    size_t got;
    // Counting instead of seeking works for every kind of file and size.
    while ((got = std::fread(block, 1, sizeof(block), file.get())) > 0) length += static_cast<long long>(got);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

std::string OpenFileDialog(const std::string& pattern, const std::string& description, const std::string& title) {
    return PlatformOpenFileDialog(pattern, description, title);
}

std::string SaveFileDialog(const std::string& pattern, const std::string& description, const std::string& title) {
    return PlatformSaveFileDialog(pattern, description, title);
}
