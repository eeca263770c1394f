/*
 * Turns the scene's render world into GL draw calls. CollectGeometry and CollectParticles gather
 * the frame's meshes and particles into lists held in the shared GraphicsState, and must run
 * before DrawCamera, which reads them for one camera at a time. For each camera the view is
 * culled, opaque items are drawn first, then the sky, blended items and particles, and last an
 * image effect if one is live. DrawOverlay takes its quads straight from the render world.
 * Placement, culling views and overlay runs are free functions, so that the frame cost count can
 * use the same rules.
 */
#include "platform/render/frame_drawer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/camera.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_world.h"
#include "platform/scene/node.h"
#include "platform/services/log.h"

namespace ink {
namespace {

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return a.slot == b.slot && a.shader == b.shader && a.texture == b.texture && a.mesh == b.mesh;
}

// Slot comes first so that a later slot's material is drawn after an earlier one and can show over
// it at equal depth. Shader and texture follow, which keeps changes of state few. The mesh goes by
// its serial, not its address.
bool BatchOrder(const DrawItem& a, const DrawItem& b) {
  if (a.slot != b.slot) return a.slot < b.slot;
  if (a.shader != b.shader) return a.shader < b.shader;
  if (a.texture != b.texture) return a.texture < b.texture;
  return a.mesh->serial < b.mesh->serial;
}

}  // namespace

CameraView MakeView(const Camera& camera, int screenWidth, int screenHeight) {
  CameraView v;
  const ViewportRect& r = camera.viewport;
  // Edges are rounded rather than sizes, so viewports that share an edge neither overlap nor leave
  // a gap. Two halves of a 1081 pixel screen both round 540.5 to 541 and cover 0 to 541 and 541 to
  // 1081.
  int x0 = std::clamp(int(std::lround(r.x * float(screenWidth))), 0, screenWidth);
  int y0 = std::clamp(int(std::lround(r.y * float(screenHeight))), 0, screenHeight);
  int x1 = std::clamp(int(std::lround((r.x + r.width) * float(screenWidth))), 0, screenWidth);
  int y1 = std::clamp(int(std::lround((r.y + r.height) * float(screenHeight))), 0, screenHeight);
  v.x = x0;
  v.y = y0;
  v.width = x1 - x0;
  v.height = y1 - y0;
  v.cullingMask = uint32_t(camera.cullingMask);
  // An empty viewport has no usable aspect, so the matrix and planes are left unset. Callers must
  // check width and height before using them.
  if (v.width <= 0 || v.height <= 0) return v;
  v.viewProjection =
      camera.ProjectionMatrix(float(v.width) / float(v.height)) * camera.DrawViewMatrix();
  const Node& n = camera.node();
  // The offset is added here as well, so that depth sorting and the shaders' camera position agree
  // with the shifted view matrix.
  v.position = n.Position() + camera.drawOffset;
  v.forward = n.Forward();
  v.right = n.Right();
  v.up = n.Up();
  v.planes = FrustumPlanes(v.viewProjection);
  return v;
}

std::array<Vec4, 6> FrustumPlanes(const Mat4& viewProjection) {
  // Gribb and Hartmann: each plane is a sum or difference of the matrix's rows.
  Mat4 t = glm::transpose(viewProjection);
  // After the transpose t[i] is row i. A point is inside when -w <= x, y, z <= w, so row 3 + row 0
  // bounds the left and row 3 - row 0 the right, then bottom, top, near and far. The near plane
  // relies on the projection's -1 to 1 depth range.
  std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Scales each normal to unit length, so that a plane's value at a point is a distance in world
  // units and can be compared with a radius.
  for (Vec4& p : planes) p /= glm::length(Vec3(p));
  return planes;
}

namespace {

uint32_t LayerBit(const Node& node) {
  return 1u << uint32_t(node.Layer() & 31);
}

float BoundingRadius(const Mesh& mesh, const Mat4& model) {
  // The largest axis scale keeps the sphere around the mesh under uneven scaling: radius 0.5 at
  // scale (1, 3, 2) becomes 1.5.
  float scale = std::max(
      {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  return mesh.boundsRadius * scale;
}

Mat4 TrsMatrix(Vec3 position, Quat rotation, Vec3 scale) {
  // Scaling the rotation's columns gives translate * rotate * scale without the two matrix
  // products.
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace

// Points the instance attributes at a run that starts at `firstInstance`, because the instanced
// draw used here takes no base instance. The caller must have bound the vertex array and the
// instance buffer, as the pointers are recorded against both.
void PointInstanceAttributes(size_t firstInstance) {
  const auto stride = GLsizei(sizeof(Instance));
  auto at = [&](size_t offset) { return BufferOffset(firstInstance * sizeof(Instance) + offset); };
  // A matrix attribute takes one location a column: four for the model matrix, three for the
  // normal matrix.
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kAttrModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, model) + c * sizeof(Vec4)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(kAttrNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, normalMatrix) + c * sizeof(Vec3)));
  }
  glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(kAttrEmission, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(Instance, emission)));
  glVertexAttribPointer(kAttrLook, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, look)));
}

namespace {

Lighting LightingOf(const RenderWorld& world) {
  Lighting l;
  // Without a light the defaults stand and `present` isn't set. With several, only the first
  // listed one counts.
  if (world.lights.empty()) return l;
  const Light& light = *world.lights.front();
  l.present = true;
  l.direction = light.node().Forward();
  l.color = Vec3(light.color.r, light.color.g, light.color.b) * light.intensity;
  l.ambient = {light.ambientColor.r, light.ambientColor.g, light.ambientColor.b};
  l.fogColor = {light.fogColor.r, light.fogColor.g, light.fogColor.b};
  l.fogRange = {light.fogStart, light.fogEnd};
  return l;
}

}  // namespace

DetailView MakeDetailView(const Camera* camera, int screenWidth, int screenHeight) {
  DetailView v;
  if (!camera) return v;
  float pixelsHigh = std::max(camera->viewport.height, 0.0f) * float(screenHeight);
  const Node& n = camera->node();
  // The node's own position, without drawOffset, so a shake of the picture doesn't make meshes
  // switch detail.
  v.position = n.Position();
  v.forward = n.Forward();
  v.orthographic = camera->orthographic;
  float fieldOfView = glm::radians(std::clamp(
      camera->VerticalFieldOfView(camera->Aspect(screenWidth, screenHeight)), 1.0f, 179.0f));
  float unitsHigh = camera->orthographic ? 2.0f * std::max(camera->orthographicSize, 1e-6f)
                                         : 2.0f * std::tan(fieldOfView * 0.5f);  // at depth 1
  // Pixels a world unit covers at depth 1, or at any depth when orthographic. A viewport 1080
  // pixels high with a 60 degree field sees 1.155 units there, which gives about 935.
  v.pixelsPerUnit = pixelsHigh / unitsHigh;
  return v;
}

float DetailView::PixelsAcross(Vec3 centre, float radius) const {
  float across = 2.0f * radius * pixelsPerUnit;
  if (orthographic) return across;
  float depth = glm::dot(centre - position, forward);
  // Beside or behind the camera, and within the object's own size of it: as big as can be.
  if (depth <= radius) return 1e9f;
  // At 935 pixels per unit, a sphere of radius 0.5 at depth 10 is about 93 pixels across.
  return across / depth;
}

// Keeps references to the scene, state and stats, which must outlive the drawer.
FrameDrawer::FrameDrawer(Scene& scene, GraphicsState& s, GraphicsStats& stats)
    : scene_(scene), s_(s), stats_(stats), world_(RenderWorld::Of(scene)) {}

PlacedMesh PlaceMesh(const Asset<Mesh>& mesh, const Mat4& model, const DetailView& detail) {
  PlacedMesh placed;
  placed.centre = Vec3(model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1.0f));
  placed.radius = BoundingRadius(*mesh, model);
  // Points at the caller's handle, not a copy, so `mesh` must live as long as the result is used.
  placed.drawn = &mesh;
  if (mesh->lowerDetail) {
    float across = detail.PixelsAcross(placed.centre, placed.radius);
    // Steps down the chain while the size on screen is under the current mesh's threshold. With
    // thresholds 200 and then 50, an object 93 pixels across moves to the second mesh and stops
    // there. Centre and radius stay those of the full mesh, so the choice of detail doesn't affect
    // culling.
    while ((*placed.drawn)->lowerDetail && across < (*placed.drawn)->lowerDetailBelow) {
      placed.drawn = &(*placed.drawn)->lowerDetail;
    }
  }
  return placed;
}

Mat4 BodyPartMatrix(const Node& bone, const BodyPart& part) {
  return bone.LocalToWorld() * TrsMatrix(part.position, part.rotation, part.scale);
}

bool CastsShadow(const Mesh& drawn, const Material& material, size_t slot, bool renderer) {
  const Vec3 extent = drawn.boundsMax - drawn.boundsMin;
  // Only slot 0 casts, so a mesh drawn once per slot enters the shadow map once. Blended materials
  // cast nothing, nor do flat meshes, whose thinnest side in mesh units is 1e-4 or less.
  return renderer && material.color.a >= 1.0f && slot == 0 &&
         std::min({extent.x, extent.y, extent.z}) > 1e-4f;
}

// Plain quads fit in any run, so a run ends only at a second, different texture. Quads with
// textures none, A, none, B give a run of three and then one of B. `first` must be a valid index.
size_t OverlayRunEnd(const std::vector<OverlayQuad>& quads, size_t first) {
  const Texture* texture = quads[first].texture;
  size_t end = first + 1;
  for (; end < quads.size(); ++end) {
    const Texture* next = quads[end].texture;
    if (next && texture && next != texture) break;
    // A run that opens with plain quads takes on the first texture it meets.
    if (!texture) texture = next;
  }
  return end;
}

void FrameDrawer::Add(const Asset<Mesh>& mesh, const Material& material, size_t slot,
                      const Mat4& model, uint32_t layerBit, Vec4 look, bool casts) {
  if (!mesh || mesh->indices.empty()) return;
  PlacedMesh placed = PlaceMesh(mesh, model, detail_);
  const Asset<Mesh>* drawn = placed.drawn;
  Vec3 centre = placed.centre;
  float radius = placed.radius;
  bool blended = material.color.a < 1.0f;
  std::vector<DrawItem>& list = blended ? s_.blended : s_.opaque;
  DrawItem& item = list.emplace_back();
  item.slot = uint32_t(slot);
  item.shader = uint32_t(material.shader);
  // A material without an image binds the white texture.
  item.texture = material.image ? s_.textures.Get(*material.image, s_.frameNumber) : s_.white;
  if (!material.image && !material.texture.empty()) ReportUnknownTexture(material.texture);
  // The item keeps this address for the frame, so the mesh cache must not move its entries while
  // later ones are added.
  item.mesh = &s_.meshes.Get(*drawn, s_.frameNumber);
  item.blended = blended;
  item.layerBit = layerBit;
  item.centre = centre;
  item.radius = radius;
  item.instance.model = model;
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale, which
  // the model matrix alone would not.
  item.instance.normalMatrix = glm::inverseTranspose(glm::mat3(model));
  item.instance.color = material.color;
  item.instance.emission = material.emissionColor;
  item.instance.look = look;
  item.caster = CastsShadow(**drawn, material, slot, casts);
}

void FrameDrawer::CollectGeometry(const Camera* detailCamera, int screenWidth, int screenHeight) {
  s_.opaque.clear();
  s_.blended.clear();
  lighting_ = LightingOf(world_);
  // Detail is chosen once, from one camera, and the other cameras draw the same meshes from the
  // same lists.
  detail_ = MakeDetailView(detailCamera, screenWidth, screenHeight);
  for (const MeshRenderer* r : world_.meshRenderers) {
    // A tree whose destruction is pending is gone from view already.
    if (r->node().IsBeingDestroyed()) continue;
    // A mesh with more slots than parts is drawn once per slot: scenery shows its fog
    // material and then its window fog over it.
    size_t slots = std::max<size_t>(r->MaterialCount(), 1);
    const Mat4& model = r->node().LocalToWorld();
    uint32_t layerBit = LayerBit(r->node());
    for (size_t slot = 0; slot < slots; ++slot) {
      // Scenery carries its pattern in the third component of `look`; body parts use the first
      // two, for rim light and the eyes flag.
      Add(r->mesh, r->CurrentMaterial(slot), slot, model, layerBit,
          Vec4(0, 0, float(r->pattern), 0), r->castShadows);
    }
  }
  for (const BodyPartRenderer* r : world_.bodyPartRenderers) {
    if (r->node().IsBeingDestroyed()) continue;
    for (const BodyPart& part : r->parts) {
      const Node* bone = scene_.Get(part.bone);
      // A part whose bone no longer resolves to a node is left out, and the rest of the body is
      // still drawn.
      if (!bone) continue;
      Mat4 model = BodyPartMatrix(*bone, part);
      Add(part.mesh, r->CurrentMaterial(size_t(std::max(part.material, 0))), 0, model,
          LayerBit(r->node()), Vec4(r->rimLight, part.eyes ? 1.0f : 0.0f, 0, 0));
    }
  }
  // Blended items stay unsorted here, because their order depends on the camera; DrawItems sorts
  // them for each view.
  std::sort(s_.opaque.begin(), s_.opaque.end(), BatchOrder);
}

void FrameDrawer::CollectParticles() {
  s_.particles.clear();
  s_.particleRuns.clear();
  for (const ParticleEmitter* emitter : world_.particleEmitters) {
    if (emitter->node().IsBeingDestroyed()) continue;
    auto first = uint32_t(s_.particles.size());
    for (const Particle& p : emitter->Particles()) {
      if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
      s_.particles.push_back({Vec4(p.position, p.size), p.color});
    }
    auto count = uint32_t(s_.particles.size()) - first;
    if (count == 0) continue;
    uint32_t layerBit = LayerBit(emitter->node());
    // Emitters that drew nothing were skipped above, so the last run ends just where this one
    // begins and can simply grow. Emitters of 10 and 5 particles on one layer and 8 on another
    // give runs {0, 15} and {15, 8}.
    if (!s_.particleRuns.empty() && s_.particleRuns.back().layerBit == layerBit) {
      s_.particleRuns.back().count += count;
    } else {
      s_.particleRuns.push_back({first, count, layerBit});
    }
  }
  stats_.particles = int(s_.particles.size());
  if (!s_.particles.empty()) s_.particleBuffer.Upload(s_.particles);
}

void FrameDrawer::UseView(const CameraView& view) {
  // Uniforms belong to a program, so every mesh program gets the view before DrawItems switches
  // between them.
  for (const MeshProgram& p : s_.meshPrograms) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform3fv(p.lightDirection, 1, &lighting_.direction[0]);
    glUniform3fv(p.lightColor, 1, &lighting_.color[0]);
    glUniform3fv(p.ambient, 1, &lighting_.ambient[0]);
    glUniform3fv(p.cameraPosition, 1, &view.position[0]);
    glUniform3fv(p.fogColor, 1, &lighting_.fogColor[0]);
    glUniform2fv(p.fogRange, 1, &lighting_.fogRange[0]);
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &shadow_.lookup[0][0]);
    glUniform1f(p.shadowStrength, shadow_.strength);
  }
  glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
  glBindTexture(GL_TEXTURE_2D, s_.shadow.depth);
  // DrawItems and DrawParticles bind their textures to the active unit, so it must go back to 0 or
  // they would replace the shadow map.
  glActiveTexture(GL_TEXTURE0);
}

// Packs what the view sees into the instance buffer in list order (blended items back to
// front), then draws each run of one shader, texture and mesh as one instanced call.
void FrameDrawer::DrawItems(const std::vector<DrawItem>& items, const CameraView& view,
                            bool blended) {
  std::vector<uint32_t>& visible = s_.visible;
  visible.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    if ((items[i].layerBit & view.cullingMask) && view.Sees(items[i].centre, items[i].radius)) {
      visible.push_back(i);
    }
  }
  if (visible.empty()) return;
  if (blended) {
    // Sized to the items rather than the visible ones, since the sort looks depths up by item
    // index.
    s_.depths.resize(items.size());
    for (uint32_t i : visible)
      s_.depths[i] = glm::dot(items[i].centre - view.position, view.forward);
    std::sort(visible.begin(), visible.end(),
              [&](uint32_t a, uint32_t b) { return s_.depths[a] > s_.depths[b]; });
  }
  s_.instances.clear();
  for (uint32_t i : visible) s_.instances.push_back(items[i].instance);
  // The view's instances go up in one upload, and each run below reads its part by offset. `first`
  // is thus an index into both `visible` and the buffer.
  s_.instanceBuffer.Upload(s_.instances);
  stats_.objects += int(visible.size());

  // Starting values that match no real shader or texture, so the first run sets both.
  uint32_t shader = UINT32_MAX;
  GLuint texture = UINT32_MAX;
  for (size_t first = 0; first < visible.size();) {
    const DrawItem& item = items[visible[first]];
    size_t end = first + 1;
    while (end < visible.size() && SameBatch(item, items[visible[end]])) ++end;
    if (item.shader != shader) {
      shader = item.shader;
      glUseProgram(s_.meshPrograms[shader].id);
    }
    if (item.texture != texture) {
      texture = item.texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(item.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, s_.instanceBuffer.id);
    PointInstanceAttributes(first);
    glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            GLsizei(end - first));
    ++stats_.drawCalls;
    // A mesh of 36 indices drawn five times adds 12 * 5 = 60 triangles.
    stats_.triangles += int64_t(item.mesh->indexCount / 3) * int64_t(end - first);
    first = end;
  }
  glBindVertexArray(0);
}

void FrameDrawer::DrawParticles(const CameraView& view) {
  if (s_.particles.empty()) return;
  glUseProgram(s_.particleProgram.id);
  glUniformMatrix4fv(s_.particleProgram.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
  glUniform3fv(s_.particleProgram.cameraRight, 1, &view.right[0]);
  glUniform3fv(s_.particleProgram.cameraUp, 1, &view.up[0]);
  glBindTexture(GL_TEXTURE_2D, s_.sprite);
  glBindVertexArray(s_.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, s_.particleBuffer.id);
  const auto stride = GLsizei(sizeof(ParticleVertex));
  // Runs the camera sees that lie next to each other in the buffer go in one call.
  const std::vector<ParticleRun>& runs = s_.particleRuns;
  for (size_t i = 0; i < runs.size();) {
    if (!(runs[i].layerBit & view.cullingMask)) {
      ++i;
      continue;
    }
    uint32_t first = runs[i].first, count = 0;
    // Runs lie end to end in the buffer, so summing the counts of neighbours covers one unbroken
    // range. A hidden run between them would be drawn too, hence the stop there.
    for (; i < runs.size() && (runs[i].layerBit & view.cullingMask); ++i) count += runs[i].count;
    size_t offset = size_t(first) * sizeof(ParticleVertex);
    glVertexAttribPointer(kAttrParticle, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offset));
    glVertexAttribPointer(kAttrParticleColor, 4, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offset + offsetof(ParticleVertex, color)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
}

// Textures reach materials at run time only (`image`); a name in content has nothing to
// resolve to, which the content's author should hear of once rather than see nothing.
void FrameDrawer::ReportUnknownTexture(const std::string& name) {
  // The names are kept in the graphics state, so a warning isn't repeated on each frame.
  if (s_.reportedTextures.contains(name)) return;
  s_.reportedTextures.insert(name);
  scene_.log().Warning("render", "no texture \"" + name + "\" (a material's texture comes " +
                                     "from its image at run time); drawn untextured");
}

void FrameDrawer::DrawCamera(const Camera& camera, GLuint frameBuffer, int width, int height) {
  CameraView view = MakeView(camera, width, height);
  if (view.width <= 0 || view.height <= 0) return;
  ImageEffect* effect = camera.node().GetComponent<ImageEffect>();
  // An effect that isn't live counts as none, and the camera draws straight into the frame.
  if (effect && !effect->IsLive()) effect = nullptr;

  const bool clearsColor =
      camera.clear == CameraClear::SolidColor || camera.clear == CameraClear::Sky;
  GLuint target = frameBuffer;
  if (effect) {
    // The effect's target has the size of the whole frame, not of the viewport, so the same
    // viewport rectangle holds in both.
    s_.effect.Resize(width, height, s_.samples);
    target = s_.effect.framebuffer;
    // The camera draws over what is already there, so its image starts as the frame.
    if (!clearsColor) StartEffectImage(view, frameBuffer);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(view.x, view.y, view.width, view.height);
  // glClear ignores the viewport, so without the scissor one camera's clear would wipe the whole
  // screen. It also obeys the depth mask, which therefore has to be on by now.
  glScissor(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  GLbitfield clear = 0;
  if (clearsColor) {
    const Rgba& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clear == CameraClear::DepthOnly || effect) {
    // With an effect, Nothing clears depth too: drawing goes to the effect's own target, where the
    // depth starts afresh.
    clear = GL_DEPTH_BUFFER_BIT;
  }
  if (clear) glClear(clear);
  glDisable(GL_SCISSOR_TEST);

  UseView(view);
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so a later slot's material shows over an earlier one's.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  DrawItems(s_.opaque, view, false);
  // The sky comes before the blended items, so that they blend over it.
  if (camera.clear == CameraClear::Sky && !camera.orthographic) DrawSky(camera, view);

  glEnable(GL_BLEND);
  // Alpha uses GL_ONE as its source factor, so that it adds up as coverage: 0.5 over an empty
  // pixel leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended surfaces are tested against opaque depth but write none, so they don't hide what is
  // drawn behind or through them later.
  glDepthMask(GL_FALSE);
  DrawItems(s_.blended, view, true);
  glDisable(GL_CULL_FACE);
  DrawParticles(view);
  // Writes go back on and blending off, so the effect and the next camera don't inherit the
  // blended state.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  if (effect) RunEffect(*effect, view, frameBuffer, width, height);
}

void FrameDrawer::DrawOverlay(GLuint frameBuffer, int width, int height) {
  const std::vector<OverlayQuad>& quads = world_.overlay.Quads();
  stats_.overlayQuads = int(quads.size());
  if (quads.empty()) return;
  s_.overlay.clear();
  for (const OverlayQuad& q : quads) {
    // The flag tells plain and textured quads apart per vertex, which is what lets both share a
    // draw call.
    float t = q.texture ? 1.0f : 0.0f;
    OverlayVertex a{q.min, q.uvMin, q.color, t}, c{q.max, q.uvMax, q.color, t};
    OverlayVertex b{{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, q.color, t};
    OverlayVertex d{{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, q.color, t};
    // Two triangles, a b c and a c d, so a quad takes six vertices and quad n starts at vertex 6n.
    s_.overlay.insert(s_.overlay.end(), {a, b, c, a, c, d});
  }
  s_.overlayBuffer.Upload(s_.overlay);

  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glViewport(0, 0, width, height);
  // Without a depth test the order of the quads decides which lies on top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s_.overlayProgram.id);
  glUniform2f(s_.overlayProgram.screenSize, float(width), float(height));
  glBindVertexArray(s_.overlayVao);
  // Quads keep their order; a run of quads using one texture, plain ones among them, goes in
  // one call.
  for (size_t first = 0; first < quads.size();) {
    size_t end = OverlayRunEnd(quads, first);
    const Texture* texture = nullptr;
    // Leading quads of a run may be plain, so this looks for the first texture in it. A run
    // without one binds the white texture.
    for (size_t i = first; i < end && !texture; ++i) texture = quads[i].texture;
    glBindTexture(GL_TEXTURE_2D, texture ? s_.textures.Get(*texture, s_.frameNumber) : s_.white);
    // A run of quads 3 and 4 starts at vertex 18 and draws 12.
    glDrawArrays(GL_TRIANGLES, GLint(first * 6), GLsizei((end - first) * 6));
    ++stats_.drawCalls;
    first = end;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace ink
