// A fixed set of pooled objects (the paint balls) that are lent and taken back, never made or
// destroyed while a level runs. Free objects are children of an inactive holder node, which
// keeps them out of the frame, physics and drawing; a lent object sits at the scene root and
// is listed in activeBulletsDic under its own node.
//
// The pool never grows. When it is asked for more than it holds, it recalls the object that
// has been out longest and lends that again (with one warning per pool), so an object is
// never lent twice; a pool with no objects at all lends null.
#pragma once

#include <deque>
#include <string_view>

#include "game/cannon/auto_destructable.h"
#include "game/cannon/bullet.h"
#include "game/core/node_map.h"
#include "game/core/types.h"
#include "platform/content/template.h"
#include "platform/scene/component.h"
#include "platform/scene/handles.h"

namespace ink {

class BulletPool : public Component {
  INK_COMPONENT(BulletPool)
 public:
  Asset<Template> autoDestructablePrefab;
  std::deque<Ref<AutoDestructable>> pool;  // free objects, the one free longest first
  int32_t poolCount = 10;
  NodeRef parent;  // an inactive holder node
  NodeMap<Ref<AutoDestructable>> activeBulletsDic;

  void Fields(FieldVisitor& v) override;

  // Once at start-up: every free ball learns how to come home and whom to report hits to.
  virtual void Init(const Bullet::WallHitCallback& onWallHit,
                    const Bullet::GroundHitCallback& onGroundHit);
  // At each level start, after Reset, so every object is free and takes the colour.
  virtual void SetBulletState(const ColorInfo& info);
  // Once at start-up, on the ball pool only: where its balls take their splashes from.
  void InitGetSplash(const Bullet::SplashSource& getSplash);

  // Replaces the pool's content with poolCount fresh copies of the template. A copy whose
  // root lacks this pool's object type is a content fault: logged and left out.
  void CreatePool();
  // Null only when the pool holds no objects at all.
  AutoDestructable* GetFromPool();
  void SetToPool(AutoDestructable& val);
  // Takes back every lent object, the one lent last first.
  void Reset();

 protected:
  // The pool is built here when the scene brought no saved queue.
  void Awake() override;

  // What every object of this pool is.
  virtual std::string_view ObjectTypeName() const { return Bullet::kTypeName; }
  virtual bool IsPoolObject(const AutoDestructable& object) const;
  // The callback every object of this pool comes home through; it holds a handle, so it is
  // harmless if the pool is gone.
  AutoDestructable::ReturnCallback HomeCallback();

  template <class T>
  T* FreeObject(Ref<AutoDestructable> ref) const {
    return dynamic_cast<T*>(Lookup(ref));
  }
  AutoDestructable* Lookup(Ref<AutoDestructable> ref) const;

 private:
  void AddCopy();
  // The head of the queue, skipping entries whose object has gone; null when none is left.
  AutoDestructable* TakeFree();
  // Sends the object out longest back to the queue; false when nothing is out.
  bool RecallOldest();
  bool IsQueued(const AutoDestructable& object) const;

  bool warnedEmpty_ = false;
};

}  // namespace ink
