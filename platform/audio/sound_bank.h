// What the game's sounds are, as content: named cues (the sound asset, its level, how much it
// varies, how many may play at once), which game events play which cue, the music loop and
// the volumes. Code asks for a cue by name ("shot"); only this component names files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/content/fields.h"
#include "platform/scene/component.h"

namespace ink {

struct SoundCue {
  Asset<Sound> sound;
  float volume = 1.0f;         // 0..1
  float volumeJitter = 0.0f;   // each play is up to this fraction quieter, drawn at random
  std::vector<float> pitches;  // variants made at load, one drawn per play; none plays as is
  int32_t maxVoices = 4;       // a play beyond this many of the cue at once is dropped
  int32_t priority = 0;        // with every voice taken, the lowest, quietest, oldest goes
  bool ducksMusic = false;     // the music goes down for as long as this plays
  bool whilePaused = false;    // interface sounds, which play over a paused game
  float rumble = 0.0f;         // vibration strength 0..1 on each play (0: none)
  int32_t rumbleMs = 0;

  void Fields(FieldVisitor& v);
};

class SoundBank : public Component {
  INK_COMPONENT(SoundBank)
 public:
  std::map<std::string, SoundCue> cues;
  // A game event plays a cue: the key is the event's name, or its name, ':' and the value
  // of its first text field ("outcome:Win"), which wins over the bare name.
  std::map<std::string, std::string> events;
  Asset<Sound> music;  // looped from start to end, so it must end where it begins
  float masterVolume = 1.0f;
  float effectsVolume = 1.0f;
  float musicVolume = 0.5f;
  float duckedMusic = 0.35f;  // the music's share of its volume under a ducking cue
  int32_t voices = 12;        // effect voices at once

  void Fields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
