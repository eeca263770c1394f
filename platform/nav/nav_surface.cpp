// NavSurface: hands its data to the scene's navigation while live, and takes it back after.
#include "platform/nav/nav_surface.h"

#include "platform/nav/navigation.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {

bool NavSurface::SetData(Asset<NavMeshData> newData) {
  data = std::move(newData);
  if (!IsLive()) return true;
  return Apply();
}

// loaded_ alone is not enough: another surface may have replaced the navmesh since, and this one
// is not told, so the owner is asked too.
bool NavSurface::IsLoaded() const {
  return loaded_ && Navigation::Of(scene()).NavMeshOwner() == Handle();
}

void NavSurface::OnEnable() {
  Apply();
}

void NavSurface::OnDisable() {
  // Does nothing when another surface owns the navmesh by now, so that one stays in place.
  Navigation::Of(scene()).ClearNavMesh(Scene::RefTo(*this));
  loaded_ = nullptr;
}

bool NavSurface::Apply() {
  Navigation& navigation = Navigation::Of(scene());
  if (!data || data->tile.empty()) {
    navigation.ClearNavMesh(Scene::RefTo(*this));
    loaded_ = nullptr;
    return true;
  }
  // Setting the same data again would check the tile anew and move every agent out of the crowd
  // and back.
  if (data.get() == loaded_ && IsLoaded()) return true;
  Result<void> set = navigation.SetNavMesh(Scene::RefTo(*this), *data);
  if (!set) {
    scene().log().Error("nav", "node \"" + node().Name() + "\": NavSurface: " + set.Error());
    return false;
  }
  loaded_ = data.get();
  return true;
}

}  // namespace ink
