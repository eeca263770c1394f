/*
 * Plays named clip states on the nodes below this one and fades between them. Play only picks the
 * state and restarts its time; the bones move in Advance, which the Animation module calls each
 * frame while the animator is enabled. Advance lays the clip over the rest pose, blends from the
 * pose captured at the start of a fade and writes the nodes. Bind rebuilds bones_, trackBones_ and
 * pose_ together, because trackBones_ holds indices into the other two.
 */
#include "platform/anim/animator.h"

#include <unordered_map>

#include "platform/anim/animation.h"
#include "platform/content/file_access.h"
#include "platform/content/scene_dump.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

void Animator::Fields(FieldVisitor& v) {
  v("states", states);
  v("defaultState", defaultState);
  v("speed", speed, FieldRange{0, 100});
  v("crossFade", crossFade, FieldRange{0, 10});
}

void Animator::Play(std::string_view state) {
  int index = FindState(state);
  if (index < 0) {
    // The set remembers names already reported, so a state requested every frame warns once.
    if (unknownStates_.insert(std::string(state)).second) {
      Warn("no state " + QuoteForMessage(state));
    }
    return;
  }
  // The very first state snaps: there is no earlier pose worth fading from.
  fading_ = current_ >= 0 && crossFade > 0.0f;
  // The pose to fade from is read in the next Advance, so a Play in the middle of a fade continues
  // from the blended pose on screen.
  captureFrom_ = fading_;
  fadeElapsed_ = 0.0f;
  current_ = index;
  time_ = 0.0;
}

std::string_view Animator::CurrentState() const {
  if (current_ < 0 || size_t(current_) >= states.size()) return {};
  return states[current_].name;
}

void Animator::Start() {
  // A state chosen by Play before Start is kept.
  if (current_ >= 0 || states.empty()) return;
  Play(defaultState.empty() ? std::string_view(states.front().name) : defaultState);
}

void Animator::OnEnable() {
  Animation::Of(scene()).Add(this);
}

void Animator::OnDisable() {
  Animation::Of(scene()).Remove(this);
}

int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return int(i);
  }
  return -1;
}

// True when the number of states or any clip pointer differs from the last Bind. Advance asks this
// before it indexes trackBones_, whose sizes must match the current clips.
bool Animator::BindingIsStale() const {
  if (boundClips_.size() != states.size()) return true;
  for (size_t i = 0; i < states.size(); ++i) {
    if (boundClips_[i] != states[i].clip.get()) return true;
  }
  return false;
}

void Animator::Bind() {
  std::unordered_map<NodeRef, BonePose> knownRest;
  // Rest poses survive a rebind: by then the nodes hold an animated pose, and reading them again
  // would make that the rest.
  for (const Bone& bone : bones_) knownRest.emplace(bone.node, bone.rest);
  bones_.clear();
  trackBones_.assign(states.size(), {});
  boundClips_.assign(states.size(), nullptr);
  std::unordered_map<NodeRef, int32_t> index;
  for (size_t s = 0; s < states.size(); ++s) {
    const Clip* clip = states[s].clip.get();
    boundClips_[s] = clip;
    if (FindState(states[s].name) != int(s)) {
      Warn("two states named " + QuoteForMessage(states[s].name) + " (the first one plays)");
    }
    if (!clip) {
      Warn("state " + QuoteForMessage(states[s].name) + " has no clip (it holds the rest pose)");
      continue;
    }
    for (const BoneTrack& track : clip->tracks) {
      NodeRef ref = node().Find(track.bone);
      Node* bone = scene().Get(ref);
      if (!bone) {
        Warn("state " + QuoteForMessage(states[s].name) + ": no bone " +
             QuoteForMessage(track.bone) + " below it (track skipped)");
        // The -1 keeps this list parallel to the clip's tracks; Advance skips it.
        trackBones_[s].push_back(-1);
        continue;
      }
      // A bone used by several states gets one entry, shared through its index.
      auto [it, added] = index.emplace(ref, int32_t(bones_.size()));
      if (added) {
        auto rest = knownRest.find(ref);
        BonePose pose = rest != knownRest.end()
                            ? rest->second
                            : BonePose{bone->LocalPosition(), bone->LocalRotation()};
        bones_.push_back({ref, pose, pose});
      }
      trackBones_[s].push_back(it->second);
    }
  }
  pose_.resize(bones_.size());
}

void Animator::Advance(float dt) {
  if (BindingIsStale()) Bind();
  if (current_ < 0 || size_t(current_) >= states.size()) return;
  time_ += double(dt) * speed;

  // Starting from rest returns bones that this clip does not move to their rest pose, instead of
  // leaving them where the previous state put them.
  for (size_t b = 0; b < bones_.size(); ++b) pose_[b] = bones_[b].rest;
  if (const Clip* clip = states[current_].clip.get()) {
    float local = clip->LocalTime(time_);
    const std::vector<int32_t>& targets = trackBones_[current_];
    for (size_t t = 0; t < clip->tracks.size(); ++t) {
      if (targets[t] >= 0) clip->Sample(clip->tracks[t], local, pose_[targets[t]]);
    }
  }

  float weight = 1.0f;
  if (fading_) {
    // Must happen before the loop below overwrites the nodes.
    if (captureFrom_) {
      for (Bone& bone : bones_) {
        if (Node* n = scene().Get(bone.node)) bone.from = {n->LocalPosition(), n->LocalRotation()};
      }
      captureFrom_ = false;
    }
    // The fade runs on frame time, unaffected by speed: with crossFade 0.2 and a frame of 0.05,
    // the first weight is 0.25.
    fadeElapsed_ += dt;
    weight = Clamp01(DivideOrKeep(fadeElapsed_, crossFade, 1.0f));
    fading_ = weight < 1.0f;
  }

  for (size_t b = 0; b < bones_.size(); ++b) {
    Node* n = scene().Get(bones_[b].node);
    if (!n) continue;
    const BonePose& from = bones_[b].from;
    const BonePose& to = pose_[b];
    n->SetLocalPosition(weight < 1.0f ? glm::mix(from.position, to.position, weight) : to.position);
    n->SetLocalRotation(weight < 1.0f ? Slerp(from.rotation, to.rotation, weight) : to.rotation);
  }
}

void Animator::Warn(std::string_view what) {
  scene().log().Warning(
      "anim", "Animator on " + NodePath(scene(), NodeHandle()) + ": " + std::string(what));
}

}  // namespace ink
