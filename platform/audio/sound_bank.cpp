/*
 * Declares the fields of a cue and of the bank, with the range each number must lie in, and ties
 * the bank to its scene's Audio: enabling hands it over, disabling takes it back.
 */
#include "platform/audio/sound_bank.h"

#include "platform/audio/audio.h"
#include "platform/scene/node.h"

namespace ink {

void SoundCue::Fields(FieldVisitor& v) {
  v("sound", sound, SkipDamaged{});
  v("volume", volume, FieldRange{0, 1});
  v("volumeJitter", volumeJitter, FieldRange{0, 1});
  // The range applies to each pitch in the list, not to its length.
  v("pitches", pitches, FieldRange{0.25, 4});
  v("maxVoices", maxVoices, FieldRange{1, 32});
  v("priority", priority, FieldRange{-100, 100});
  v("ducksMusic", ducksMusic);
  v("whilePaused", whilePaused);
  v("rumble", rumble, FieldRange{0, 1});
  v("rumbleMs", rumbleMs, FieldRange{0, 2000});
}

void SoundBank::Fields(FieldVisitor& v) {
  v("cues", cues);
  v("events", events);
  v("music", music, SkipDamaged{});
  v("masterVolume", masterVolume, FieldRange{0, 1});
  v("effectsVolume", effectsVolume, FieldRange{0, 1});
  v("musicVolume", musicVolume, FieldRange{0, 1});
  v("duckedMusic", duckedMusic, FieldRange{0, 1});
  v("voices", voices, FieldRange{1, Audio::kMaxVoices});
}

void SoundBank::OnEnable() {
  Audio::Of(scene()).SetBank(*this);
}

void SoundBank::OnDisable() {
  Audio::Of(scene()).ClearBank(*this);
}

}  // namespace ink
