/*
 * Actions exposes StartCorout and Des by name: the first detaches the node and starts the endless
 * Rator routine, the second logs a line and puts the node under tr without stopping the routine.
 */
#include "game/camera/test_routine.h"

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

void TestRoutine::Fields(FieldVisitor& v) {
  v("tr", tr);
}

std::span<const ComponentAction> TestRoutine::Actions() const {
  static constexpr ComponentAction kActions[] = {
      {"StartCorout",
       [](Component& self, int32_t) { static_cast<TestRoutine&>(self).StartCorout(); }},
      {"Des", [](Component& self, int32_t) { static_cast<TestRoutine&>(self).Des(); }},
  };
  return kActions;
}

void TestRoutine::StartCorout() {
  node().SetParent({}, true);
  StartRoutine(Rator());
}

void TestRoutine::Des() {
  scene().log().Info("TestRoutine", "diactivated");
  node().SetParent(tr, true);
}

Routine TestRoutine::Rator() {
  Log& log = scene().log();
  for (;;) {
    log.Info("TestRoutine", "ew0");
    co_await NextFrame();
    log.Info("TestRoutine", "ew1");
    log.Info("TestRoutine", "ew2");
    co_await NextFrame();
    // No wait follows, so this line and the next pass's "ew0" come in the same frame.
    log.Info("TestRoutine", "ew3");
  }
}

}  // namespace ink
