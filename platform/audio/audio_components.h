// Registers this module's component types and asset kinds with the content loader.
#pragma once

namespace ink {

class ComponentRegistry;
class Content;

void RegisterAudioComponents(ComponentRegistry& registry);
// Sounds: "asset:sounds/shot" is content/sounds/shot.wav.
void RegisterAudioAssets(Content& content);

}  // namespace ink
