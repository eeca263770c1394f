// Field declarations: a component (or a plain record) lists its fields once, and the same
// list reads content files, validates them and writes the scene dump.
//
//   void Fields(FieldVisitor& v) override {
//     v("JoinSpeed", JoinSpeed, FieldRange{0, 100});
//     v("target", target);
//   }
//
// Supported field types: bool, int32_t, float, std::string, Vec2, Vec3, Quat, Rgba, NodeRef,
// Ref<T> of a component type, enums with an EnumNames<E> table, Asset<T> of an asset kind,
// records with a `void Fields(FieldVisitor&)` member, std::vector of any of these, and
// std::map from an enum or a string to any of these.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/handles.h"
#include "platform/scene/math.h"

namespace ink {

class Component;

// Names of an enum whose values run 0 .. N-1. Specialise with
//   template <> struct EnumNames<ColorState> {
//     static constexpr std::string_view names[] = {"GREEN", ...};
//   };
template <class E>
struct EnumNames;

// An immutable, shared content object (template, material, clip, ...). T names its kind
// with `static constexpr std::string_view kAssetKind`.
template <class T>
using Asset = std::shared_ptr<const T>;

// Inclusive numeric range a field accepts; a number outside it is a load error.
struct FieldRange {
  double min;
  double max;
};

// Marks a field of assets (one, or a list) that may each fail to load: an asset that fails is
// left null and reported as damaged, instead of failing the whole file, so that the rest can
// still be used (the game skips a level whose file is damaged, and plays no broken sound).
struct SkipDamaged {};

// How a visitor checks that a referenced component is of the declared type.
struct ComponentTypeCheck {
  std::string_view typeName;
  bool (*isA)(const Component*);
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  template <class T>
  void operator()(const char* name, T& value);
  template <class T>
  void operator()(const char* name, T& value, FieldRange range);
  template <class T>
  void operator()(const char* name, T& value, SkipDamaged);

  // True while content is read into the object, false while it is written out.
  virtual bool IsReading() const = 0;

  // The primitive steps each visitor implements. BeginField returns false when the field is
  // to be skipped (a reader skips fields the file leaves out, keeping their defaults).
  virtual bool BeginField(const char* name) = 0;
  virtual void EndField() = 0;

  virtual void Value(bool& v) = 0;
  virtual void Value(int32_t& v, const FieldRange* range) = 0;
  virtual void Value(float& v, const FieldRange* range) = 0;
  virtual void Value(std::string& v) = 0;
  virtual void Value(Vec2& v) = 0;
  virtual void Value(Vec3& v) = 0;
  virtual void Value(Quat& v) = 0;
  virtual void Value(Rgba& v) = 0;
  virtual void Value(NodeRef& v) = 0;
  virtual void Value(ComponentRef& v, const ComponentTypeCheck& check) = 0;
  virtual void EnumValue(int32_t& v, std::span<const std::string_view> names) = 0;
  virtual void AssetValue(std::shared_ptr<const void>& v, std::string_view kind) = 0;

  // Lists: a reader sets `size` from the file, a writer passes the current size in.
  virtual bool BeginList(size_t& size) = 0;
  virtual void BeginElement(size_t index) = 0;
  virtual void EndElement() = 0;
  virtual void EndList() = 0;

  virtual bool BeginRecord() = 0;
  virtual void EndRecord() = 0;

  // Maps with string keys (enum keys are written as their names).
  virtual bool BeginMap(std::vector<std::string>& keys) = 0;
  virtual void BeginEntry(const std::string& key) = 0;
  virtual void EndEntry() = 0;
  virtual void EndMap() = 0;

  // Between these, a reader leaves an asset that fails to load null and reports it as damaged.
  virtual void BeginSkipDamaged() {}
  virtual void EndSkipDamaged() {}

  // A reader reports a value it could not accept (an enum name out of the table, say).
  virtual void Fail(std::string_view expected, std::string_view got) = 0;
};

// How one field type is visited. The primary template covers records with a Fields member.
template <class T, class = void>
struct FieldCodec {
  static void Visit(FieldVisitor& v, T& value, const FieldRange*) {
    static_assert(
        requires { value.Fields(v); },
        "field type has no codec: give it `void Fields(FieldVisitor&)`");
    if (v.BeginRecord()) {
      value.Fields(v);
      v.EndRecord();
    }
  }
};

template <class T>
requires(std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> ||
         std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> || std::is_same_v<T, Rgba> ||
         std::is_same_v<T, NodeRef>) struct FieldCodec<T> {
  static void Visit(FieldVisitor& v, T& value, const FieldRange*) { v.Value(value); }
};

template <class T>
requires(std::is_same_v<T, int32_t> || std::is_same_v<T, float>) struct FieldCodec<T> {
  static void Visit(FieldVisitor& v, T& value, const FieldRange* range) { v.Value(value, range); }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static void Visit(FieldVisitor& v, E& value, const FieldRange*) {
    static_assert(sizeof(E) == sizeof(int32_t), "enumerations are 32-bit");
    int32_t raw = static_cast<int32_t>(value);
    v.EnumValue(raw, EnumNames<E>::names);
    value = static_cast<E>(raw);
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Visit(FieldVisitor& v, Ref<T>& value, const FieldRange*) {
    static constexpr ComponentTypeCheck check{
        T::kTypeName, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
    ComponentRef raw = value.Untyped();
    v.Value(raw, check);
    value = Ref<T>::FromUntyped(raw);
  }
};

template <class T>
struct FieldCodec<std::shared_ptr<const T>> {
  static void Visit(FieldVisitor& v, std::shared_ptr<const T>& value, const FieldRange*) {
    std::shared_ptr<const void> raw = value;
    v.AssetValue(raw, T::kAssetKind);
    value = std::static_pointer_cast<const T>(raw);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Visit(FieldVisitor& v, std::vector<T>& value, const FieldRange* range) {
    size_t size = value.size();
    if (!v.BeginList(size)) return;
    if (v.IsReading()) value.resize(size);
    for (size_t i = 0; i < size; ++i) {
      v.BeginElement(i);
      FieldCodec<T>::Visit(v, value[i], range);
      v.EndElement();
    }
    v.EndList();
  }
};

template <class K, class V>
struct FieldCodec<std::map<K, V>> {
  static void Visit(FieldVisitor& v, std::map<K, V>& value, const FieldRange* range) {
    std::vector<std::string> keys;
    if (!v.IsReading()) {
      for (auto& [key, _] : value) keys.push_back(KeyName(key));
    }
    if (!v.BeginMap(keys)) return;
    if (v.IsReading()) {
      value.clear();
      for (const std::string& name : keys) {
        K key{};
        if (!ParseKey(name, key)) {
          v.Fail(ExpectedKey(), "\"" + name + "\"");
          continue;
        }
        v.BeginEntry(name);
        FieldCodec<V>::Visit(v, value[key], range);
        v.EndEntry();
      }
    } else {
      for (auto& [key, entry] : value) {
        v.BeginEntry(KeyName(key));
        FieldCodec<V>::Visit(v, entry, range);
        v.EndEntry();
      }
    }
    v.EndMap();
  }

 private:
  static std::string KeyName(const K& key) {
    if constexpr (std::is_enum_v<K>) {
      auto names = std::span<const std::string_view>(EnumNames<K>::names);
      auto i = static_cast<size_t>(key);
      return i < names.size() ? std::string(names[i]) : std::to_string(i);
    } else {
      return key;
    }
  }
  static bool ParseKey(const std::string& name, K& key) {
    if constexpr (std::is_enum_v<K>) {
      auto names = std::span<const std::string_view>(EnumNames<K>::names);
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
          key = static_cast<K>(i);
          return true;
        }
      }
      return false;
    } else {
      key = name;
      return true;
    }
  }
  static std::string ExpectedKey() {
    if constexpr (std::is_enum_v<K>) {
      std::string expected = "a key naming one of ";
      for (std::string_view name : EnumNames<K>::names) {
        if (name != EnumNames<K>::names[0]) expected.append(", ");
        expected.append(name);
      }
      return expected;
    }
    return "a key";
  }
};

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
  if (BeginField(name)) {
    FieldCodec<T>::Visit(*this, value, nullptr);
    EndField();
  }
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value, FieldRange range) {
  if (BeginField(name)) {
    FieldCodec<T>::Visit(*this, value, &range);
    EndField();
  }
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value, SkipDamaged) {
  BeginSkipDamaged();
  (*this)(name, value);
  EndSkipDamaged();
}

}  // namespace ink
