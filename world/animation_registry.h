#pragma once
// Skeletal animations: one text file per animation, named in a listing
// (data\animations\list.txt) that start-up reads once. An animation is
// loaded the first time something plays it and stays in memory, shared by
// every soldier; players keep pointers to the records, which never move.
// Names of animations compare without regard to case. Main thread only.
#include <string>
#include <vector>

#include "core/math/types.h"

class DataTextReader;

struct AnimationListEntry {
    std::string name;
    std::string file;  // a path inside data\, as the listing writes it
};

// One key of a track: the bone's local rotation and position, and a time.
// For keys 1 to n-1 the time is the key's time on the track; key 0's time
// is the span from the last key back to key 0, which closes the loop.
// Playback starts at the last key, so one loop lasts time(n-1).
struct AnimationKey {
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 position{0.0f, 0.0f, 0.0f};
    float time = 0.0f;
};

struct AnimationTrack {
    std::string bone;  // the model node it drives, matched exactly
    std::vector<AnimationKey> keys;
};

struct AnimationData {
    std::string name;  // the key under which the record is found
    std::vector<AnimationTrack> tracks;
    float length = 0.0f;    // seconds; mode 0 plays length x a factor
    float playTime = 0.0f;  // seconds a one-shot plays in mode 1
};

// The listing path, "data\animations\list.txt" unless a test points it
// elsewhere.
extern std::string g_AnimationListPath;

// Limits of the readers. Every span between keys is at least
// kMinAnimationKeySpan, so playback always moves on.
constexpr int kMaxAnimationEntries = 256;
constexpr int kMaxAnimationTracks = 64;
constexpr int kMaxAnimationKeys = 1024;
constexpr float kMinAnimationKeySpan = 0.001f;
constexpr float kMaxAnimationSeconds = 3600.0f;
constexpr float kMaxAnimationOffset = 1000.0f;

class AnimationRegistry {
public:
    // Reads the listing, appending its entries; false when it cannot be opened.
    static bool LoadList();
    // The first loaded record of that name; stored in out when out is given.
    static bool FindLoaded(const std::string& name, AnimationData** out);
    // The file of the first listed entry of that name.
    static bool FindFile(const std::string& name, std::string* file);
    // Loads a listed animation unless it is loaded; true when it is loaded
    // afterwards. A file that cannot be opened leaves nothing behind.
    static bool Load(const std::string& name);
    // The length of a loaded animation; false when it is not loaded (it is
    // not loaded here).
    static bool GetAnimationLength(const std::string& name, float* length);
    // Load on every name in order; how many succeeded.
    static int LoadAll(const std::vector<std::string>& names);
    // Destroys every loaded record (players must not hold any).
    static void UnloadAll();

    // The listing as read, and its removal (tests, reloads).
    static const std::vector<AnimationListEntry>& GetList();
    static void ClearList();
};

// Reads one animation file's words into out (which starts empty). Problems
// are reported through the reader; reading stops at the first word that
// cannot be read, keeping every complete key before it, and key values
// that would stop playback or distort bones are mended.
void ReadAnimationFile(DataTextReader& in, AnimationData* out);
// Reads a listing into entries (appending); unsafe paths are left out.
void ReadAnimationList(DataTextReader& in, std::vector<AnimationListEntry>* entries);
