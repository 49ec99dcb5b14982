// libFuzzer target: an animation file read and played. The file is read
// from memory; every key kept must be playable (unit rotations, finite
// values, times that rise by the shortest span at least) and within the
// limits. Then it plays on a skeleton whose bones carry the first track
// names, through huge, tiny and odd frame times: the player must return
// and leave finite poses.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/helpers/data_text.h"
#include "fuzz_file_support.h"
#include "gfx/models/model.h"
#include "gfx/models/model_startup.h"
#include "world/animation_player.h"
#include "world/animation_registry.h"

namespace {

void CheckData(const AnimationData& a) {
    if (a.tracks.size() > static_cast<size_t>(kMaxAnimationTracks)) FuzzFail("more tracks than the limit");
    if (!(a.length >= 0.0f && a.length <= kMaxAnimationSeconds)) FuzzFail("length out of range");
    if (!(a.playTime >= 0.0f && a.playTime <= kMaxAnimationSeconds)) FuzzFail("play time out of range");
    for (const AnimationTrack& t : a.tracks) {
        if (t.keys.size() > static_cast<size_t>(kMaxAnimationKeys)) FuzzFail("more keys than the limit");
        float previous = 0.0f;
        for (size_t k = 0; k < t.keys.size(); ++k) {
            const AnimationKey& key = t.keys[k];
            const Quaternion& q = key.rotation;
            const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
            if (!(std::fabs(length - 1.0f) < 0.001f)) FuzzFail("a rotation that is not of unit length");
            for (float v : {key.position.x, key.position.y, key.position.z})
                if (!(std::fabs(v) <= kMaxAnimationOffset)) FuzzFail("a position out of range");
            if (!std::isfinite(key.time)) FuzzFail("a key time that is not finite");
            if (t.keys.size() >= 2 && !(key.time - previous >= kMinAnimationKeySpan * 0.5f))
                FuzzFail("key times that do not rise");
            previous = key.time;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetDataProblemEcho(false), CreateModelNodePool(), true);
    (void)ready;
    DataTextReader in("input.anim", std::string(reinterpret_cast<const char*>(data), size));
    AnimationData a;
    ReadAnimationFile(in, &a);
    CheckData(a);

    Model model;
    model.CreateEmpty(false);
    ModelNode* parent = model.GetRootNode();
    if (!parent) FuzzFail("no root node");
    for (size_t t = 0; t < a.tracks.size() && t < 6; ++t) {
        ModelNode* node = AllocModelNode();
        if (!node) FuzzFail("the node pool ran out");
        node->name = a.tracks[t].bone;
        parent->AddChild(node);
        parent = node;
    }
    AnimationPlayer player;
    player.SetModel(&model);
    // Two entries, so that averaging and priorities run as well.
    player.PlayLoaded(&a, 3, 0.0f);
    player.PlayLoaded(&a, 0, 0.5f);
    for (float dt : {0.0f, 0.016f, 0.25f, 1.0e4f, 3.0e9f, 0.001f}) {
        player.Update(dt);
        for (const BoneState& b : player.GetBones()) {
            for (float v : {b.rotation.w, b.rotation.x, b.rotation.y, b.rotation.z, b.position.x, b.position.y,
                            b.position.z})
                if (!std::isfinite(v)) FuzzFail("a pose that is not finite");
        }
    }
    player.StopAll();
    model.ReleaseData();
    return 0;
}
