// A tool for content authors to see routines at work: StartCorout takes its node out of its
// parent and logs "ew0", "ew1", "ew2", "ew3" over and over with a frame after "ew0" and after
// "ew2", until the component is disabled or destroyed; Des puts the node back under `tr`.
// Event lists (a level's start-move events, a button) call them by name.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/routine.h"

namespace ink {

class TestRoutine : public Component {
  INK_COMPONENT(TestRoutine)
 public:
  NodeRef tr;  // the node to go back under

  void Fields(FieldVisitor& v) override;
  // "StartCorout", "Des".
  std::span<const ComponentAction> Actions() const override;

  void StartCorout();
  void Des();

 private:
  Routine Rator();
};

}  // namespace ink
