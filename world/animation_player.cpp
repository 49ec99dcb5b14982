/*
 * Turns the list of running animations into one pose per frame. SetModel collects the model's
 * nodes into bones, and Play appends an entry with its own key positions and sample arrays. Update
 * then samples the entries, drops those whose time is up, gathers pointers to the samples per
 * bone, reduces them to one and writes the nodes, in that order. A cross-fade is not an entry but
 * a shared snapshot of the pose, which WriteBones blends away from. Bone indices hold for one
 * binding only, so whatever changes the bones array also raises m_binding.
 */
#include "world/animation_player.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/sys/string_utils.h"
#include "gfx/models/model.h"
#include "world/animation_registry.h"

namespace {

// Serves two tests: an entry that ends or is stopped starts no fade unless its duration is above
// this, and a dot product must lie below the negative of it before a rotation's sign is flipped.
constexpr float kNoFade = 0.00001f;
constexpr float kControlPull = 0.33f;

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

float Dot(const Quaternion& a, const Quaternion& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

Quaternion Add(const Quaternion& a, const Quaternion& b) { return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z}; }

// Divided by its length over all four components; a zero sum (keys that
// cancel) falls back to the given rotation.
Quaternion NormalizedOr(const Quaternion& q, const Quaternion& fallback) {
    const float length = std::sqrt(Dot(q, q));
    // Negated so that a length that is not a number also takes the fallback.
    if (!(length > 0.000001f)) return fallback;
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion out;
    QuaternionSlerp(a, b, t, &out);
    return out;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    Vector3 out;
    Vector3Lerp(&out, a, b, t);
    return out;
}

Quaternion DoubleOf(const Quaternion& p, const Quaternion& q) {
    Quaternion out;
    QuaternionDouble(&out, p, q);
    return out;
}

// The span from key cur to key next: key 0's time closes the loop. Spans
// too short to move playback on (bad data built in code; files are mended
// when read) count as the shortest span.
float Span(const std::vector<AnimationKey>& keys, int cur, int next) {
    // With key times 0.5, 1.0 and 2.0 the spans are 0.5 from key 0 to 1, 1.0 from key 1 to 2, and
    // 0.5 from key 2 back to key 0. A result that is not a number fails the test below and becomes
    // the shortest span.
    const float span = next != 0 ? keys[next].time - keys[cur].time : keys[0].time;
    return span >= kMinAnimationKeySpan ? span : kMinAnimationKeySpan;
}

// Keys at 0.5, 1.0 and 2.0 give 2.0, the last key's time, as long as no span had to be raised to
// the shortest one.
float LoopLength(const std::vector<AnimationKey>& keys) {
    const int n = static_cast<int>(keys.size());
    float total = 0.0f;
    for (int i = 0; i < n; ++i) total += Span(keys, i, (i + 1) % n);
    return total;
}

// Passes over whole loops at once, so a long step cannot keep the advance
// loop below busy; it lands on the same keys.
void SkipWholeLoops(const std::vector<AnimationKey>& keys, float span, float* trackTime) {
    const double loop = LoopLength(keys);
    // Leaves at least one span in hand, because the caller's loop subtracts before it tests. With
    // three spans of 1 and a track time of 8.5, floor(7.5 / 3) = 2 loops are taken off and 2.5
    // remains, which the caller walks in two steps to 0.5.
    if (*trackTime > span + loop)
        *trackTime = static_cast<float>(*trackTime - std::floor((*trackTime - span) / loop) * loop);
}

// Keeps a bone's contributions of the highest priority, then averages
// them pairwise in place into the first.
void KeepTopPriorityAveraged(BoneContribution& c) {
    if (c.priorities.empty()) return;
    const int top = *std::max_element(c.priorities.begin(), c.priorities.end());
    size_t kept = 0;
    for (size_t i = 0; i < c.priorities.size(); ++i)
        if (c.priorities[i] == top) {
            // Compacts in place: kept never passes i, so no element is overwritten before it is
            // read.
            c.rotations[kept] = c.rotations[i];
            c.positions[kept] = c.positions[i];
            c.priorities[kept] = c.priorities[i];
            ++kept;
        }
    c.rotations.resize(kept);
    c.positions.resize(kept);
    c.priorities.resize(kept);
    // Each pass blends neighbours half and half until one value is left, so the weights are not
    // equal and list order counts: three positions a, b, c end as (a + 2b + c) / 4. The results go
    // through the pointers into the entries' own sample arrays, which the next sampling of a track
    // with keys fills again.
    for (size_t m = kept; m >= 2; --m)
        for (size_t i = 1; i < m; ++i) {
            *c.rotations[i - 1] = Slerp(*c.rotations[i - 1], *c.rotations[i], 0.5f);
            *c.positions[i - 1] = Lerp(*c.positions[i - 1], *c.positions[i], 0.5f);
        }
}

// Finds the two inner Bezier points of the span from cur to next. The tangent at a key follows the
// line between its two neighbours, and each point is then pulled back toward its key by
// kControlPull. Rotations follow the same plan, with quaternion doubling and normalized sums in
// place of differences. It is called only for tracks of three or more keys; shorter ones do
// without control points.
void ComputeControls(const AnimationTrack& track, const TrackKeyState& s, Quaternion* rot, Vector3* pos) {
    const int k = static_cast<int>(track.keys.size());
    const AnimationKey& kp = track.keys[s.prev];
    const AnimationKey& kc = track.keys[s.cur];
    const AnimationKey& kn = track.keys[s.next];
    // Wraps past the last key: with 4 keys and next at 3, the key after it is 0.
    const AnimationKey& kn2 = track.keys[(s.next + 1) % k];
    const Quaternion a = NormalizedOr(Add(DoubleOf(kp.rotation, kc.rotation), kn.rotation), kc.rotation);
    const Quaternion a2 = NormalizedOr(Add(DoubleOf(kc.rotation, kn.rotation), kn2.rotation), kn.rotation);
    const Quaternion b = DoubleOf(a2, kn.rotation);
    rot[0] = Slerp(a, kc.rotation, kControlPull);
    rot[1] = Slerp(b, kn.rotation, kControlPull);
    // For x positions 0, 1 and 3 at prev, cur and next, c1 is 1 + 3 / 2 = 2.5, and pulling it 0.33
    // of the way toward 1 gives 2.005.
    const Vector3 c1{kc.position.x + (kn.position.x - kp.position.x) / 2.0f,
                     kc.position.y + (kn.position.y - kp.position.y) / 2.0f,
                     kc.position.z + (kn.position.z - kp.position.z) / 2.0f};
    const Vector3 c2{kn.position.x - (kn2.position.x - kc.position.x) / 2.0f,
                     kn.position.y - (kn2.position.y - kc.position.y) / 2.0f,
                     kn.position.z - (kn2.position.z - kc.position.z) / 2.0f};
    pos[0] = Lerp(c1, kc.position, kControlPull);
    pos[1] = Lerp(c2, kn.position, kControlPull);
}

}  // namespace

// Playing entries survive a new binding and keep their node pointers; tracks whose node matches no
// new bone stop contributing. A null model, or one without a root, leaves no bones.
void AnimationPlayer::SetModel(Model* m) {
    if (bound) {
        bones.clear();
        snapshot.clear();
    }
    // A new skeleton: what was left out belonged to the old one, and the
    // node pool hands its freed addresses to the new nodes.
    excluded.clear();
    model = m;
    // Raised even when no bones result, so that each entry looks its indices up again before they
    // are used.
    ++m_binding;
    ModelNode* root = m ? m->GetRootNode() : nullptr;
    if (root) {
        std::list<ModelNode*> nodes;
        root->CollectDescendants(nodes);
        for (ModelNode* node : nodes) {
            bones.push_back(BoneState{node, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
            // bones and snapshot share one index, so they must grow and shrink together.
            snapshot.push_back(bones.back());
        }
    }
    bound = true;
}

bool AnimationPlayer::Play(const std::string& name, int priority, float speed, int mode, float time, float fadeOut) {
    AnimationData* animation = nullptr;
    if (!AnimationRegistry::FindLoaded(name, &animation)) {
        if (!AnimationRegistry::Load(name) || !AnimationRegistry::FindLoaded(name, &animation)) return false;
    }
    if (!PlayLoaded(animation, mode, time)) return false;
    // PlayLoaded has just appended this entry with priority 0, speed 1 and no fade; the caller's
    // values replace those.
    PlayEntry& entry = playing.back();
    entry.fadeOut = fadeOut;
    entry.priority = priority;
    entry.speed = speed;
    return true;
}

// The entry borrows the record and sizes its arrays by the track count, so the record must stay
// loaded, with its tracks unchanged, for as long as the entry is in the list.
bool AnimationPlayer::PlayLoaded(AnimationData* animation, int mode, float time) {
    if (!animation) return false;
    playing.emplace_back();
    PlayEntry& entry = playing.back();
    entry.animation = animation;
    if (mode == 0) {
        entry.mode = 2;
        // Here time counts repeats: a length of 1.5 s and a time of 2 give 3 s. Storing mode 2
        // makes the limit count down.
        entry.time = animation->length * time;
    } else if (mode == 1) {
        entry.mode = 2;
        entry.time = animation->playTime;
    } else {
        entry.mode = mode;
        entry.time = time;
    }
    const size_t tracks = animation->tracks.size();
    entry.nodes.assign(tracks, nullptr);
    entry.keyStates.assign(tracks, TrackKeyState{});
    entry.rotations.assign(tracks, Quaternion{1.0f, 0.0f, 0.0f, 0.0f});
    entry.positions.assign(tracks, Vector3{0.0f, 0.0f, 0.0f});
    entry.controlRotations.assign(2 * tracks, Quaternion{1.0f, 0.0f, 0.0f, 0.0f});
    entry.controlPositions.assign(2 * tracks, Vector3{0.0f, 0.0f, 0.0f});
    entry.trackTimes.assign(tracks, 0.0f);
    for (size_t t = 0; t < tracks; ++t) {
        const AnimationTrack& track = animation->tracks[t];
        if (model) entry.nodes[t] = model->FindNode(track.bone);
        const int k = static_cast<int>(track.keys.size());
        // Playback begins on the closing span, from the last key to key 0: 4 keys give prev 2, cur
        // 3 and next 0. The negative indices that fewer than 2 keys produce are not used, because
        // sampling leaves such tracks before it reads them.
        entry.keyStates[t] = TrackKeyState{k - 2, k - 1, 0};
        if (k >= 3) ComputeControls(track, entry.keyStates[t], &entry.controlRotations[2 * t], &entry.controlPositions[2 * t]);
    }
    return true;
}

// Advances each track's own clock by d and leaves the local pose in rotations and positions. The
// clocks are independent, so tracks with different loop lengths within one animation shift against
// each other over time.
void AnimationPlayer::SampleTracks(PlayEntry& entry, float d) {
    const std::vector<AnimationTrack>& tracks = entry.animation->tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const std::vector<AnimationKey>& keys = tracks[t].keys;
        const int k = static_cast<int>(keys.size());
        if (k == 0) continue;
        if (k == 1) {
            entry.rotations[t] = keys[0].rotation;
            entry.positions[t] = keys[0].position;
            continue;
        }
        TrackKeyState& s = entry.keyStates[t];
        float& trackTime = entry.trackTimes[t];
        trackTime += d;
        float span = Span(keys, s.cur, s.next);
        if (trackTime > span) {
            SkipWholeLoops(keys, span, &trackTime);
            // Steps one key at a time and carries the remainder over: with spans of 0.5, a track
            // time of 0.7 becomes 0.2 in the next span.
            do {
                trackTime -= span;
                s.prev = (s.prev + 1) % k;
                s.cur = (s.cur + 1) % k;
                s.next = (s.next + 1) % k;
                span = Span(keys, s.cur, s.next);
            } while (span < trackTime);
            // The control points depend only on the key indices, so they are computed again when a
            // key is passed and reused on the frames between.
            if (k >= 3) ComputeControls(tracks[t], s, &entry.controlRotations[2 * t], &entry.controlPositions[2 * t]);
        }
        // After a forward step the track time is at most the span, which keeps u between 0 and 1.
        const float u = trackTime / span;
        const AnimationKey& kc = keys[s.cur];
        const AnimationKey& kn = keys[s.next];
        if (k == 2) {
            entry.rotations[t] = Slerp(kc.rotation, kn.rotation, u);
            entry.positions[t] = Lerp(kc.position, kn.position, u);
            continue;
        }
        // Cubic Bezier by de Casteljau.
        Quaternion r[4] = {kc.rotation, entry.controlRotations[2 * t], entry.controlRotations[2 * t + 1], kn.rotation};
        Vector3 p[4] = {kc.position, entry.controlPositions[2 * t], entry.controlPositions[2 * t + 1], kn.position};
        for (int level = 3; level > 0; --level)
            for (int i = 0; i < level; ++i) {
                // Slot i is overwritten while slot i + 1 still holds the previous level's value,
                // so i has to ascend. Three passes reduce four points to the one in slot 0.
                r[i] = Slerp(r[i], r[i + 1], u);
                p[i] = Lerp(p[i], p[i + 1], u);
            }
        // Rounding in the six interpolations can leave the length slightly off 1, and WriteBones
        // later builds a matrix from this rotation.
        entry.rotations[t] = NormalizedOr(r[0], kc.rotation);
        entry.positions[t] = p[0];
    }
}

// FindBoneIndex is a linear search, so its results are kept until the binding number changes. A
// new entry carries binding 0 while the player's count starts at 1, so its first call fills the
// cache.
void AnimationPlayer::CacheBoneIndices(PlayEntry& entry) {
    if (entry.boneIndexBinding == m_binding && entry.boneIndices.size() == entry.nodes.size()) return;
    entry.boneIndices.resize(entry.nodes.size());
    for (size_t t = 0; t < entry.nodes.size(); ++t) {
        int bone = entry.nodes[t] ? FindBoneIndex(entry.nodes[t]) : -1;
        // A track may still name a node that came off and was freed; a new
        // node at that address is a bone of its own name, not the track's.
        if (bone >= 0 && !SameName(bones[static_cast<size_t>(bone)].node->name, entry.animation->tracks[t].bone))
            bone = -1;
        entry.boneIndices[t] = bone;
    }
    entry.boneIndexBinding = m_binding;
}

bool AnimationPlayer::IsExcluded(const ModelNode* node) const {
    return std::find(excluded.begin(), excluded.end(), node) != excluded.end();
}

// The fade clock moves before entries retire, so a fade begun by an entry ending in this call
// starts at 0 and this frame still shows the snapshot. Gathering comes after retiring, so that no
// gathered pointer leads into an erased entry.
void AnimationPlayer::Update(float dt) {
    // A bad step would otherwise stay in the track times it was added to.
    if (!std::isfinite(dt)) dt = 0.0f;
    // The cross-fade's clock runs on frame time.
    if (smoothing) {
        smoothTime += dt;
        if (smoothTime >= smoothDuration) smoothing = false;
    }
    SampleAndRetireEntries(dt);
    GatherContributions();
    for (BoneContribution& c : m_contributions) KeepTopPriorityAveraged(c);
    WriteBones();
}

void AnimationPlayer::SampleAndRetireEntries(float dt) {
    for (auto it = playing.begin(); it != playing.end();) {
        PlayEntry& entry = *it;
        float d = dt * entry.speed;
        // A finite dt times a very large speed can still overflow.
        if (!std::isfinite(d)) d = 0.0f;
        SampleTracks(entry, d);
        if (entry.mode != 3) {
            // The time left runs at the animation's speed too: 3 s at speed 2 last 1.5 s of frame
            // time.
            entry.time -= d;
            // Not (time >= 0): a time that is not a number ends too.
            if (!(entry.time >= 0.0f)) {
                // The fade starts from bones, which still hold the pose of the last Update; the
                // sample just taken is dropped with the entry.
                if (entry.fadeOut > kNoFade) StartSmoother(entry.fadeOut);
                it = playing.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void AnimationPlayer::GatherContributions() {
    if (m_contributions.size() != bones.size()) m_contributions.resize(bones.size());
    for (BoneContribution& c : m_contributions) {
        // Last frame's pointers may lead into entries erased since, so they are removed before
        // anything reads them.
        c.rotations.clear();
        c.positions.clear();
        c.priorities.clear();
    }
    for (PlayEntry& entry : playing) {
        CacheBoneIndices(entry);
        for (size_t t = 0; t < entry.nodes.size(); ++t) {
            const int bone = entry.boneIndices[t];
            if (bone < 0) continue;  // no node, or not one of the animated bones
            BoneContribution& c = m_contributions[static_cast<size_t>(bone)];
            // Pointers, not copies: they hold through this Update because a list does not move its
            // entries and the sample arrays are not resized after PlayLoaded.
            c.rotations.push_back(&entry.rotations[t]);
            c.positions.push_back(&entry.positions[t]);
            c.priorities.push_back(entry.priority);
        }
    }
}

void AnimationPlayer::WriteBones() {
    // A fade of zero length gives 1, the target pose at once, instead of a division by zero.
    const float u = smoothing && smoothDuration > 0.0f ? smoothTime / smoothDuration : 1.0f;
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneState& bone = bones[i];
        ModelNode* node = bone.node;
        if (!node) continue;
        const BoneContribution& c = m_contributions[i];
        // A bone that no entry drives returns to its rest pose rather than keeping its last one.
        // Otherwise element 0 holds the averaged result.
        Quaternion rotation = c.rotations.empty() ? node->restQuaternion : *c.rotations[0];
        Vector3 position = c.rotations.empty() ? node->restPosition : *c.positions[0];
        if (smoothing) {
            BoneState& s = snapshot[i];
            // The other sign of the same rotation, so the blend takes the
            // short way.
            if (Dot(s.rotation, rotation) < -kNoFade)
                s.rotation = Quaternion{-s.rotation.w, -s.rotation.x, -s.rotation.y, -s.rotation.z};
            rotation = Slerp(s.rotation, rotation, u);
            position = Vector3{s.position.x * (1.0f - u) + position.x * u, s.position.y * (1.0f - u) + position.y * u,
                               s.position.z * (1.0f - u) + position.z * u};
        }
        // Stored before the exclusion test, so an excluded bone still has a current pose for the
        // next cross-fade.
        bone.rotation = rotation;
        bone.position = position;
        if (IsExcluded(node)) continue;
        Matrix3 m;
        QuaternionToMatrix3(rotation, &m);
        node->SetRotation(m, false);
        node->SetPosition(position, false);
    }
}

bool AnimationPlayer::IsPlaying(const std::string& name) const {
    for (const PlayEntry& entry : playing)
        if (SameName(entry.animation->name, name)) return true;
    return smoothing && SameName(name, "Smoother");
}

// Ends only the first entry of that name in the list, which is the oldest; later entries playing
// the same animation go on.
bool AnimationPlayer::Stop(const std::string& name, float fadeOut) {
    for (auto it = playing.begin(); it != playing.end(); ++it)
        if (SameName(it->animation->name, name)) return StopEntry(it, fadeOut);
    return false;
}

// The iterator must belong to this player's list and is invalid afterwards.
bool AnimationPlayer::StopEntry(std::list<PlayEntry>::iterator entry, float fadeOut) {
    if (fadeOut > kNoFade) StartSmoother(fadeOut);
    playing.erase(entry);
    return true;
}

// Nothing fades here: with no entries left, the next Update puts the bones straight into their
// rest pose.
void AnimationPlayer::StopAll() {
    playing.clear();
    smoothing = false;
}

// A fade already running is replaced: its blended pose, held in bones, becomes the start of the
// new one.
void AnimationPlayer::StartSmoother(float duration) {
    smoothTime = 0.0f;
    smoothing = true;
    smoothDuration = duration;
    for (size_t i = 0; i < bones.size() && i < snapshot.size(); ++i) {
        snapshot[i].rotation = bones[i].rotation;
        snapshot[i].position = bones[i].position;
        // Other code may have turned the chest (the upper-body twist): the
        // fade starts from the pose on screen.
        if (bones[i].node && bones[i].node->name == "Chest")
            QuaternionFromMatrix3(&snapshot[i].rotation, bones[i].node->rotation);
    }
}

void AnimationPlayer::ExcludeBoneTree(ModelNode* node) {
    if (!node) return;
    std::list<ModelNode*> nodes;
    node->CollectDescendants(nodes);
    // Added by hand so that the top of the tree is excluded along with its descendants.
    nodes.push_back(node);
    for (ModelNode* n : nodes)
        if (!IsExcluded(n)) excluded.push_back(n);
    ForgetBonesOffTheModel();
}

void AnimationPlayer::ForgetBonesOffTheModel() {
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    std::list<ModelNode*> attached;
    if (root) root->CollectDescendants(attached);
    // A limb torn off lies in the world on its own and may be freed there:
    // the bones keep only what still hangs below the root, with their poses.
    const std::unordered_set<const ModelNode*> live(attached.begin(), attached.end());
    size_t kept = 0;
    // Survivors slide down in order and the snapshot moves with them: dropping bone 2 of 5 turns
    // bones 3 and 4 into 2 and 3. Cached indices are wrong from then on, hence the new binding
    // number below. Without a root, no bone survives.
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!live.count(bones[i].node)) continue;
        bones[kept] = bones[i];
        if (i < snapshot.size()) snapshot[kept] = snapshot[i];
        ++kept;
    }
    bones.resize(kept);
    snapshot.resize(kept);
    ++m_binding;
}

// Only lifts the ban on writing. A bone that ForgetBonesOffTheModel dropped comes back through
// SetModel.
void AnimationPlayer::IncludeBoneTree(ModelNode* node) {
    if (!node) return;
    std::list<ModelNode*> nodes;
    node->CollectDescendants(nodes);
    nodes.push_back(node);
    for (ModelNode* n : nodes) {
        const auto found = std::find(excluded.begin(), excluded.end(), n);
        if (found != excluded.end()) excluded.erase(found);
    }
}

void AnimationPlayer::RebindBone(ModelNode* node, Model* m) {
    if (node) {
        const auto found = std::find(excluded.begin(), excluded.end(), node);
        if (found != excluded.end()) excluded.erase(found);
        // By the track's bone name: the node a track held may be freed.
        for (PlayEntry& entry : playing)
            for (size_t t = 0; t < entry.nodes.size(); ++t)
                if (entry.nodes[t] && SameName(entry.animation->tracks[t].bone, node->name)) entry.nodes[t] = node;
    }
    // The new binding number makes the entries look up indices for the node just put into their
    // tracks.
    SetModel(m);
}

// Counts a running cross-fade as one. GetPlayingAnimations lists the entries alone, so the two can
// differ by one, and it appends to out without clearing it.
int AnimationPlayer::GetPlayingCount() const { return static_cast<int>(playing.size()) + (smoothing ? 1 : 0); }

void AnimationPlayer::GetPlayingAnimations(std::vector<AnimationData*>& out) const {
    for (const PlayEntry& entry : playing) out.push_back(entry.animation);
}

// Compares addresses and reads nothing through the argument, which CacheBoneIndices relies on for
// nodes that may have been freed.
int AnimationPlayer::FindBoneIndex(ModelNode* node) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].node == node) return static_cast<int>(i);
    return -1;
}
