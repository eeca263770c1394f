// Lazy, cached, cycle-checked loads of shared content objects.
#include "platform/content/assets.h"

#include <algorithm>

#include "platform/content/file_access.h"

namespace ink {

void Assets::RegisterLoader(std::string_view kind, Loader loader) {
  loaders_.insert_or_assign(std::string(kind), std::move(loader));
}

bool Assets::HasLoader(std::string_view kind) const {
  return loaders_.contains(kind);
}

// The cache is asked first, so an object put in by AddUntyped needs neither a loader nor a safe
// name. Refusals made before the loader runs are not cached: a request that failed for want of a
// loader can succeed once one is registered.
Result<Assets::Untyped> Assets::GetUntyped(std::string_view kind, std::string_view name) {
  Key key{std::string(kind), std::string(name)};
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.object) return it->second.object;
    return Failure{it->second.error};
  }
  if (!IsSafeContentName(name)) {
    return Failure{QuoteForMessage(name) + " is not a safe content name (expected " +
                   std::string(kSafeContentNameRule) + ")"};
  }
  auto loader = loaders_.find(kind);
  if (loader == loaders_.end()) return Failure{"no loader for " + key.first + " assets"};

  // If a loads b and b asks for a, loading_ holds a, b and the message shows "a -> b -> a".
  if (auto cycle = std::find(loading_.begin(), loading_.end(), key); cycle != loading_.end()) {
    std::string chain;
    for (auto it = cycle; it != loading_.end(); ++it) chain += it->second + " -> ";
    return Failure{key.first + " \"" + key.second + "\" references itself (" + chain + key.second +
                   ")"};
  }
  if (loading_.size() >= kMaxLoadDepth) {
    ++depthRefusals_;
    return Failure{key.first + " \"" + key.second + "\" is nested more than " +
                   std::to_string(kMaxLoadDepth) + " loads deep"};
  }

  // Pushed before the loader runs, because the loader may call back into this method for the
  // objects it refers to.
  loading_.push_back(key);
  // A changed count after the load means something beneath it was refused for depth, however the
  // loader worded its error.
  size_t refusalsBefore = depthRefusals_;
  Result<Untyped> loaded = loader->second(key.second);
  loading_.pop_back();
  // Too deep counts from where the chain started: an object failing that way inside a longer
  // chain may load fine on its own, so only the chain's outermost load keeps the failure.
  if (!loaded && depthRefusals_ != refusalsBefore && !loading_.empty()) return loaded;

  Entry entry;
  if (loaded && loaded.Value()) {
    entry.object = loaded.Value();
    // An object already stored under another name keeps its first name here.
    names_.emplace(entry.object.get(), key.second);
  } else {
    entry.error =
        loaded ? key.first + " \"" + key.second + "\": loader returned nothing" : loaded.Error();
  }
  auto [it, _] = entries_.insert_or_assign(std::move(key), std::move(entry));
  if (it->second.object) return it->second.object;
  return Failure{it->second.error};
}

// A failure cached under the key counts as taken too, so an object cannot be added over it.
bool Assets::AddUntyped(std::string_view kind, std::string_view name, Untyped object) {
  if (!object) return false;
  Key key{std::string(kind), std::string(name)};
  if (entries_.contains(key)) return false;
  // Must come before the next statement, which moves both the object and the key away.
  names_.emplace(object.get(), key.second);
  entries_.emplace(std::move(key), Entry{std::move(object), {}});
  return true;
}

std::string_view Assets::NameOf(const void* object) const {
  auto it = names_.find(object);
  return it == names_.end() ? std::string_view{} : std::string_view(it->second);
}

}  // namespace ink
