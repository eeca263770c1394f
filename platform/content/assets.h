// The store of immutable shared content objects (templates, materials, clips, ...), by kind
// and name. Each kind has a loader; an object is loaded on first use and cached, and so is a
// failure, so a bad file is reported once. A load that asks, directly or through others, for
// an object still being loaded is refused as a cycle instead of recursing forever.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content/fields.h"
#include "platform/services/result.h"

namespace ink {

class Assets {
 public:
  using Untyped = std::shared_ptr<const void>;
  using Loader = std::function<Result<Untyped>(const std::string& name)>;

  // How deep loads may nest (a template instancing a template instancing ...).
  static constexpr size_t kMaxLoadDepth = 16;

  // Replaces any loader of the same kind.
  template <class T>
  void RegisterLoader(std::function<Result<Asset<T>>(const std::string&)> load) {
    RegisterLoader(T::kAssetKind, [load = std::move(load)](const std::string& name) {
      Result<Asset<T>> r = load(name);
      if (!r) return Result<Untyped>(Failure{r.Error()});
      return Result<Untyped>(Untyped(r.Value()));
    });
  }
  void RegisterLoader(std::string_view kind, Loader loader);
  bool HasLoader(std::string_view kind) const;

  template <class T>
  Result<Asset<T>> Get(std::string_view name) {
    Result<Untyped> r = GetUntyped(T::kAssetKind, name);
    if (!r) return Failure{r.Error()};
    return std::static_pointer_cast<const T>(r.Value());
  }
  // The object of that kind and name, loading it on first use.
  Result<Untyped> GetUntyped(std::string_view kind, std::string_view name);

  // Stores an object made elsewhere (built-in defaults, tests). False when the name is taken.
  template <class T>
  bool Add(std::string_view name, Asset<T> object) {
    return AddUntyped(T::kAssetKind, name, std::move(object));
  }
  bool AddUntyped(std::string_view kind, std::string_view name, Untyped object);

  // The name an object is stored under; empty when it did not come from this store.
  std::string_view NameOf(const void* object) const;

 private:
  struct Entry {
    Untyped object;
    std::string error;
  };
  using Key = std::pair<std::string, std::string>;  // kind, name

  std::map<std::string, Loader, std::less<>> loaders_;
  std::map<Key, Entry> entries_;
  std::unordered_map<const void*, std::string> names_;
  std::vector<Key> loading_;  // the chain of loads in progress, outermost first
  size_t depthRefusals_ = 0;  // loads refused for nesting too deep, ever
};

}  // namespace ink
