// A component that writes each lifecycle call it gets into a journal ("A.enable"), with
// optional hooks, so a test can read back the exact order of calls a scene made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/scene.h"

namespace ink::test {

struct Journal {
  std::vector<std::string> lines;
  // Everything written since the last Take, space-separated.
  std::string Take() {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : " ") + line;
    lines.clear();
    return out;
  }
};

class Probe : public Component {
  INK_COMPONENT(Probe)
 public:
  std::string label;
  Journal* journal = nullptr;
  std::function<void(Probe&)> onAwake, onStart, onEnable, onDisable, onUpdate, onLateUpdate,
      onDestroy;

 protected:
  void Awake() override { Note("awake", onAwake); }
  void Start() override { Note("start", onStart); }
  void OnEnable() override { Note("enable", onEnable); }
  void OnDisable() override { Note("disable", onDisable); }
  void Update() override { Note("update", onUpdate); }
  void LateUpdate() override { Note("late", onLateUpdate); }
  void OnDestroy() override { Note("destroy", onDestroy); }

 private:
  void Note(const char* what, const std::function<void(Probe&)>& hook) {
    if (journal) journal->lines.push_back(label + "." + what);
    if (hook) hook(*this);
  }
};

inline SceneOptions QuietOptions() {
  SceneOptions options;
  options.logToStderr = false;
  return options;
}

// The journal is declared first so that it outlives the scene's own teardown calls.
struct SceneFixture {
  Journal journal;
  Scene scene{QuietOptions()};

  Probe& AddProbe(NodeRef node, std::string label,
                  const std::function<void(Probe&)>& setup = nullptr) {
    return scene.AddComponent<Probe>(node, [&](Probe& p) {
      p.label = std::move(label);
      p.journal = &journal;
      if (setup) setup(p);
    });
  }
};

}  // namespace ink::test
