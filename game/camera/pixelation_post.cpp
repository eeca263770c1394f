/*
 * Awake finds or adds an ImageEffect on the node and hooks its callback, and OnEnable and
 * LateUpdate switch that effect on or off as the current values call for. The callback then writes
 * this post's values into the material and hands it to the effect. Since the scene's posts share
 * that material, each one writes its values again on every callback.
 */
#include "game/camera/pixelation_post.h"

#include "platform/content/fields.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// The one material of a scene's pixelation posts; it lives as long as the scene.
struct SharedPixelation : SceneModule {
  static SharedPixelation& Of(Scene& scene) {
    if (auto* shared = scene.module<SharedPixelation>()) return *shared;
    return scene.AddModule(std::make_unique<SharedPixelation>());
  }
  std::shared_ptr<EffectMaterial> material;
};

}  // namespace

void PixelationPost::Fields(FieldVisitor& v) {
  v("_shader", _shader);
  v("_cellSize", _cellSize, FieldRange{0.0001, 100});
  v("_colorBits", _colorBits, FieldRange{0, 8});
  if (!v.IsReading()) {
    // Built at run time and never read from content: the dump shows what it draws with.
    const auto* shared = scene().module<SharedPixelation>();
    // A copy, or an empty material before the first use, so that a dump never creates the shared
    // one.
    EffectMaterial mat = shared && shared->material ? *shared->material : EffectMaterial{};
    v("mat", mat);
  }
}

const std::shared_ptr<EffectMaterial>& PixelationPost::material() {
  std::shared_ptr<EffectMaterial>& shared = SharedPixelation::Of(scene()).material;
  if (!shared) {
    shared = std::make_shared<EffectMaterial>();
    shared->shader = _shader;
  }
  return shared;
}

void PixelationPost::OnRenderImage(ImageEffect& effect) {
  if (!_shader) {
    effect.material = nullptr;
    return;
  }
  const std::shared_ptr<EffectMaterial>& mat = material();
  mat->SetFloat("_CellSize", _cellSize * 0.01f);
  mat->SetFloat("_ColorBits", float(_colorBits));
  effect.material = mat;
}

bool PixelationPost::ChangesNothing(int screenWidth) const {
  // Cells narrower than a pixel: 0.025 on a screen 1080 wide gives 0.27, which cannot show, while
  // 0.1 gives 1.08 and the pass runs.
  bool singlePixels = _cellSize * 0.01f * float(screenWidth) < 1.0f;
  return !_shader || (singlePixels && (_colorBits <= 0 || _colorBits >= 8));
}

void PixelationPost::Awake() {
  if (!node().GetComponent<Camera>()) {
    scene().log().Warning("camera", "PixelationPost on \"" + node().Name() +
                                        "\": there is no camera on the node; it shows nothing");
  }
  ImageEffect* effect = node().GetComponent<ImageEffect>();
  if (!effect) {
    // Starts disabled, so the pass stays off until OnEnable or LateUpdate has judged the values.
    effect = &scene().AddComponent<ImageEffect>(NodeHandle(),
                                                [](ImageEffect& e) { e.SetEnabled(false); });
  }
  effect_ = Scene::RefTo(*effect);
  Scene& s = scene();
  // The callback holds a reference that is looked up on each call, not a pointer to this post, so
  // it does nothing once the post is gone.
  effect->onRenderImage = [&s, self = Scene::RefTo(*this)](ImageEffect& e) {
    if (PixelationPost* post = s.Get(self)) post->OnRenderImage(e);
  };
}

ImageEffect* PixelationPost::Effect() const {
  return scene().Get(effect_);
}

void PixelationPost::OnEnable() {
  if (ImageEffect* effect = Effect()) {
    effect->SetEnabled(!ChangesNothing(Screen::Of(scene()).width));
  }
}

void PixelationPost::OnDisable() {
  // The effect is a component of its own and would go on drawing after this one is disabled.
  if (ImageEffect* effect = Effect()) effect->SetEnabled(false);
}

// Late, after whatever animates the cell size this frame.
void PixelationPost::LateUpdate() {
  // Judged anew each frame, since the cell size, the colour bits or the screen's width may have
  // changed.
  if (ImageEffect* effect = Effect()) {
    effect->SetEnabled(!ChangesNothing(Screen::Of(scene()).width));
  }
}

}  // namespace ink
