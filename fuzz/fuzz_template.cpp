// Templates from any bytes, against every component type of the engine and the game and the
// shipped content folder (for "instance" and "asset:" references): a file is refused with a
// message or loads, and a template that loaded always builds a copy.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/game_components.h"
#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/content/template.h"
#include "platform/platform_components.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace {

// The shipped content, loaded once for every input: a shipped asset loads the same each
// time, and a name that fails fails the same each time, so what an earlier input loaded does
// not change how a later one reads (a crash found is a crash reproduced).
struct Shipped {
  ink::ComponentRegistry registry;
  ink::Log log{false};
  ink::Content content{INK_SOURCE_CONTENT_DIR, registry, log};

  Shipped() {
    ink::RegisterPlatformComponents(registry);
    ink::RegisterGameComponents(registry);
    ink::RegisterPlatformAssets(content);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ink;
  static Shipped shipped;
  auto parsed = Template::Parse("fuzz", "fuzz.json", fuzz::Text(data, size), shipped.registry,
                                shipped.content.assets());
  if (!parsed) {
    if (parsed.Error().empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  Scene scene({.logToStderr = false});
  Result<TemplateCopy> copy = parsed.Value()->Instantiate(scene, {});
  if (!copy) __builtin_trap();  // nothing stops a loaded template from building
  scene.Destroy(copy.Value().root);
  return 0;
}
