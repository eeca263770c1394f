// Pointer scripts from any bytes: a script is refused with a message or accepted whole, and
// an accepted one plays through the scene's input, whose frame events alternate down .. up
// as it promises, with the pointer held exactly between them.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/input/input.h"
#include "platform/input/pointer_script.h"
#include "platform/scene/scene.h"

namespace {

// Short frames first, where taps shorter than a frame happen, then whole seconds, so that
// the script's later events come too.
constexpr int kShortFrames = 60;
constexpr int kLongFrames = 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ink;
  Result<PointerScript> script = ParsePointerScript(fuzz::Text(data, size), "fuzz.json");
  if (!script) {
    if (script.Error().empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  Scene scene({.logToStderr = false});
  Input& input = Input::Of(scene);
  auto source = std::make_unique<ScriptPointerSource>(std::move(script.Value()));
  const ScriptPointerSource& playing = *source;
  input.SetSource(std::move(source));
  bool held = false;
  for (int frame = 0; frame < kShortFrames + kLongFrames && !playing.Finished(); ++frame) {
    scene.Tick(frame < kShortFrames ? 1.0f / 60.0f : 1.0f);
    for (const PointerEvent& event : input.FrameEvents()) {
      if (event.phase == PointerPhase::Down) {
        if (held) __builtin_trap();
        held = true;
      } else if (event.phase == PointerPhase::Up) {
        if (!held) __builtin_trap();
        held = false;
      }
    }
    if (input.Held() != held) __builtin_trap();
  }
  return 0;
}
