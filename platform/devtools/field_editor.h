// Editing a component while the game runs, through the same field declarations that read its
// content and write the scene dump: the editor walks Fields() as a writer does (so every
// field shows, worked-out ones too) and hands each value, in place, to a set of widgets that
// may change it. References and assets are shown, not edited.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"

namespace ink {

class Assets;
class Component;
class Scene;

// What draws (or, in tests, scripts) the values. `path` names the value from the component
// down ("viewport/x", "levels/2", "colors/RED"); `label` is its last part. Each Edit returns
// true when it changed the value.
class FieldWidgets {
 public:
  virtual ~FieldWidgets() = default;
  virtual bool Edit(const std::string& path, std::string_view label, bool& v) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, int32_t& v,
                    const FieldRange* range) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, float& v,
                    const FieldRange* range) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, std::string& v) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, Vec2& v) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, Vec3& v) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, Quat& v) = 0;
  virtual bool Edit(const std::string& path, std::string_view label, Rgba& v) = 0;
  virtual bool EditEnum(const std::string& path, std::string_view label, int32_t& v,
                        std::span<const std::string_view> names) = 0;
  virtual void Show(const std::string& path, std::string_view label, std::string_view text) = 0;
  // A record, list or map: false leaves it closed and its values unvisited; Close follows
  // every Open that returned true.
  virtual bool Open(const std::string& path, std::string_view label, std::string_view summary) = 0;
  virtual void Close() = 0;
};

// Walks the component's declared fields through `widgets`; true when any value changed.
// `assets` names asset fields (null: shown by kind).
bool EditFields(Component& component, FieldWidgets& widgets, const Assets* assets = nullptr);

class FieldEditor final : public FieldVisitor {
 public:
  FieldEditor(const Scene& scene, FieldWidgets& widgets, const Assets* assets)
      : scene_(scene), widgets_(widgets), assets_(assets) {}

  bool Changed() const { return changed_; }

  bool IsReading() const override { return false; }
  bool BeginField(const char* name) override;
  void EndField() override { Pop(); }
  void Value(bool& v) override;
  void Value(int32_t& v, const FieldRange* range) override;
  void Value(float& v, const FieldRange* range) override;
  void Value(std::string& v) override;
  void Value(Vec2& v) override;
  void Value(Vec3& v) override;
  void Value(Quat& v) override;
  void Value(Rgba& v) override;
  void Value(NodeRef& v) override;
  void Value(ComponentRef& v, const ComponentTypeCheck& check) override;
  void EnumValue(int32_t& v, std::span<const std::string_view> names) override;
  void AssetValue(std::shared_ptr<const void>& v, std::string_view kind) override;
  bool BeginList(size_t& size) override;
  void BeginElement(size_t index) override { Push(std::to_string(index)); }
  void EndElement() override { Pop(); }
  void EndList() override { widgets_.Close(); }
  bool BeginRecord() override;
  void EndRecord() override { widgets_.Close(); }
  bool BeginMap(std::vector<std::string>& keys) override;
  void BeginEntry(const std::string& key) override { Push(key); }
  void EndEntry() override { Pop(); }
  void EndMap() override { widgets_.Close(); }
  void Fail(std::string_view, std::string_view) override {}

 private:
  void Push(std::string_view part);
  void Pop();
  std::string_view Label() const;
  void Note(bool changed) { changed_ = changed_ || changed; }

  const Scene& scene_;
  FieldWidgets& widgets_;
  const Assets* assets_;
  std::string path_;
  std::vector<size_t> marks_;  // where each part of the path starts
  bool changed_ = false;
};

}  // namespace ink
