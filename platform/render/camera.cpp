/*
 * Turns a camera's fields and its node's transform into view and projection matrices, and converts
 * points between window pixels and the world. Both conversions take their aspect from Aspect and
 * their perspective angle from VerticalFieldOfView, so they undo each other. Enabling and
 * disabling adds the camera to and removes it from the scene's RenderWorld list, which Main
 * searches.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_world.h"
#include "platform/scene/node.h"

namespace ink {

void Camera::Fields(FieldVisitor& v) {
  v("backgroundColor", backgroundColor);
  v("clear", clear);
  v("orthographic", orthographic);
  v("fieldOfView", fieldOfView, FieldRange{1.0f, 179.0f});
  v("keepWidthBelowAspect", keepWidthBelowAspect, FieldRange{0.0f, 100.0f});
  v("orthographicSize", orthographicSize, FieldRange{0.001f, 1e6f});
  v("nearClip", nearClip, FieldRange{1e-4f, 1e6f});
  v("farClip", farClip, FieldRange{1e-3f, 1e7f});
  v("depth", depth);
  v("viewport", viewport);
  v("cullingMask", cullingMask);
}

Camera* Camera::Main(Scene& scene) {
  Camera* main = nullptr;
  for (Camera* camera : RenderWorld::Of(scene).cameras) {
    if (!camera->node().CompareTag("MainCamera")) continue;
    // The strict comparison keeps the camera listed first when two tagged ones have equal depth.
    if (!main || camera->depth < main->depth) main = camera;
  }
  return main;
}

float Camera::Aspect(int screenWidth, int screenHeight) const {
  float vw = viewport.width * float(screenWidth), vh = viewport.height * float(screenHeight);
  return vh > 0.0f ? vw / vh : 1.0f;
}

float Camera::VerticalFieldOfView(float aspect) const {
  if (keepWidthBelowAspect <= 0.0f || aspect <= 0.0f || aspect >= keepWidthBelowAspect) {
    return fieldOfView;
  }
  // The half-width seen at depth 1 is tan(half the field) times the aspect: kept as it is at
  // keepWidthBelowAspect.
  float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * keepWidthBelowAspect / aspect;
  // With a field of 60, keepWidthBelowAspect 1 and aspect 0.5, halfHeight is 0.577 * 1 / 0.5 =
  // 1.155 and the field opens to about 98 degrees. The cap keeps a very narrow viewport short of
  // 180, where the tangent has no finite value.
  return std::min(glm::degrees(2.0f * std::atan(halfHeight)), 179.0f);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Keeps far beyond a positive near, since the projection divides by their difference.
  float far = std::max(farClip, nearClip * 1.001f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, far);
  }
  return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(aspect)), aspect, nearClip, far);
}

Mat4 Camera::ViewMatrix() const {
  const Node& n = node();
  Mat4 world = glm::translate(Mat4(1.0f), n.Position()) * glm::mat4_cast(n.Rotation());
  return glm::inverse(world);
}

Mat4 Camera::DrawViewMatrix() const {
  // Shifting the world by -drawOffset before the view is the same as moving the camera by
  // +drawOffset.
  return ViewMatrix() * glm::translate(Mat4(1.0f), -drawOffset);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const {
  float vw = viewport.width * float(screenWidth), vh = viewport.height * float(screenHeight);
  Vec4 clip =
      ProjectionMatrix(Aspect(screenWidth, screenHeight)) * ViewMatrix() * Vec4(world, 1.0f);
  Vec3 eye = Vec3(ViewMatrix() * Vec4(world, 1.0f));
  // Under perspective w is the depth, so a point level with the camera has no pixel. One behind it
  // still gets a mirrored pixel, which the caller can tell by a negative z.
  if (clip.w == 0.0f) return {0.0f, 0.0f, eye.z};
  Vec2 ndc = Vec2(clip) / clip.w;
  return {viewport.x * float(screenWidth) + (ndc.x * 0.5f + 0.5f) * vw,
          viewport.y * float(screenHeight) + (ndc.y * 0.5f + 0.5f) * vh, eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen, float distance, int screenWidth,
                                int screenHeight) const {
  float vw = viewport.width * float(screenWidth), vh = viewport.height * float(screenHeight);
  float aspect = Aspect(screenWidth, screenHeight);
  Vec2 ndc{vw > 0.0f ? (screen.x - viewport.x * float(screenWidth)) / vw * 2.0f - 1.0f : 0.0f,
           vh > 0.0f ? (screen.y - viewport.y * float(screenHeight)) / vh * 2.0f - 1.0f : 0.0f};
  Vec3 eye;
  if (orthographic) {
    eye = {ndc.x * orthographicSize * aspect, ndc.y * orthographicSize, distance};
  } else {
    // `distance` runs along the camera's forward axis, not along the slanted ray through the
    // pixel.
    float halfH = std::tan(glm::radians(VerticalFieldOfView(aspect)) * 0.5f) * distance;
    eye = {ndc.x * halfH * aspect, ndc.y * halfH, distance};
  }
  return node().Position() + node().Rotation() * eye;
}

void Camera::OnEnable() {
  RenderWorld::Add(RenderWorld::Of(scene()).cameras, this);
}

void Camera::OnDisable() {
  RenderWorld::Remove(RenderWorld::Of(scene()).cameras, this);
}

}  // namespace ink
