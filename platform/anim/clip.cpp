/*
 * Turns a clip file into a checked Clip and samples it. Load reads the JSON into plain file
 * structs, ClipChecker gathers the faults in them, and Build converts them only when there were
 * none, so a loaded clip has a positive duration, non-empty tracks and strictly rising key times.
 * At run time LocalTime maps a playing time into the clip, and Sample blends the two keys around
 * it.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/content/content.h"
#include "platform/content/file_access.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
constexpr size_t kMaxMessages = 20;

// The file as written. Required values start as NaN so that a missing one is told apart
// from a zero (JSON has no NaN, so a file can never write one).
struct KeyFile {
  float time = kUnset;
  Quat rotation{kUnset, kUnset, kUnset, kUnset};
  Vec3 position{kUnset};

  void Fields(FieldVisitor& v) {
    v("time", time);
    v("rotation", rotation);
    v("position", position);
  }
};

struct TrackFile {
  std::string bone;
  std::vector<KeyFile> keys;

  void Fields(FieldVisitor& v) {
    v("bone", bone);
    v("keys", keys);
  }
};

struct ClipFile {
  float duration = kUnset;
  bool loop = true;
  std::vector<TrackFile> tracks;

  void Fields(FieldVisitor& v) {
    v("duration", duration);
    v("loop", loop);
    v("tracks", tracks);
  }
};

// Checks what the field reader cannot: required values, key order and the position rule.
class ClipChecker {
 public:
  explicit ClipChecker(std::string file) : file_(std::move(file)) {}

  void Check(const ClipFile& clip) {
    if (std::isnan(clip.duration)) {
      Add("duration", "a duration in seconds", "nothing");
    } else if (!(clip.duration > 0.0f)) {
      Add("duration", "a duration above 0 seconds", NumberForMessage(clip.duration));
    }
    std::set<std::string_view> bones;
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
      const TrackFile& track = clip.tracks[i];
      std::string where = "tracks[" + std::to_string(i) + "]";
      if (track.bone.empty()) {
        Add(where + ".bone", "a bone path such as \"Hips/Spine\"", "nothing");
      } else if (!bones.insert(track.bone).second) {
        Add(where + ".bone", "a bone no other track animates", QuoteForMessage(track.bone));
      }
      if (track.keys.empty()) Add(where + ".keys", "at least one key", "none");
      for (size_t k = 0; k < track.keys.size(); ++k) {
        CheckKey(clip, track, where + ".keys[" + std::to_string(k) + "]", k);
      }
    }
  }

  bool Ok() const { return count_ == 0; }

  std::string Text() const {
    std::string text;
    for (const std::string& m : messages_) text += (text.empty() ? "" : "\n") + m;
    // count_ goes on rising after messages_ is full, so 25 faults give 20 messages and "(5 more)".
    if (count_ > messages_.size()) {
      text += "\n(" + std::to_string(count_ - messages_.size()) + " more)";
    }
    return text;
  }

 private:
  // Reads keys[0] and keys[k - 1] without a size test: Check calls it only for a k inside the
  // track's keys. At most one fault is reported for the time, but rotation and position are still
  // checked after it.
  void CheckKey(const ClipFile& clip, const TrackFile& track, const std::string& where, size_t k) {
    const KeyFile& key = track.keys[k];
    std::string bone = " (track " + QuoteForMessage(track.bone) + ")";
    if (std::isnan(key.time)) {
      Add(where + ".time", "a time in seconds" + bone, "nothing");
    } else if (key.time < 0.0f || (!std::isnan(clip.duration) && key.time > clip.duration)) {
      Add(where + ".time", "a time within 0.." + NumberForMessage(clip.duration) + bone,
          NumberForMessage(key.time));
    } else if (k > 0 && !std::isnan(track.keys[k - 1].time) &&
               !(key.time > track.keys[k - 1].time)) {
      // Equal times fail too: 0, 0.4, 0.4 is refused at the third key, because Sample divides by
      // the gap between neighbours.
      Add(where + ".time",
          "a time after the previous key's " + NumberForMessage(track.keys[k - 1].time) + bone,
          NumberForMessage(key.time));
    }
    if (std::isnan(key.rotation.w)) {
      Add(where + ".rotation", "a rotation (Euler degrees [x, y, z])" + bone, "nothing");
    }
    // The first key decides for the whole track, so a mismatch is reported at the later key.
    bool trackHasPositions = !std::isnan(track.keys[0].position.x);
    bool keyHasPosition = !std::isnan(key.position.x);
    if (keyHasPosition != trackHasPositions) {
      Add(where + ".position",
          std::string(trackHasPositions ? "a position, as the track's first key has one"
                                        : "no position, as the track's first key has none") +
              bone,
          keyHasPosition ? "one" : "none");
    }
  }

  void Add(const std::string& path, const std::string& expected, const std::string& got) {
    if (count_++ < kMaxMessages) {
      messages_.push_back(file_ + ": " + path + ": expected " + expected + ", got " + got);
    }
  }

  std::string file_;
  std::vector<std::string> messages_;
  size_t count_ = 0;
};

// Needs a file that ClipChecker has passed: it reads keys[0] of each track without a test. Bone
// names are moved out, so the file is spent afterwards.
Asset<Clip> Build(ClipFile& file) {
  auto clip = std::make_shared<Clip>();
  clip->duration = file.duration;
  clip->loop = file.loop;
  clip->tracks.reserve(file.tracks.size());
  for (TrackFile& t : file.tracks) {
    BoneTrack& track = clip->tracks.emplace_back();
    track.bone = std::move(t.bone);
    track.hasPositions = !std::isnan(t.keys[0].position.x);
    track.keys.reserve(t.keys.size());
    for (const KeyFile& k : t.keys) {
      // Zero replaces the NaN of a position never written, which would otherwise spread through
      // any arithmetic done on it.
      track.keys.push_back(
          {k.time, glm::normalize(k.rotation), track.hasPositions ? k.position : Vec3(0.0f)});
    }
  }
  return clip;
}

}  // namespace

float Clip::LocalTime(double playing) const {
  // Written as negated comparisons so that a NaN time or duration also lands on 0.
  if (!(playing > 0.0) || !(duration > 0.0f)) return 0.0f;
  if (!loop) return playing >= duration ? duration : float(playing);
  // The wrap is done in double, so a long playing time keeps its fraction until the narrowing.
  // With a duration of 0.8, a playing time of 2.0 gives 0.4.
  auto wrapped = float(std::fmod(playing, double(duration)));
  return wrapped < duration ? wrapped : 0.0f;  // rounding up to the duration is the start
}

void Clip::Sample(const BoneTrack& track, float time, BonePose& pose) const {
  const std::vector<BoneKey>& keys = track.keys;
  if (keys.empty()) return;
  // The first key strictly after `time`, so a time on a key with another behind it takes that key
  // as `from` with t = 0. With keys at 0, 0.4 and 0.8, a time of 0.5 blends 0.4 to 0.8 at t =
  // 0.25.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const BoneKey& key) { return t < key.time; });
  const BoneKey* from;
  const BoneKey* to;
  float t = 0.0f;
  if (next != keys.begin() && next != keys.end()) {
    from = &*(next - 1);
    to = &*next;
    t = (time - from->time) / (to->time - from->time);  // times strictly increase
  } else if (loop && keys.size() > 1) {
    // Across the wrap: from the last key round to the first one a duration later.
    from = &keys.back();
    to = &keys.front();
    // Before the first key the time counts as one loop later. With a duration of 1 and keys at 0.2
    // and 0.8, a time of 0.9 is 0.1 into a span of 0.4, t = 0.25, and a time of 0.1 is 0.3 into
    // it, t = 0.75.
    float since = next == keys.end() ? time - from->time : time + duration - from->time;
    t = DivideOrKeep(since, to->time + duration - from->time, 1.0f);
  } else {
    from = to = next == keys.begin() ? &keys.front() : &keys.back();
  }
  t = Clamp01(t);
  pose.rotation = Slerp(from->rotation, to->rotation, t);
  if (track.hasPositions) pose.position = glm::mix(from->position, to->position, t);
}

Result<Asset<Clip>> Clip::Load(Content& content, const std::string& name) {
  ClipFile file;
  Result<void> read = content.ReadRecordFile(name, [&](FieldVisitor& v) { file.Fields(v); });
  if (!read) return Failure{read.Error()};
  // Used only in the messages; if the path cannot be made, the bare name stands in.
  Result<std::string> path = ContentPath(content.Root(), name, ".json");
  ClipChecker checker(path ? path.Value() : name);
  checker.Check(file);
  if (!checker.Ok()) {
    content.log().Error("content", checker.Text());
    return Failure{checker.Text()};
  }
  return Build(file);
}

}  // namespace ink
