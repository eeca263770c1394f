// Vibration through SDL's haptic interface: the phone's vibrator, or a pad's rumble. Where
// the device has none (desktops, headless runs) every call does nothing and reports nothing.
#pragma once

namespace ink {

class Haptics {
 public:
  Haptics() = default;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;
  ~Haptics();

  // Looks for the first device that can rumble; true when one was found.
  bool Open();
  bool Available() const { return device_ != nullptr; }
  // strength 0..1, for `milliseconds`.
  void Rumble(float strength, int milliseconds);

 private:
  void* device_ = nullptr;  // SDL_Haptic
  bool subsystem_ = false;
};

}  // namespace ink
