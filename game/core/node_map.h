// A small table keyed by scene node, kept in the order its entries were added: the pool's
// lent objects, the painter's floors, the manager's walls. Tables here hold tens of entries,
// so a flat list beats hashing, and walks see entries in a stable order.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/handles.h"

namespace ink {

template <class T>
class NodeMap {
 public:
  struct Entry {
    NodeRef key;
    T value;

    void Fields(FieldVisitor& v) {
      v("key", key);
      v("value", value);
    }
  };

  bool Contains(NodeRef key) const { return Find(key) != nullptr; }
  // Null when `key` is not in the table.
  T* Find(NodeRef key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : &it->value;
  }
  const T* Find(NodeRef key) const { return const_cast<NodeMap*>(this)->Find(key); }
  // False, keeping the old value, when `key` is in the table already.
  bool Add(NodeRef key, T value) {
    if (Contains(key)) return false;
    entries_.push_back({key, std::move(value)});
    return true;
  }
  // False when `key` was not in the table.
  bool Remove(NodeRef key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  void Clear() { entries_.clear(); }
  // Keeps room for `count` entries, so adding up to that many never allocates.
  void Reserve(size_t count) { entries_.reserve(count); }

  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  friend struct FieldCodec<NodeMap>;
  std::vector<Entry> entries_;
};

// A table reads and writes as a list of {key, value}.
template <class T>
struct FieldCodec<NodeMap<T>> {
  static void Visit(FieldVisitor& v, NodeMap<T>& map, const FieldRange* range) {
    FieldCodec<std::vector<typename NodeMap<T>::Entry>>::Visit(v, map.entries_, range);
  }
};

}  // namespace ink
