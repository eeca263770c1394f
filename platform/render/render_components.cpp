/*
 * Makes the render module's types known by name to the rest of the platform: component classes go
 * into the component registry, while materials, effect shaders and meshes become asset kinds of
 * the content store.
 */
#include "platform/render/render_components.h"

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/render/camera.h"
#include "platform/render/effect_material.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace ink {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>();
  registry.Register<MeshRenderer>();
  registry.Register<BodyPartRenderer>();
  registry.Register<Light>();
  registry.Register<ImageEffect>();
}

void RegisterRenderAssets(Content& content) {
  content.RegisterRecordKind<Material>();
  RegisterEffectShaderKind(content);
  // A mesh name is looked up among the built-in shapes; an unknown one gives a Failure that lists
  // the choices.
  content.assets().RegisterLoader<Mesh>([](const std::string& name) -> Result<Asset<Mesh>> {
    if (Asset<Mesh> mesh = BuiltinMesh(name)) return mesh;
    return Failure{"no mesh \"" + name +
                   "\" (built-in meshes: box, sphere, capsule, cylinder, plane, quad)"};
  });
}

}  // namespace ink
