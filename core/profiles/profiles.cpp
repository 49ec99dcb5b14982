// Player profiles and the text file they are stored in.
#include "core/profiles/profiles.h"

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <type_traits>

#include "core/settings/user_folder.h"
#include "platform/files.h"

std::vector<Profile> g_Profiles;
bool g_BindingsChanged = false;

namespace {

const char kTerminator[] = "shitty";
// Actions stored in the file, in this order (exactly fifteen lines).
const int kStoredActions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 23, 24};
constexpr int kStoredBindingLines = 15;
// Far above the missions of any game type; bounds what a damaged file can
// make us allocate.
constexpr long long kMaxMissionEntries = 1000;

// Reads the file line by line. Once a line is missing every later read
// fails, so a short file leaves the remaining fields at their defaults.
class LineReader {
public:
    explicit LineReader(std::istream& in) : m_in(in) {}
    bool Next(std::string* line) {
        if (m_ended) return false;
        if (!std::getline(m_in, *line)) {
            m_ended = true;
            return false;
        }
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
    }

private:
    std::istream& m_in;
    bool m_ended = false;
};

std::istringstream NumberStream(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return in;
}

template <class T>
bool ParseNumber(const std::string& text, T* out) {
    std::istringstream in = NumberStream(text);
    T value{};
    if (!(in >> value)) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    *out = value;
    return true;
}

template <class T>
void ReadNumberLine(LineReader& reader, T* out) {
    std::string line;
    if (reader.Next(&line)) ParseNumber(line, out);
}

void ReadBoolLine(LineReader& reader, bool* out) {
    int value = 0;
    std::string line;
    if (reader.Next(&line) && ParseNumber(line, &value)) *out = value != 0;
}

// "count[ unlocked value]...": as many entries as the line holds, at most
// the count.
void ReadMissionLine(LineReader& reader, std::vector<MissionProgress>* list) {
    std::string line;
    if (!reader.Next(&line)) return;
    std::istringstream in = NumberStream(line);
    long long count = 0;
    if (!(in >> count) || count <= 0) return;
    if (count > kMaxMissionEntries) count = kMaxMissionEntries;
    for (long long i = 0; i < count; ++i) {
        int unlocked = 0;
        float value = 0.0f;
        if (!(in >> unlocked >> value) || !std::isfinite(value)) break;
        list->push_back({unlocked != 0, value});
    }
}

// "action kind1 code1 kind2 code2". Inputs that do not exist keep what the
// map holds (the defaults), so no stored code indexes past a device state.
void ReadBindingLine(LineReader& reader, BindingMap* bindings) {
    std::string line;
    if (!reader.Next(&line)) return;
    std::istringstream in = NumberStream(line);
    int action = 0, kind1 = 0, code1 = 0, kind2 = 0, code2 = 0;
    if (!(in >> action >> kind1 >> code1 >> kind2 >> code2)) return;
    if (action < 0 || action > kMaxAction) return;
    Binding& b = (*bindings)[action];
    if (IsValidInput(kind1, code1)) {
        b.kind1 = kind1;
        b.code1 = code1;
    }
    if (IsValidInput(kind2, code2)) {
        b.kind2 = kind2;
        b.code2 = code2;
    }
}

Profile NewProfile(const std::string& name) {
    Profile profile;
    profile.name = name;
    ControlBindings::FillDefaultBindings(profile.bindings);
    return profile;
}

// False when the name line is missing: the file holds no more profiles.
bool ReadProfile(LineReader& reader, Profile* profile) {
    std::string name;
    if (!reader.Next(&name)) return false;
    *profile = NewProfile(name);
    ReadNumberLine(reader, &profile->number);
    ReadNumberLine(reader, &profile->playTime);
    ReadNumberLine(reader, &profile->statistic);
    for (auto& list : profile->missions) ReadMissionLine(reader, &list);

    bool storedJoystickMode = false;
    ReadBoolLine(reader, &storedJoystickMode);
    if (g_ControlBindings.joystickPresent || !storedJoystickMode) {
        profile->joystickMode = storedJoystickMode;
        for (int i = 0; i < kStoredBindingLines; ++i) ReadBindingLine(reader, &profile->bindings);
    } else {
        // Stored for a joystick this machine does not have: the keyboard
        // and mouse defaults instead, the stored lines skipped.
        profile->joystickMode = false;
        std::string skipped;
        for (int i = 0; i < kStoredBindingLines; ++i) reader.Next(&skipped);
    }

    ReadNumberLine(reader, &profile->mouseSensitivity);
    ReadBoolLine(reader, &profile->invertY);
    return true;
}

std::string SingleLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

std::string FormatProfiles(const std::vector<Profile>& profiles) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << profiles.size() << '\n';
    for (const Profile& p : profiles) {
        out << SingleLine(p.name) << '\n';
        out << p.number << '\n';
        out.precision(15);
        out << p.playTime << '\n';
        out.precision(6);
        out << p.statistic << '\n';
        for (const auto& list : p.missions) {
            out << list.size();
            for (const MissionProgress& m : list) out << ' ' << (m.unlocked ? 1 : 0) << ' ' << m.value;
            out << '\n';
        }
        out << (p.joystickMode ? 1 : 0) << '\n';
        for (int action : kStoredActions) {
            const auto it = p.bindings.find(action);
            const Binding b = it != p.bindings.end() ? it->second : Binding();
            out << action << ' ' << b.kind1 << ' ' << b.code1 << ' ' << b.kind2 << ' ' << b.code2
                << '\n';
        }
        out << p.mouseSensitivity << '\n';
        out << (p.invertY ? 1 : 0) << '\n';
    }
    out << kTerminator << '\n';
    return out.str();
}

}  // namespace

std::string GetProfilesPath() { return HostPath(GetUserFolder("Tarvels") + "\\profiles.prof"); }

bool LoadProfilesFromFile(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file.is_open()) return false;
    LineReader reader(file);

    g_Profiles.clear();
    std::string line;
    long long count = 0;
    if (reader.Next(&line) && !ParseNumber(line, &count)) count = 0;
    if (count > kMaxProfiles) count = kMaxProfiles;
    for (long long i = 0; i < count; ++i) {
        Profile profile;
        if (!ReadProfile(reader, &profile)) break;
        g_Profiles.push_back(std::move(profile));
    }
    g_BindingsChanged = true;
    return true;
}

bool SaveProfilesToFile(const std::string& hostPath) {
    return WriteFileAtomically(hostPath, FormatProfiles(g_Profiles));
}

void LoadProfiles() { LoadProfilesFromFile(GetProfilesPath()); }

bool SaveProfiles() { return SaveProfilesToFile(GetProfilesPath()); }

bool AddProfile(const std::string& name) {
    if (g_Profiles.size() >= static_cast<size_t>(kMaxProfiles)) return false;
    g_Profiles.push_back(NewProfile(name));
    g_BindingsChanged = true;
    return true;
}

bool DeleteProfile(int index) {
    if (g_Profiles.empty() || static_cast<unsigned>(index) >= g_Profiles.size()) return false;
    g_Profiles.erase(g_Profiles.begin() + index);
    return true;
}

Profile* FindProfile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_Profiles.size()) return nullptr;
    return &g_Profiles[static_cast<size_t>(index)];
}
