/*
 * Maps animation names to files and keeps the parsed animations in memory. LoadList fills the
 * listing first; Load then looks a name up there, parses its text file and appends the record, and
 * FindLoaded hands out pointers into that store. Values out of range are reported and mended, and
 * a file that breaks off keeps what was read before the break. The pointers hold until UnloadAll,
 * and names are compared without regard to ASCII case.
 */
#include "world/animation_registry.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

#include "core/helpers/data_text.h"
#include "core/sys/string_utils.h"

// Read at each LoadList call, so a new path takes effect at the next one.
std::string g_AnimationListPath = "data\\animations\\list.txt";

namespace {

std::vector<AnimationListEntry> g_list;
// A list, so records never move while players point at them.
std::list<AnimationData> g_loaded;
// Files already reported as unopenable, so a missing file that is asked
// for every time a soldier starts the animation is reported once.
std::set<std::string> g_reportedMissing;

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

std::string Text(float v) { return std::to_string(v); }

// A count read from the file, bounded; false when it could not be read.
bool ReadCount(DataTextReader& in, const char* what, int limit, int* count) {
    // Wider than the result, so that a count too large for an int can be compared with the limit
    // before it is narrowed.
    long long value = 0;
    if (!in.ReadInt(&value)) {
        in.Problem(std::string("expected the ") + what + " (a whole number); reading stops");
        return false;
    }
    // A count out of range is mended and still returns true: with a limit of 100, -3 becomes 0 and
    // 250 becomes 100.
    if (value < 0) {
        in.Problem(std::string("the ") + what + " " + std::to_string(value) + " is negative; 0 used");
        value = 0;
    } else if (value > limit) {
        in.Problem(std::string("the ") + what + " " + std::to_string(value) + " is more than " +
                   std::to_string(limit) + "; the first " + std::to_string(limit) + " read");
        value = limit;
    }
    *count = static_cast<int>(value);
    return true;
}

// Consumes one word without checking its text, so a label holds a place in the format but its
// spelling does not matter.
bool SkipLabel(DataTextReader& in, const char* before) {
    std::string word;
    if (in.ReadWord(&word)) return true;
    in.Problem(std::string("the file ends before ") + before);
    return false;
}

// Takes a label and then a number. False means that reading cannot go on, while a value out of
// range is clamped and returns true.
bool ReadSeconds(DataTextReader& in, const char* what, float* out) {
    if (!SkipLabel(in, what)) return false;
    if (!in.ReadFloat(out)) {
        in.Problem(std::string("expected the ") + what + " (a number); reading stops");
        *out = 0.0f;
        return false;
    }
    if (*out < 0.0f || *out > kMaxAnimationSeconds) {
        const float clamped = std::min(std::max(*out, 0.0f), kMaxAnimationSeconds);
        in.Problem(std::string("the ") + what + " " + Text(*out) + " is outside 0 to " +
                   Text(kMaxAnimationSeconds) + "; " + Text(clamped) + " used");
        *out = clamped;
    }
    return true;
}

// The eight numbers are the rotation as w, x, y, z, the position as x, y, z, and the time. The key
// is filled only once all eight have been read.
bool ReadKey(DataTextReader& in, AnimationKey* key) {
    float v[8];
    for (float& f : v)
        if (!in.ReadFloat(&f)) return false;
    key->rotation = Quaternion{v[0], v[1], v[2], v[3]};
    key->position = Vector3{v[4], v[5], v[6]};
    key->time = v[7];
    return true;
}

// Rotations must be unit quaternions (others would scale and shear the
// bone) and offsets stay within the world.
void MendKeyPose(DataTextReader& in, const std::string& bone, int index, AnimationKey* key) {
    Quaternion& q = key->rotation;
    // In double: the squares of large float components would overflow.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double length = std::sqrt(w * w + x * x + y * y + z * z);
    if (length < 0.000001) {
        in.Problem("track " + bone + " key " + std::to_string(index) + ": a zero rotation; no rotation used");
        q = Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    } else {
        // The rotation is normalized either way, but only a length more than 0.01 off is reported:
        // 1.005 is corrected silently, while (2, 0, 0, 0) is reported and becomes (1, 0, 0, 0).
        if (std::fabs(length - 1.0) > 0.01)
            in.Problem("track " + bone + " key " + std::to_string(index) + ": rotation of length " +
                       Text(static_cast<float>(length)) + " made unit length");
        q = Quaternion{static_cast<float>(w / length), static_cast<float>(x / length), static_cast<float>(y / length),
                       static_cast<float>(z / length)};
    }
    float* p[3] = {&key->position.x, &key->position.y, &key->position.z};
    // Each component is clamped on its own, so clamping can change the direction of the offset as
    // well as its length.
    for (float* c : p)
        if (std::fabs(*c) > kMaxAnimationOffset) {
            in.Problem("track " + bone + " key " + std::to_string(index) + ": position " + Text(*c) +
                       " beyond " + Text(kMaxAnimationOffset) + "; clamped");
            *c = std::min(std::max(*c, -kMaxAnimationOffset), kMaxAnimationOffset);
        }
}

// Key 0's time is the wrapping span and every later time must pass the one
// before it: a span of 0 or less would stop playback for good.
void MendKeyTimes(DataTextReader& in, AnimationTrack* track) {
    // The player holds a single key without reading its time, so there is nothing to mend.
    if (track->keys.size() < 2) return;
    bool mended = false;
    // Starting from 0 puts key 0 at one shortest span or later. If that span were 0.01, the times
    // 0, 0, 1 would become 0.01, 0.02, 1.
    float previous = 0.0f;
    for (AnimationKey& key : track->keys) {
        // Beyond an hour a float can no longer hold the shortest span.
        if (key.time > kMaxAnimationSeconds) {
            key.time = kMaxAnimationSeconds;
            mended = true;
        }
        // Runs after the cap, so that several keys beyond the limit still end up one shortest span
        // apart instead of sharing a time.
        if (key.time < previous + kMinAnimationKeySpan) {
            key.time = previous + kMinAnimationKeySpan;
            mended = true;
        }
        previous = key.time;
    }
    if (mended)
        in.Problem("track " + track->bone + ": key times must rise from a first time above 0, within " +
                   Text(kMaxAnimationSeconds) + " s; mended to rise by " + Text(kMinAnimationKeySpan) + " at least");
}

}  // namespace

// Expects a label before each of the name, length, play time and track count, then for each track
// a label and bone name, a label and key count, and a label before the keys. out is filled as
// reading goes, so an early return leaves in it the parts read so far.
void ReadAnimationFile(DataTextReader& in, AnimationData* out) {
    if (!SkipLabel(in, "the name")) return;
    if (!in.ReadWord(&out->name)) {
        in.Problem("the file ends before the name");
        return;
    }
    if (!ReadSeconds(in, "length", &out->length)) return;
    if (!ReadSeconds(in, "play time", &out->playTime)) return;
    int trackCount = 0;
    if (!SkipLabel(in, "the track count") || !ReadCount(in, "track count", kMaxAnimationTracks, &trackCount)) return;
    for (int t = 0; t < trackCount; ++t) {
        AnimationTrack track;
        if (!SkipLabel(in, "a track") || !in.ReadWord(&track.bone)) {
            in.Problem("the file holds " + std::to_string(t) + " of its " + std::to_string(trackCount) + " tracks");
            return;
        }
        int keyCount = 0;
        const bool counted = SkipLabel(in, "the key count") && ReadCount(in, "key count", kMaxAnimationKeys, &keyCount) &&
                             SkipLabel(in, "the keys");
        bool complete = counted;
        for (int k = 0; complete && k < keyCount; ++k) {
            AnimationKey key;
            if (!ReadKey(in, &key)) {
                in.Problem("track " + track.bone + " holds " + std::to_string(k) + " of its " +
                           std::to_string(keyCount) + " keys (8 numbers each); reading stops");
                complete = false;
                break;
            }
            MendKeyPose(in, track.bone, k, &key);
            track.keys.push_back(key);
        }
        // Waits until the keys are in, because each time is checked against the mended one before
        // it.
        MendKeyTimes(in, &track);
        // A track cut short is kept with its complete keys, and only then does reading end.
        out->tracks.push_back(std::move(track));
        if (!complete) return;
    }
}

// Expects a label, the count, one more word, and then a name and a file for each entry. Entries
// read before a break stay in the result.
void ReadAnimationList(DataTextReader& in, std::vector<AnimationListEntry>* entries) {
    std::string word;
    if (!in.ReadWord(&word)) {
        in.Problem("the listing is empty");
        return;
    }
    int count = 0;
    if (!ReadCount(in, "animation count", kMaxAnimationEntries, &count)) return;
    if (!in.ReadWord(&word)) {
        if (count > 0) in.Problem("the listing ends before its entries");
        return;
    }
    for (int i = 0; i < count; ++i) {
        AnimationListEntry entry;
        if (!in.ReadWord(&entry.name) || !in.ReadWord(&entry.file)) {
            in.Problem("the listing holds " + std::to_string(i) + " of its " + std::to_string(count) +
                       " entries (a name and a file each)");
            return;
        }
        if (!IsDataFilePath(entry.file)) {
            in.Problem("animation " + entry.name + ": \"" + entry.file + "\" is not a file inside data\\; left out");
            // A rejected path costs only its own entry: both of its words are already consumed, so
            // the next pair lines up.
            continue;
        }
        entries->push_back(entry);
    }
}

// Appends to the listing without clearing it first; where a name occurs twice, FindEntry returns
// the earlier entry.
bool AnimationRegistry::LoadList() {
    DataTextReader in;
    if (!in.Open(g_AnimationListPath)) return false;
    ReadAnimationList(in, &g_list);
    return true;
}

// out may be null when only presence matters, as in Load.
bool AnimationRegistry::FindLoaded(const std::string& name, AnimationData** out) {
    for (AnimationData& data : g_loaded)
        if (SameName(data.name, name)) {
            if (out) *out = &data;
            return true;
        }
    return false;
}

namespace {

// The pointer leads into the vector behind g_list and holds only until the listing changes.
const AnimationListEntry* FindEntry(const std::string& name) {
    for (const AnimationListEntry& entry : g_list)
        if (SameName(entry.name, name)) return &entry;
    return nullptr;
}

}  // namespace

bool AnimationRegistry::FindFile(const std::string& name, std::string* file) {
    const AnimationListEntry* entry = FindEntry(name);
    if (!entry) return false;
    if (file) *file = entry->file;
    return true;
}

bool AnimationRegistry::Load(const std::string& name) {
    // Checked before the listing, so an animation already in memory still counts as loaded after
    // ClearList.
    if (FindLoaded(name, nullptr)) return true;
    const AnimationListEntry* entry = FindEntry(name);
    if (!entry) return false;
    DataTextReader in;
    if (!in.Open(entry->file)) {
        // insert tells whether the file is new to the set, so only the first failure is reported,
        // yet each call tries to open the file again.
        if (g_reportedMissing.insert(entry->file).second)
            ReportDataProblem(entry->file + ": animation " + entry->name + " cannot be read");
        return false;
    }
    AnimationData data;
    // Gives back no success flag: a file that breaks off, even before its name, still yields a
    // record, and Load returns true.
    ReadAnimationFile(in, &data);
    // Found again by its listing name: a record under another name would be
    // read again, and appended again, every time it is played.
    if (!SameName(data.name, entry->name)) {
        in.Problem("the animation calls itself \"" + data.name + "\"; kept as " + entry->name +
                   ", the name the listing gives it");
        data.name = entry->name;
    }
    g_loaded.push_back(std::move(data));
    return true;
}

// Answers only for animations in memory and does not load one; length is left alone when the
// result is false.
bool AnimationRegistry::GetAnimationLength(const std::string& name, float* length) {
    AnimationData* data = nullptr;
    if (!FindLoaded(name, &data)) return false;
    if (length) *length = data->length;
    return true;
}

// Counts names that are available afterwards, not files read: a loadable name given twice counts
// twice, and names that fail are passed over.
int AnimationRegistry::LoadAll(const std::vector<std::string>& names) {
    int loaded = 0;
    for (const std::string& name : names)
        if (Load(name)) ++loaded;
    return loaded;
}

// Frees the records, so play entries that point at them must be gone before this call. Clearing
// the second set lets a file that is still missing be reported once more.
void AnimationRegistry::UnloadAll() {
    g_loaded.clear();
    g_reportedMissing.clear();
}

// Refers to the live listing, so later LoadList and ClearList calls change what the holder sees.
const std::vector<AnimationListEntry>& AnimationRegistry::GetList() { return g_list; }

void AnimationRegistry::ClearList() { g_list.clear(); }
