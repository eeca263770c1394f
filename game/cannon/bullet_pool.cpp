/*
 * Moves objects between two records: pool, the queue of free handles, and activeBulletsDic, the
 * lent ones by node. GetFromPool takes from the queue's head and SetToPool appends to its tail, so
 * objects are lent in rotation. Awake fills an empty queue; Init, InitGetSplash and SetBulletState
 * walk the queue only, so they must run while everything is free. Handles are resolved at each
 * use, so an object destroyed elsewhere is skipped or dropped.
 */
#include "game/cannon/bullet_pool.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

constexpr std::string_view kLogTag = "pool";

}  // namespace

void BulletPool::Fields(FieldVisitor& v) {
  v("autoDestructablePrefab", autoDestructablePrefab);
  // The codec knows lists, not queues; the order is the queue's, head first.
  std::vector<Ref<AutoDestructable>> queue(pool.begin(), pool.end());
  v("pool", queue);
  // Writing leaves the deque alone; only a load replaces it with the visited list.
  if (v.IsReading()) pool.assign(queue.begin(), queue.end());
  v("poolCount", poolCount, FieldRange{0, 100000});
  v("parent", parent);
  if (!v.IsReading()) v("activeBulletsDic", activeBulletsDic);
}

void BulletPool::Awake() {
  if (pool.empty()) CreatePool();
  // A negative poolCount would turn into a huge size_t, so it counts as zero.
  activeBulletsDic.Reserve(size_t(std::max(poolCount, 0)));
}

bool BulletPool::IsPoolObject(const AutoDestructable& object) const {
  return dynamic_cast<const Bullet*>(&object) != nullptr;
}

AutoDestructable* BulletPool::Lookup(Ref<AutoDestructable> ref) const {
  return scene().Get(ref);
}

AutoDestructable::ReturnCallback BulletPool::HomeCallback() {
  Scene* owner = &scene();
  Ref<BulletPool> self = Scene::RefTo(*this);
  // The pool is looked up again on each return, so a ball that outlives it does nothing here; the
  // raw scene pointer requires the scene to outlive the callback.
  return [owner, self](AutoDestructable& object) {
    if (BulletPool* p = owner->Get(self)) p->SetToPool(object);
  };
}

void BulletPool::Init(const Bullet::WallHitCallback& onWallHit,
                      const Bullet::GroundHitCallback& onGroundHit) {
  // Forgets earlier loans without bringing those objects back, so Reset belongs before a second
  // Init.
  activeBulletsDic.Clear();
  for (Ref<AutoDestructable> ref : pool) {
    if (auto* ball = FreeObject<Bullet>(ref))
      ball->InitBullet(HomeCallback(), onWallHit, onGroundHit);
  }
}

void BulletPool::InitGetSplash(const Bullet::SplashSource& getSplash) {
  for (Ref<AutoDestructable> ref : pool) {
    if (auto* ball = FreeObject<Bullet>(ref)) ball->SetSplashCallback(getSplash);
  }
}

void BulletPool::SetBulletState(const ColorInfo& info) {
  for (Ref<AutoDestructable> ref : pool) {
    if (auto* ball = FreeObject<Bullet>(ref)) ball->SetBulletState(info);
  }
}

void BulletPool::CreatePool() {
  for (Ref<AutoDestructable> ref : pool) {
    if (AutoDestructable* object = scene().Get(ref)) scene().Destroy(object->NodeHandle());
  }
  pool.clear();
  if (!autoDestructablePrefab) {
    scene().log().Error(kLogTag, std::string(TypeName()) + " \"" + node().Name() +
                                     "\": autoDestructablePrefab is not set; the pool is empty");
    return;
  }
  if (!scene().IsAlive(parent)) {
    // Without its inactive holder every copy would be live at the root from the start.
    scene().log().Error(kLogTag, std::string(TypeName()) + " \"" + node().Name() +
                                     "\": parent is not set; the pool is empty");
    return;
  }
  for (int32_t i = 0; i < poolCount; ++i) AddCopy();
}

void BulletPool::AddCopy() {
  Result<TemplateCopy> copy = autoDestructablePrefab->Instantiate(scene(), parent);
  NodeRef root = copy ? copy.Value().root : NodeRef{};
  Node* node = scene().Get(root);
  // A failed instantiation also ends here through the empty handle, leaving the pool one object
  // short of poolCount.
  if (!node) return;
  auto* object = node->GetComponent<AutoDestructable>();
  if (!object || !IsPoolObject(*object)) {
    scene().log().Error(kLogTag, "template \"" + autoDestructablePrefab->Name() +
                                     "\": its root has no " + std::string(ObjectTypeName()) +
                                     "; the copy is left out of the pool");
    scene().Destroy(root);
    return;
  }
  pool.push_back(Scene::RefTo(*object));
}

AutoDestructable* BulletPool::GetFromPool() {
  AutoDestructable* object = TakeFree();
  // The recalled object lands in an empty queue, so the second TakeFree returns that same one:
  // with 10 balls out, the 11th request gets the first one lent.
  if (!object && RecallOldest()) object = TakeFree();
  if (!object) return nullptr;
  // Leaving the inactive holder activates the object, which starts its new outing.
  object->node().SetParent(NodeRef{}, true);
  activeBulletsDic.Add(object->NodeHandle(), Scene::RefTo(*object));
  return object;
}

AutoDestructable* BulletPool::TakeFree() {
  while (!pool.empty()) {
    Ref<AutoDestructable> head = pool.front();
    pool.pop_front();
    if (AutoDestructable* object = scene().Get(head)) return object;
  }
  return nullptr;
}

bool BulletPool::RecallOldest() {
  while (!activeBulletsDic.Empty()) {
    const auto& oldest = activeBulletsDic.Entries().front();
    AutoDestructable* object = scene().Get(oldest.value);
    if (!object) {
      // An object destroyed while lent can't be recalled; dropping its entry lets the loop reach
      // the next oldest.
      activeBulletsDic.Remove(oldest.key);
      continue;
    }
    if (!warnedEmpty_) {
      warnedEmpty_ = true;
      scene().log().Warning(kLogTag,
                            std::string(TypeName()) + " \"" + node().Name() +
                                "\": no free object, recalling the one out longest; poolCount " +
                                std::to_string(poolCount) + " is too small for its callers");
    }
    SetToPool(*object);
    return true;
  }
  return false;
}

void BulletPool::SetToPool(AutoDestructable& val) {
  // True means it was lent, which also spares the queue search below. An object in neither record
  // is accepted as free.
  bool wasOut = activeBulletsDic.Remove(val.NodeHandle());
  // Queued twice, a free object would be lent twice.
  if (!wasOut && IsQueued(val)) return;
  val.node().SetParent(parent, true);
  pool.push_back(Scene::RefTo(val));
}

bool BulletPool::IsQueued(const AutoDestructable& object) const {
  Ref<AutoDestructable> ref = Scene::RefTo(object);
  return std::find(pool.begin(), pool.end(), ref) != pool.end();
}

void BulletPool::Reset() {
  std::vector<NodeRef> keys;
  keys.reserve(activeBulletsDic.Count());
  for (const auto& entry : activeBulletsDic) keys.push_back(entry.key);
  // SetToPool removes entries from the map, hence the copied keys. With A, B, C lent in that order
  // and D free, the queue ends as D, C, B, A.
  for (size_t i = keys.size(); i-- > 0;) {
    Ref<AutoDestructable>* ref = activeBulletsDic.Find(keys[i]);
    AutoDestructable* object = ref ? scene().Get(*ref) : nullptr;
    if (object) {
      SetToPool(*object);
    } else {
      activeBulletsDic.Remove(keys[i]);
    }
  }
}

}  // namespace ink
