// The frame's light beyond the mesh programs' own sums: the shadow map drawn from the
// directional light over the near part of the main camera's view, and the sky behind it all.
#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/frame_drawer.h"
#include "platform/scene/node.h"

namespace ink {
namespace {

// How far from the camera shadows reach, in world units: the squad, the walls in front of it
// and the enemies beyond; further off they fade out at the map's rim.
constexpr float kShadowDistance = 30.0f;
// Casters this far behind the fitted box towards the light still throw into it.
constexpr float kCasterReach = 20.0f;
constexpr float kShadowStrength = 0.85f;

}  // namespace

CameraView MakeShadowView(const Camera& camera, Vec3 direction, int screenWidth, int screenHeight,
                          int texels) {
  CameraView v;
  CameraView seen = MakeView(camera, screenWidth, screenHeight);
  if (seen.width <= 0 || seen.height <= 0 || texels <= 0) return v;
  // The view's corners out to the shadow distance, seen along the light.
  const float nearDistance = camera.orthographic ? 0.0f : camera.nearClip;
  const float farDistance = std::min(camera.farClip, kShadowDistance);
  Vec3 forward = glm::normalize(direction);
  Vec3 up = std::abs(forward.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Vec3 right = glm::normalize(glm::cross(up, forward));
  up = glm::cross(forward, right);
  Vec3 low{1e30f}, high{-1e30f};  // along right, up and forward
  for (float distance : {nearDistance, farDistance}) {
    for (int corner = 0; corner < 4; ++corner) {
      Vec2 screen{float(corner & 1 ? seen.x + seen.width : seen.x),
                  float(corner & 2 ? seen.y + seen.height : seen.y)};
      Vec3 c = camera.ScreenToWorldPoint(screen, distance, screenWidth, screenHeight);
      Vec3 along{glm::dot(c, right), glm::dot(c, up), glm::dot(c, forward)};
      low = glm::min(low, along);
      high = glm::max(high, along);
    }
  }
  // The box across the light holds just those corners: a map fitted to the view's slice
  // rather than to a sphere round it has half the texels for the same sharpness. Its sides
  // are rounded up to whole units, past a texel's slack for the snapping below, so that the
  // texel size, and with it the snapping, holds still while the camera glides.
  const Vec2 half = glm::ceil((Vec2(high) - Vec2(low)) * 0.5f + 0.1f);
  const Vec2 texel = 2.0f * half / float(texels);
  Vec2 middle = (Vec2(high) + Vec2(low)) * 0.5f;
  middle = glm::floor(middle / texel) * texel;
  // A unit past the farthest corner, so that a surface there is still inside the box.
  const float depth = high.z - low.z + kCasterReach + 1.0f;

  Vec3 eye = right * middle.x + up * middle.y + forward * (low.z - kCasterReach);
  Mat4 view(1.0f);
  for (int i = 0; i < 3; ++i) {
    view[i][0] = right[i];
    view[i][1] = up[i];
    view[i][2] = forward[i];
  }
  view[3] = Vec4(-glm::dot(right, eye), -glm::dot(up, eye), -glm::dot(forward, eye), 1.0f);
  Mat4 projection = glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, 0.0f, depth);
  v.width = v.height = texels;
  v.cullingMask = seen.cullingMask;
  v.viewProjection = projection * view;
  v.position = eye;
  v.forward = forward;
  v.right = right;
  v.up = up;
  v.planes = FrustumPlanes(v.viewProjection);
  return v;
}

void FrameDrawer::DrawShadowMap(const Camera* camera, int width, int height) {
  shadow_ = {};
  if (!lighting_.present || !camera || !s_.shadow.framebuffer) return;
  CameraView view = MakeShadowView(*camera, lighting_.direction, width, height, s_.shadow.size);
  if (view.width <= 0) return;
  // The casters the light's box holds, grouped by mesh for one call each.
  std::vector<uint32_t>& casters = s_.casters;
  casters.clear();
  const std::vector<DrawItem>& items = s_.opaque;
  for (uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    if (item.caster && (item.layerBit & view.cullingMask) && view.Sees(item.centre, item.radius))
      casters.push_back(i);
  }
  std::stable_sort(casters.begin(), casters.end(), [&](uint32_t a, uint32_t b) {
    return items[a].mesh->serial < items[b].mesh->serial;
  });
  glBindFramebuffer(GL_FRAMEBUFFER, s_.shadow.framebuffer);
  glViewport(0, 0, s_.shadow.size, s_.shadow.size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  shadow_.strength = kShadowStrength;
  // From clip space's -1..1 to the map's 0..1.
  Mat4 toMap = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  shadow_.lookup = toMap * view.viewProjection;
  if (casters.empty()) return;

  s_.instances.clear();
  for (uint32_t i : casters) s_.instances.push_back(items[i].instance);
  s_.instanceBuffer.Upload(s_.instances);
  glUseProgram(s_.shadowProgram.id);
  glUniformMatrix4fv(s_.shadowProgram.viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both faces, pushed back by their slope: thin parts still cast, lit faces stay clean.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  for (size_t first = 0; first < casters.size();) {
    const GpuMesh* mesh = items[casters[first]].mesh;
    size_t end = first + 1;
    while (end < casters.size() && items[casters[end]].mesh == mesh) ++end;
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, s_.instanceBuffer.id);
    PointInstanceAttributes(first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            GLsizei(end - first));
    ++stats_.shadowCalls;
    stats_.shadowTriangles += int64_t(mesh->indexCount / 3) * int64_t(end - first);
    first = end;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void FrameDrawer::DrawSky(const Camera& camera, const CameraView& view) {
  const Rgba& top = camera.backgroundColor;
  Vec3 zenith{top.r, top.g, top.b};
  // Without a light the horizon is a paler background.
  Vec3 horizon = lighting_.present ? lighting_.fogColor : glm::mix(zenith, Vec3(1.0f), 0.5f);
  Vec3 haze = horizon * 0.82f;
  Mat4 inverse = glm::inverse(view.viewProjection);
  // Depth tested, not written: the opaque geometry is already there. The triangle turns the
  // other way from the world's front faces.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glUseProgram(s_.skyProgram.id);
  glUniformMatrix4fv(s_.skyProgram.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
  glUniform3fv(s_.skyProgram.zenith, 1, &zenith[0]);
  glUniform3fv(s_.skyProgram.horizon, 1, &horizon[0]);
  glUniform3fv(s_.skyProgram.haze, 1, &haze[0]);
  glBindVertexArray(s_.effectVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  ++stats_.skyCalls;
}

}  // namespace ink
