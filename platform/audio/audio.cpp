/*
 * Decides which sounds play and mirrors the result onto the mixer. A game event or a direct call
 * reaches Play, which finds the cue, checks preferences and pause, makes room and starts a voice.
 * The list of voices with their end times is what counts; the mixer is told of changes only if it
 * is open. BeginFrame brings voices, pause state and music up to date. SetBank and Open may come
 * in either order, since each rebuilds the variants through Prepare.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <variant>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace ink {
namespace {

constexpr int kMusicChannel = 0;  // effects take the channels after it
constexpr uint64_t kStreamSalt = 0x50D5A17E5EEDull;

// The event's first text field, which picks a cue over its bare name ("outcome:Win").
std::string_view FirstText(std::span<const EventField> fields) {
  for (const EventField& f : fields) {
    if (const auto* text = std::get_if<std::string>(&f.value)) return *text;
  }
  return {};
}

}  // namespace

Audio& Audio::Of(Scene& scene) {
  if (Audio* audio = scene.module<Audio>()) return *audio;
  return scene.AddModule(std::make_unique<Audio>(scene));
}

Audio::Audio(Scene& scene)
    : scene_(scene), random_(scene.Seed() ^ kStreamSalt), alive_(std::make_shared<bool>(true)) {
  // StartVoice emits "sound" itself, so that name is passed over lest a cue set itself off again.
  // The weak pointer expires in the destructor, after which the listener no longer touches `this`.
  scene.events().AddListener([this, alive = std::weak_ptr<bool>(alive_)](
                                 std::string_view name, std::span<const EventField> fields) {
    if (!alive.expired() && name != "sound") OnEvent(name, FirstText(fields));
  });
}

Audio::~Audio() {
  alive_.reset();
  voices_.clear();
  mixer_.reset();
}

Result<void> Audio::Open(const std::string& driver) {
  if (mixer_) return {};
  Result<std::unique_ptr<Mixer>> mixer = Mixer::Open(driver, kMaxVoices + 1);
  if (!mixer) return Failure{mixer.Error()};
  mixer_ = std::move(mixer.Value());
  // Variants made before the mixer was open hold chunk -1, so they are built again.
  variants_.clear();
  Prepare();
  return {};
}

void Audio::OpenHaptics() {
  haptics_.Open();
}

void Audio::Suspend(bool suspended) {
  if (!mixer_) return;
  if (suspended) {
    mixer_->Pause(-1);
    return;
  }
  // This also wakes voices the paused scene was holding, so those are paused again below.
  mixer_->Resume(-1);
  for (const Voice& v : voices_) {
    if (v.paused) mixer_->Pause(v.channel);
  }
}

bool Audio::PrefOn(const char* key) const {
  return scene_.prefs().GetInt(key, 1) != 0;
}

void Audio::SetBank(SoundBank& bank) {
  bank_ = &bank;
  variants_.clear();
  musicChunk_ = -1;
  Prepare();
}

void Audio::ClearBank(const SoundBank& bank) {
  // A bank that leaves after another has taken its place must not silence the newcomer.
  if (bank_ != &bank) return;
  StopEffects();
  if (mixer_) mixer_->Halt(kMusicChannel);
  musicPlaying_ = false;
  bank_ = nullptr;
}

// Every pitch variant of every cue is resampled here, once, as the sounds load.
void Audio::Prepare() {
  if (!bank_) return;
  for (const auto& [name, cue] : bank_->cues) {
    std::vector<Variant>& list = variants_[name];
    list.clear();
    if (!cue.sound) continue;
    std::vector<float> pitches = cue.pitches.empty() ? std::vector<float>{1.0f} : cue.pitches;
    for (float pitch : pitches) {
      Variant v;
      // Set even without a mixer, since voices end by this length: a 0.6 s sound at pitch 1.5
      // lasts 0.4 s.
      v.seconds = cue.sound->Seconds() / double(pitch);
      if (mixer_) v.chunk = mixer_->AddChunk(ResampleStereo(*cue.sound, Mixer::kRate, pitch));
      list.push_back(v);
    }
  }
  if (mixer_ && bank_->music) {
    musicChunk_ = mixer_->AddChunk(ResampleStereo(*bank_->music, Mixer::kRate, 1.0f));
  }
}

const SoundCue* Audio::FindCue(std::string_view name) {
  if (!bank_) return nullptr;
  auto it = bank_->cues.find(std::string(name));
  if (it == bank_->cues.end()) {
    WarnOnce("no sound cue \"" + std::string(name) + "\" in the sound bank");
    return nullptr;
  }
  return &it->second;
}

void Audio::OnEvent(std::string_view name, std::string_view value) {
  if (!bank_) return;
  std::string key(name);
  if (!value.empty()) {
    auto it = bank_->events.find(key + ":" + std::string(value));
    if (it != bank_->events.end()) return Play(it->second);
  }
  auto it = bank_->events.find(key);
  if (it != bank_->events.end()) Play(it->second);
}

void Audio::Play(std::string_view name) {
  const SoundCue* cue = FindCue(name);
  if (!cue) return;
  // Comes before the sound and pause checks, so a cue still vibrates with sound off or the scene
  // paused.
  if (cue->rumble > 0.0f && PrefOn("haptics")) haptics_.Rumble(cue->rumble, cue->rumbleMs);
  if (!PrefOn("sound")) return;
  if (scene_.Paused() && !cue->whilePaused) return;
  auto found = variants_.find(name);
  if (!cue->sound || found == variants_.end() || found->second.empty()) {
    WarnOnce("the sound cue \"" + std::string(name) + "\" has no sound");
    return;
  }
  // Voices that have ended since the frame began would otherwise count against the limits.
  Expire();
  if (!MakeRoom(*cue, name)) return;
  StartVoice(*cue, name);
}

// Room for one more voice of `cue`: none when the cue already plays its most at once; with
// every voice taken, the lowest priority goes, then the quietest, then the oldest, unless
// all of them outrank the newcomer.
bool Audio::MakeRoom(const SoundCue& cue, std::string_view name) {
  const auto same =
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.cue == name; });
  if (same >= cue.maxVoices) return false;
  if (int(voices_.size()) < bank_->voices) return true;
  auto victim =
      std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        if (a.volume != b.volume) return a.volume < b.volume;
        return a.order < b.order;
      });
  // The victim has the lowest priority of all, so if it outranks the cue, they all do. On a tie
  // the newcomer wins: a cue of priority 1 replaces a voice of priority 1.
  if (victim->priority > cue.priority) return false;
  if (mixer_) mixer_->Halt(victim->channel);
  voices_.erase(victim);
  return true;
}

// Judges by voices_, not by the mixer, so the choice is the same with no device. Gives
// 1..kMaxVoices, or -1 when all are taken; channel 0 stays with the music.
int Audio::FreeChannel() const {
  for (int channel = kMusicChannel + 1; channel <= kMaxVoices; ++channel) {
    bool taken = std::any_of(voices_.begin(), voices_.end(),
                             [channel](const Voice& v) { return v.channel == channel; });
    if (!taken) return channel;
  }
  return -1;
}

// Relies on Play having found a non-empty variant list. Both random draws are made with or without
// a mixer, so a silent run follows the same sequence.
void Audio::StartVoice(const SoundCue& cue, std::string_view name) {
  const std::vector<Variant>& list = variants_.find(name)->second;
  const Variant& variant = list[size_t(random_.Range(0, int(list.size())))];
  Voice voice;
  voice.cue = std::string(name);
  voice.channel = FreeChannel();
  voice.volume = cue.volume * (1.0f - cue.volumeJitter * random_.Value());
  voice.priority = cue.priority;
  voice.order = played_++;
  voice.end = scene_.time().UnscaledTime() + variant.seconds;
  if (voice.channel < 0) return;
  const float level = voice.volume * bank_->effectsVolume * bank_->masterVolume;
  // A failed play is logged but the voice is kept, so limits, ducking and the event match a silent
  // run.
  if (mixer_ && !mixer_->Play(voice.channel, variant.chunk, level, false)) {
    WarnOnce("the sound cue \"" + voice.cue + "\" cannot play: " + mixer_->LastError());
  }
  // The later end wins: with a duck until 12.0, a jingle ending at 11.5 leaves it at 12.0.
  if (cue.ducksMusic) duckUntil_ = std::max(duckUntil_, voice.end);
  voices_.push_back(std::move(voice));
  scene_.events().Emit("sound", {{"name", std::string(name)}});
  // Applies the duck now, without waiting for the next frame.
  SyncMusic();
}

void Audio::Expire() {
  const double now = scene_.time().UnscaledTime();
  std::erase_if(voices_, [now](const Voice& v) { return v.end <= now; });
}

void Audio::StopEffects() {
  if (mixer_) {
    for (const Voice& v : voices_) mixer_->Halt(v.channel);
  }
  voices_.clear();
}

void Audio::SyncPause() {
  const bool paused = scene_.Paused();
  for (Voice& v : voices_) {
    if (v.paused == paused) continue;
    // A cue that plays over the pause was started in it; it is never held.
    if (paused && bank_ && bank_->cues.count(v.cue) && bank_->cues[v.cue].whilePaused) continue;
    v.paused = paused;
    if (!mixer_) continue;
    if (paused) mixer_->Pause(v.channel);
    if (!paused) mixer_->Resume(v.channel);
  }
}

void Audio::SyncMusic() {
  const bool wanted = bank_ && bank_->music && PrefOn("music");
  const bool ducked = scene_.time().UnscaledTime() < duckUntil_;
  // With a music volume of 0.5, a master of 0.8 and ducked music of 0.25, the level is 0.4, or 0.1
  // while ducked. It is worked out without a mixer too.
  musicLevel_ =
      wanted ? bank_->musicVolume * bank_->masterVolume * (ducked ? bank_->duckedMusic : 1.0f)
             : 0.0f;
  if (!mixer_) return;
  if (wanted && !musicPlaying_ && musicChunk_ >= 0) {
    // A failed start leaves the flag false, so the next call tries again.
    musicPlaying_ = mixer_->Play(kMusicChannel, musicChunk_, musicLevel_, true);
  } else if (!wanted && musicPlaying_) {
    mixer_->Halt(kMusicChannel);
    musicPlaying_ = false;
  }
  if (musicPlaying_) mixer_->SetVolume(kMusicChannel, musicLevel_);
}

void Audio::BeginFrame() {
  // Turning sound off cuts voices already playing; Play only holds back new ones.
  if (!PrefOn("sound") && !voices_.empty()) StopEffects();
  Expire();
  SyncPause();
  SyncMusic();
}

void Audio::WarnOnce(const std::string& what) {
  if (warned_.insert(what).second) scene_.log().Warning("audio", what);
}

}  // namespace ink
