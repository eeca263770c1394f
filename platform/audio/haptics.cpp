/*
 * Finds the first SDL haptic device able to rumble, keeps it open and plays rumbles on it.
 */
#include "platform/audio/haptics.h"

#include <SDL.h>

#include <algorithm>

namespace ink {

Haptics::~Haptics() {
  if (device_) SDL_HapticClose(static_cast<SDL_Haptic*>(device_));
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool Haptics::Open() {
  if (device_) return true;
  // Tracked apart from the device, so a repeated search does not start the subsystem twice and the
  // destructor quits it once.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    subsystem_ = true;
  }
  for (int i = 0; i < SDL_NumHaptics() && !device_; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      device_ = haptic;
    } else {
      SDL_HapticClose(haptic);
    }
  }
  return device_ != nullptr;
}

void Haptics::Rumble(float strength, int milliseconds) {
  // A negative length would turn into a huge one in the cast to Uint32 below.
  if (!device_ || milliseconds <= 0) return;
  SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(device_), std::clamp(strength, 0.0f, 1.0f),
                       Uint32(milliseconds));
}

}  // namespace ink
