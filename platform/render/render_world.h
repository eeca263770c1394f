// What there is to draw: every live camera, light, mesh renderer, body-part renderer and
// particle emitter registers itself here while it is live (OnEnable .. OnDisable), and the UI
// fills the overlay each frame. The world exists headless too; the GL renderer, when there is
// one, only reads it. Pointers here are valid exactly while registered.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/render/overlay.h"
#include "platform/scene/scene.h"

namespace ink {

class BodyPartRenderer;
class Camera;
class Light;
class MeshRenderer;
class ParticleEmitter;

class RenderWorld : public SceneModule {
 public:
  // The scene's render world, added on first use.
  static RenderWorld& Of(Scene& scene);

  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<BodyPartRenderer*> bodyPartRenderers;
  std::vector<ParticleEmitter*> particleEmitters;
  Overlay overlay;

  template <class T>
  static void Add(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
  // Order is not kept: draw order comes from cameras' depth and materials, not from this.
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  }
};

}  // namespace ink
