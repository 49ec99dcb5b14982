/*
 * Provides the controls page's layout file and loads it, with the template's text as the fallback.
 * MakeControlSettingsFile belongs before LoadControlSettingsPage, but its failure does not prevent
 * the load, which reads the template by itself. Failures go to ReportDataProblem.
 */
#include "ui/options/control_settings_file.h"

#include "core/helpers/data_text.h"
#include "core/settings/user_folder.h"
#include "core/sys/file_utils.h"
#include "platform/files.h"
#include "ui/menu/menu.h"

const char* const kControlSettingsTemplate = "data\\menu\\ControlSettings_template.txt";

std::string GetControlSettingsPath() { return GetUserFolder("Tarvels") + "\\ControlSettings.txt"; }

bool MakeControlSettingsFile(const std::string& userPath) {
    const std::string target = HostPath(userPath);
    // A file already there counts as success, whatever it contains; its content is judged only on
    // loading.
    if (PlatformFileExists(target)) return true;
    if (PlatformCopyFileIfAbsent(HostPath(kControlSettingsTemplate), target)) return true;
    ReportDataProblem(userPath + ": cannot make the controls page from " + kControlSettingsTemplate);
    return false;
}

bool LoadControlSettingsPage(Menu* page, const std::string& userPath) {
    // Loading is not enough: a file that gives no widget also falls through to the template, which
    // must pass the same test.
    if (page->Load(userPath) && page->GetWidgetCount() > 0) return true;
    ReportDataProblem(userPath + ": cannot be read; the controls page shows " + kControlSettingsTemplate);
    std::string text;
    const FileReadResult read = ReadFileLimited(kControlSettingsTemplate, kMaxDataFileBytes, &text);
    if (read == FileReadResult::kRead && page->LoadFromText(userPath, text) && page->GetWidgetCount() > 0)
        return true;
    ReportDataProblem(std::string(kControlSettingsTemplate) + ": cannot be read; the controls page is empty");
    return false;
}
