// The scene's sound: effects played by cue name, the music loop, ducking under jingles, and
// vibration. Which voices play is decided here on the game's unscaled clock, never by what
// the mixer's channels happen to be doing, so a headless run hears the same sounds every
// time; each one played is a game event ("sound", name), which the trace writes.
//
// The preferences "sound", "music" and "haptics" (1 when unset) are read as they change. A
// paused scene pauses the game's voices; interface cues still play over it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/haptics.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"
#include "platform/services/result.h"

namespace ink {

class Mixer;
class SoundBank;
struct SoundCue;

class Audio : public SceneModule {
 public:
  static constexpr int kMaxVoices = 32;

  // The scene's sound, added on first use: silent (but still deciding voices and reporting
  // them) until Open.
  static Audio& Of(Scene& scene);

  explicit Audio(Scene& scene);
  ~Audio() override;

  // Opens SDL's audio driver by name ("dummy" headless, "disk" in tests; empty for the
  // system's). On failure the game goes on silent (still deciding and reporting voices) and
  // the reason is returned.
  Result<void> Open(const std::string& driver);
  bool IsOpen() const { return mixer_ != nullptr; }
  // Looks for a vibration device; without one, vibration does nothing.
  void OpenHaptics();

  // Plays the bank's cue of that name, if the player has sound on and a voice is free for
  // it. A cue the bank lacks, or whose sound cannot play, is logged once.
  void Play(std::string_view cue);

  // The app in the background: every channel stops where it is, music included, until the
  // app is back (the scene is not ticked meanwhile, so this cannot wait for a frame).
  void Suspend(bool suspended);

  void SetBank(SoundBank& bank);
  void ClearBank(const SoundBank& bank);

  // What plays now, for tests and the bench.
  size_t VoiceCount() const { return voices_.size(); }
  float MusicLevel() const { return musicLevel_; }

  void BeginFrame() override;
  bool RunsWhilePaused() const override { return true; }

 private:
  struct Variant {
    int chunk = -1;  // in the mixer; -1 when closed
    double seconds = 0.0;
  };
  struct Voice {
    std::string cue;
    int channel = 0;
    double end = 0.0;  // unscaled time
    float volume = 0.0f;
    int32_t priority = 0;
    long order = 0;
    bool paused = false;
  };

  const SoundCue* FindCue(std::string_view name);
  void OnEvent(std::string_view name, std::string_view value);
  void Prepare();
  bool MakeRoom(const SoundCue& cue, std::string_view name);
  int FreeChannel() const;
  void StartVoice(const SoundCue& cue, std::string_view name);
  void Expire();
  void SyncPause();
  void SyncMusic();
  void StopEffects();
  void WarnOnce(const std::string& what);
  bool PrefOn(const char* key) const;

  Scene& scene_;
  Random random_;  // its own stream: sounds never move the game's draws
  std::unique_ptr<Mixer> mixer_;
  Haptics haptics_;
  SoundBank* bank_ = nullptr;  // the live bank registers and leaves
  std::map<std::string, std::vector<Variant>, std::less<>> variants_;
  int musicChunk_ = -1;
  bool musicPlaying_ = false;
  float musicLevel_ = 0.0f;
  double duckUntil_ = 0.0;
  std::vector<Voice> voices_;
  long played_ = 0;
  std::set<std::string> warned_;
  std::shared_ptr<bool> alive_;  // the events listener outlives this module
};

}  // namespace ink
