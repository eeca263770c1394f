// Plays a character's clips by state name ("Run", "Dance") on the bone nodes below its own
// node. While enabled and live it writes the bones' local transforms once a frame, after
// LateUpdate, whether or not the bone nodes are active (a ragdoll's bones wait inactive);
// disabled, it leaves them to whoever else moves them (the ragdoll).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"
#include "platform/content/fields.h"
#include "platform/scene/component.h"

namespace ink {

struct AnimatorState {
  std::string name;
  Asset<Clip> clip;

  void Fields(FieldVisitor& v) {
    v("name", name);
    v("clip", clip);
  }
};

class Animator : public Component {
  INK_COMPONENT(Animator)
 public:
  std::vector<AnimatorState> states;
  // Played when the animator first starts if nothing was played before; empty means the
  // first state.
  std::string defaultState;
  float speed = 1.0f;       // clip seconds per second of scaled game time
  float crossFade = 0.15f;  // seconds over which a new state takes over from the old pose

  void Fields(FieldVisitor& v) override;

  // Plays the named state from its start, fading over from the pose the bones hold when
  // the animator next samples. Allowed while disabled: the state plays once it is enabled.
  // An unknown name is a content fault: it warns once per name and the current state plays
  // on.
  void Play(std::string_view state);
  // The state playing, empty before any has played.
  std::string_view CurrentState() const;
  // Seconds the current state has played, in clip time.
  double StateTime() const { return time_; }

  // The Animation module's per-frame step: moves time on by dt (scaled) and writes the bones.
  void Advance(float dt);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bone {
    NodeRef node;
    BonePose rest;  // the local pose when bound: what bones the current state leaves get
    BonePose from;  // the pose a cross-fade starts from
  };

  int FindState(std::string_view name) const;
  bool BindingIsStale() const;
  // Resolves every track's bone path below this node, once per set of clips.
  void Bind();
  void Warn(std::string_view what);

  std::vector<Bone> bones_;                           // every bone some state animates
  std::vector<std::vector<int32_t>> trackBones_;      // per state, per track: index into bones_
  std::vector<const Clip*> boundClips_;               // the clips the binding was made for
  std::vector<BonePose> pose_;                        // scratch, one per bone
  std::set<std::string, std::less<>> unknownStates_;  // warned about already
  int current_ = -1;
  double time_ = 0.0;
  float fadeElapsed_ = 0.0f;
  bool fading_ = false;
  bool captureFrom_ = false;
};

}  // namespace ink
