#include "core/settings/user_folder.h"

#include <mutex>

#include "platform/files.h"

namespace {

std::mutex g_OverrideLock;
std::string g_DocumentsOverride;

}  // namespace

void SetUserFolderOverride(const std::string& documentsFolder) {
    std::lock_guard<std::mutex> lock(g_OverrideLock);
    g_DocumentsOverride = documentsFolder;
}

std::string GetUserFolder(const std::string& name) {
    std::string documents;
    {
        std::lock_guard<std::mutex> lock(g_OverrideLock);
        documents = g_DocumentsOverride;
    }
    bool found;
    if (!documents.empty())
        found = PlatformCreateDirectory(documents);
    else
        found = PlatformGetDocumentsFolder(&documents);
    std::string folder;
    if (found) folder = PlatformPathAppend(documents, name);
    // Without a documents folder every per-user file lies directly in
    // "userdata\" below the working directory (the name is not appended).
    if (folder.empty()) folder = "userdata\\";
    PlatformCreateDirectory(HostPath(folder));
    return folder;
}
