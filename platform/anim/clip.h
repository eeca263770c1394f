// A keyframed animation of a bone tree: per bone (a path of node names below the animator's
// node, "Hips/Spine/Chest"), local rotations and optionally local positions over time.
// Loaded once from content/clips/<name>.json, checked whole, then shared and immutable.
//
// File format:
//   {"duration": 0.8, "loop": true,
//    "tracks": [{"bone": "Hips", "keys": [{"time": 0, "rotation": [0, 0, 5],
//                                          "position": [0, 0.95, 0]}, ...]}, ...]}
// - rotations are Euler degrees applied z, then x, then y (as Euler in math.h);
// - a track's keys all carry a position or none does; times run strictly upwards within
//   0..duration.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/math.h"
#include "platform/services/result.h"

namespace ink {

class Content;

struct BoneKey {
  float time = 0.0f;
  Quat rotation = kQuatIdentity;
  Vec3 position{0.0f};  // meaningful only on a track with positions
};

struct BoneTrack {
  std::string bone;  // path below the animator's node
  bool hasPositions = false;
  std::vector<BoneKey> keys;  // at least one, sorted by time
};

struct BonePose {
  Vec3 position{0.0f};
  Quat rotation = kQuatIdentity;
};

class Clip {
 public:
  static constexpr std::string_view kAssetKind = "clip";

  float duration = 1.0f;
  bool loop = true;
  std::vector<BoneTrack> tracks;

  // The clip's own time for a playing time that may run past the end: looping wraps into
  // [0, duration), a one-shot clip holds at the end.
  float LocalTime(double playing) const;

  // The track's rotation and (if it has them) position at a local time. Between keys the
  // rotation slerps and the position is linear; a looping clip blends from its last key
  // round to its first, a one-shot clip holds its first and last keys. `pose` keeps its
  // position when the track has none.
  void Sample(const BoneTrack& track, float time, BonePose& pose) const;

  // Reads and checks <content root>/<name>.json. Errors name the file, the track and the key.
  static Result<Asset<Clip>> Load(Content& content, const std::string& name);
};

}  // namespace ink
