// The ground the level's agents walk on: holds the level's baked navigation data and, while
// live, makes it the scene's navmesh. The level hands it its data when it starts.
#pragma once

#include "platform/content/fields.h"
#include "platform/nav/nav_mesh_data.h"
#include "platform/scene/component.h"

namespace ink {

class NavSurface final : public Component {
  INK_COMPONENT(NavSurface)
 public:
  Asset<NavMeshData> data;

  void Fields(FieldVisitor& v) override { v("data", data); }

  // Replaces the data; while live the navmesh switches to it at once (null or empty data
  // drops it). False, with the reason in the log, when the data cannot become a navmesh.
  bool SetData(Asset<NavMeshData> newData);
  // This surface's data is the scene's navmesh.
  bool IsLoaded() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Apply();

  const NavMeshData* loaded_ = nullptr;
};

}  // namespace ink
