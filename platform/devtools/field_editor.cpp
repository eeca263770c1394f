/*
 * Walks a component's declared fields and offers each value in place to the widgets, remembering
 * whether any of them reported a change. EditFields makes a fresh FieldEditor for each call and
 * lets Component::Fields drive it. The begin calls for fields, elements and entries lengthen the
 * path and their end calls shorten it again, so the two must pair up. The value methods in between
 * pass on the current path and its last part.
 */
#include "platform/devtools/field_editor.h"

#include "platform/content/assets.h"
#include "platform/content/scene_dump.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// Summaries built by appending: GCC 12 warns falsely on "[" + std::string.
std::string Bracketed(char open, size_t count, char close) {
  std::string text(1, open);
  text += std::to_string(count);
  text += close;
  return text;
}

}  // namespace

bool EditFields(Component& component, FieldWidgets& widgets, const Assets* assets) {
  FieldEditor editor(component.scene(), widgets, assets);
  component.Fields(editor);
  return editor.Changed();
}

void FieldEditor::Push(std::string_view part) {
  // The mark is the length before the slash, so Pop removes slash and part together: pushing "x"
  // onto "viewport" stores 8 and gives "viewport/x", and Pop cuts it back to 8 characters.
  marks_.push_back(path_.size());
  if (!path_.empty()) path_ += '/';
  path_ += part;
}

void FieldEditor::Pop() {
  if (marks_.empty()) return;
  path_.resize(marks_.back());
  marks_.pop_back();
}

// The result is a view into path_, good only until the next Push or Pop.
std::string_view FieldEditor::Label() const {
  std::string_view path = path_;
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool FieldEditor::BeginField(const char* name) {
  Push(name);
  // No field is ever skipped, so each one gets its Push and the matching Pop in EndField.
  return true;
}

void FieldEditor::Value(bool& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(int32_t& v, const FieldRange* range) {
  Note(widgets_.Edit(path_, Label(), v, range));
}

void FieldEditor::Value(float& v, const FieldRange* range) {
  Note(widgets_.Edit(path_, Label(), v, range));
}

void FieldEditor::Value(std::string& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(Vec2& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(Vec3& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(Quat& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(Rgba& v) {
  Note(widgets_.Edit(path_, Label(), v));
}

void FieldEditor::Value(NodeRef& v) {
  std::string path = v.IsNull() ? std::string("null") : NodePath(scene_, v);
  // An empty path from NodePath is taken to mean that the reference is set but its node no longer
  // exists.
  widgets_.Show(path_, Label(), path.empty() ? std::string_view("(gone)") : path);
}

void FieldEditor::Value(ComponentRef& v, const ComponentTypeCheck& check) {
  const Component* c = scene_.GetComponent(v);
  // A reference that was never set reads "null"; one whose component has since gone reads
  // "(gone)". The type shown is the one the field asks for, not the component's own.
  std::string text = v.IsNull() ? std::string("null")
                     : c ? NodePath(scene_, c->NodeHandle()) + " " + std::string(check.typeName)
                         : std::string("(gone)");
  widgets_.Show(path_, Label(), text);
}

void FieldEditor::EnumValue(int32_t& v, std::span<const std::string_view> names) {
  Note(widgets_.EditEnum(path_, Label(), v, names));
}

void FieldEditor::AssetValue(std::shared_ptr<const void>& v, std::string_view kind) {
  // Without an Assets, or when it knows no name for the pointer, the kind is still shown: a "mesh"
  // field reads "mesh:?".
  std::string_view name = v && assets_ ? assets_->NameOf(v.get()) : std::string_view{};
  std::string text = !v             ? std::string("null")
                     : name.empty() ? std::string(kind) + ":?"
                                    : std::string(kind) + ":" + std::string(name);
  widgets_.Show(path_, Label(), text);
}

bool FieldEditor::BeginList(size_t& size) {
  // The size goes only into the summary, "[3]" for three elements, and is never written, so
  // elements can be edited but not added or removed. False tells the caller to skip them.
  return widgets_.Open(path_, Label(), Bracketed('[', size, ']'));
}

bool FieldEditor::BeginRecord() {
  return widgets_.Open(path_, Label(), "");
}

bool FieldEditor::BeginMap(std::vector<std::string>& keys) {
  // As with lists, the keys are only counted, not changed: two entries show as "{2}".
  return widgets_.Open(path_, Label(), Bracketed('{', keys.size(), '}'));
}

}  // namespace ink
