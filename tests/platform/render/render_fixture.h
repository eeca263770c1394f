// Off-screen render tests: one GL ES 3 context a suite (SDL's offscreen driver, llvmpipe), a
// fresh scene with its renderer a test, and the frame read back as pixels from the bottom
// left. Skips, saying why, only when no GL context can be made at all.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/screen.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink::test {

struct Pixel {
  int r, g, b, a;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Within `tolerance` of the colour in 0..255 per channel (alpha not compared).
inline ::testing::AssertionResult Near(const Pixel& p, Rgba expected, int tolerance = 3) {
  auto channel = [](float c) { return int(std::lround(Clamp01(c) * 255.0f)); };
  int want[3] = {channel(expected.r), channel(expected.g), channel(expected.b)};
  int got[3] = {p.r, p.g, p.b};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(want[i] - got[i]) > tolerance) {
      return ::testing::AssertionFailure() << "pixel " << p << ", expected (" << want[0] << ", "
                                           << want[1] << ", " << want[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

inline Asset<Material> MakeMaterial(Rgba color, ShaderKind shader = ShaderKind::Unlit) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->shader = shader;
  return m;
}

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  static void SetUpTestSuite() {
    Result<std::unique_ptr<OffscreenContext>> made = OffscreenContext::Create();
    if (made) {
      context_ = std::move(made.Value());
    } else {
      contextError_ = made.Error();
    }
  }
  static void TearDownTestSuite() { context_.reset(); }

  void SetUp() override {
    if (!context_) GTEST_SKIP() << "no OpenGL ES 3 context can be made here: " << contextError_;
    StartScene({});
  }
  // An empty scene whose renderer draws at `quality`, in place of the one before.
  void StartScene(GraphicsQuality quality) {
    scene_.reset();
    scene_ = std::make_unique<Scene>(SceneOptions{.logToStderr = false});
    Screen::Of(*scene_).width = kSize;
    Screen::Of(*scene_).height = kSize;
    Result<Graphics*> attached = Graphics::Attach(*scene_, RenderTarget::Offscreen, quality);
    ASSERT_TRUE(attached.Ok()) << attached.Error();
    graphics_ = attached.Value();
  }
  // The scene, and the renderer's GPU objects with it, go while the context is current.
  void TearDown() override { scene_.reset(); }

  Scene& scene() { return *scene_; }
  Graphics& graphics() { return *graphics_; }

  // A camera at (0, 0, -10) looking along +z.
  Camera& AddCamera(Rgba background = {0.2f, 0.4f, 0.6f, 1.0f}, Vec3 position = {0, 0, -10}) {
    NodeRef node = scene().CreateNode("Camera");
    scene().Get(node)->SetLocalPosition(position);
    return scene().AddComponent<Camera>(node, [&](Camera& c) { c.backgroundColor = background; });
  }

  MeshRenderer& AddMesh(const char* mesh, std::vector<Asset<Material>> materials,
                        Vec3 position = {0, 0, 0}, Vec3 scale = {1, 1, 1}) {
    NodeRef node = scene().CreateNode(mesh);
    scene().Get(node)->SetLocalPosition(position);
    scene().Get(node)->SetLocalScale(scale);
    return scene().AddComponent<MeshRenderer>(node, [&](MeshRenderer& r) {
      r.mesh = Mesh(mesh);
      r.materials = std::move(materials);
    });
  }

  Light& AddLight(Vec3 forward, Rgba ambient = {0, 0, 0, 1}) {
    NodeRef node = scene().CreateNode("Light");
    scene().Get(node)->SetLocalRotation(LookRotation(forward));
    return scene().AddComponent<Light>(node, [&](Light& l) {
      l.color = {1, 1, 1, 1};
      l.ambientColor = ambient;
    });
  }

  // One mesh a name for the test, as content shares its mesh assets.
  Asset<ink::Mesh> Mesh(const std::string& name) {
    Asset<ink::Mesh>& mesh = meshes_[name];
    if (!mesh) mesh = BuiltinMesh(name);
    return mesh;
  }

  // Renders a frame and reads it back.
  void Draw() {
    graphics().Render();
    graphics().ReadPixels(pixels_);
  }
  // Reads back the frame last drawn, by Draw or by a Tick's Render phase.
  void ReadBack() { graphics().ReadPixels(pixels_); }
  Pixel At(int x, int y) const {
    const int width = graphics_->FrameWidth();
    const uint8_t* p = &pixels_[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  Pixel Centre() const { return At(kSize / 2, kSize / 2); }

 private:
  static inline std::unique_ptr<OffscreenContext> context_;
  static inline std::string contextError_;
  std::unique_ptr<Scene> scene_;
  Graphics* graphics_ = nullptr;
  std::vector<uint8_t> pixels_;
  std::map<std::string, Asset<ink::Mesh>> meshes_;
};

}  // namespace ink::test
