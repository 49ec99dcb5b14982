#pragma once
// Plays skeletal animations on one model: any number at once, each with a
// priority, a speed and a time limit or none. Every frame it samples each
// track, keeps per bone only the contributions of the highest priority,
// averages them, blends with a snapshot of the earlier pose while a
// cross-fade runs, and writes local rotations and positions into the
// model's bones. Main thread only.
#include <list>
#include <string>
#include <vector>

#include "core/math/types.h"

class Model;
class ModelNode;
struct AnimationData;

struct BoneState {
    ModelNode* node = nullptr;
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  // local to the parent
    Vector3 position{0.0f, 0.0f, 0.0f};
};

// Key indices of a track: the span being played runs from cur to next.
struct TrackKeyState {
    int prev = 0, cur = 0, next = 0;
};

struct PlayEntry {
    AnimationData* animation = nullptr;
    int mode = 0;        // 3 plays until stopped, any other until time runs out
    float time = 0.0f;   // seconds left
    float fadeOut = 0.0f;
    int priority = 0;
    float speed = 1.0f;
    // One each per track.
    std::vector<TrackKeyState> keyStates;
    std::vector<ModelNode*> nodes;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> positions;
    std::vector<Quaternion> controlRotations;  // two per track
    std::vector<Vector3> controlPositions;     // two per track
    std::vector<float> trackTimes;
    // Bone index of each track's node (-1: none), cached for one binding.
    std::vector<int> boneIndices;
    unsigned boneIndexBinding = 0;
};

// The contributions to one bone within one Update.
struct BoneContribution {
    ModelNode* node = nullptr;
    std::vector<Quaternion*> rotations;
    std::vector<Vector3*> positions;
    std::vector<int> priorities;
};

class AnimationPlayer {
public:
    // Binds the nodes below the model's root (the root is not animated).
    void SetModel(Model* model);
    // Starts an animation. Modes 0 and 1 play for length x time and for the
    // animation's play time; any other mode keeps time, 3 plays until
    // stopped. False when the animation cannot be found or loaded.
    bool Play(const std::string& name, int priority, float speed, int mode, float time, float fadeOut);
    bool PlayLoaded(AnimationData* animation, int mode, float time);
    void Update(float dt);

    // True for a playing animation of that name, or for "Smoother" while a
    // cross-fade runs.
    bool IsPlaying(const std::string& name) const;
    bool Stop(const std::string& name, float fadeOut);
    bool StopEntry(std::list<PlayEntry>::iterator entry, float fadeOut);
    void StopAll();
    // Starts a cross-fade from the current pose over duration seconds.
    void StartSmoother(float duration);

    // Bones the player computes but does not write, and their release. A
    // tree that has come off the model is no longer among the bones.
    void ExcludeBoneTree(ModelNode* node);
    void IncludeBoneTree(ModelNode* node);
    // Puts node in the place of the bone of the same name, then binds model.
    void RebindBone(ModelNode* node, Model* model);

    int GetPlayingCount() const;
    void GetPlayingAnimations(std::vector<AnimationData*>& out) const;
    int FindBoneIndex(ModelNode* node) const;

    const std::vector<BoneState>& GetBones() const { return bones; }
    const std::list<PlayEntry>& GetEntries() const { return playing; }
    bool IsSmoothing() const { return smoothing; }

private:
    void SampleTracks(PlayEntry& entry, float d);
    void CacheBoneIndices(PlayEntry& entry);
    bool IsExcluded(const ModelNode* node) const;
    // Drops the bones whose nodes no longer hang below the model's root.
    void ForgetBonesOffTheModel();
    // Update's steps: sample every entry and retire those whose time ran
    // out; gather the contributions per bone, in list and track order; and
    // write the bones, blended with the snapshot while a cross-fade runs.
    void SampleAndRetireEntries(float dt);
    void GatherContributions();
    void WriteBones();

    std::vector<BoneState> bones;
    bool bound = false;
    std::list<PlayEntry> playing;
    std::vector<BoneState> snapshot;
    bool smoothing = false;
    float smoothTime = 0.0f;
    float smoothDuration = 0.0f;
    Model* model = nullptr;
    std::vector<ModelNode*> excluded;

    // Per-frame scratch, kept to avoid allocating every frame.
    std::vector<BoneContribution> m_contributions;  // one per bone
    std::vector<int> m_contributionOrder;           // bone indices in creation order
    unsigned m_binding = 1;                         // changes with every binding
};
