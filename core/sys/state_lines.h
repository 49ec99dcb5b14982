#pragma once
// Lines for the end-to-end checks: when the environment variable
// KORRIN_STATE_LINES names a file, the game appends "name: value" to it each
// time a value it shows changes (the screen and its page, the HUD's texts,
// the view mode), so a check reads what the player is shown instead of
// guessing it from pixels. A file rather than standard output: a Windows GUI
// program's output does not reliably reach the check under Wine. Without the
// variable (players) nothing is written. Main thread only.
#include <map>
#include <string>

class StateLines {
public:
    // An empty path writes nothing.
    explicit StateLines(std::string path);

    bool IsOn() const { return !path.empty(); }
    // Appends "name: value" when value differs from the last one reported
    // under name (or none was).
    void Report(const std::string& name, const std::string& value);
    // Appends the line as it stands.
    void Write(const std::string& line);

private:
    std::string path;
    std::map<std::string, std::string> last;
};

// The game's own, from KORRIN_STATE_LINES (read once).
StateLines& GetStateLines();
inline bool StateLinesOn() { return GetStateLines().IsOn(); }
inline void ReportState(const std::string& name, const std::string& value) { GetStateLines().Report(name, value); }
