/*
 * Registers the sound bank component and a loader that turns a .wav file under the content root
 * into a shared Sound.
 */
#include "platform/audio/audio_components.h"

#include "platform/audio/sound.h"
#include "platform/audio/sound_bank.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/file_access.h"
#include "platform/services/log.h"

namespace ink {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<SoundBank>();
}

void RegisterAudioAssets(Content& content) {
  // The loader keeps a reference to `content`, so it must not run once that is gone.
  content.assets().RegisterLoader<Sound>(
      [&content](const std::string& name) -> Result<Asset<Sound>> {
        Result<std::string> path = ContentPath(content.Root(), name, ".wav");
        if (!path) return Failure{path.Error()};
        Result<std::string> bytes = content.ReadText(name, ".wav");
        // A failed read and a failed decode end in the same result, so one branch logs and returns
        // either.
        Result<Sound> sound =
            bytes ? DecodeWav(bytes.Value(), path.Value()) : Result<Sound>(Failure{bytes.Error()});
        if (!sound) {
          content.log().Error("content", sound.Error());
          return Failure{sound.Error()};
        }
        return Asset<Sound>(std::make_shared<Sound>(std::move(sound.Value())));
      });
}

}  // namespace ink
