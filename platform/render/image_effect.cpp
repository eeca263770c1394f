/*
 * Visits an effect's shader and float properties as named fields, and looks up one property with a
 * fallback.
 */
#include "platform/render/image_effect.h"

namespace ink {

float ImageEffect::GetFloat(std::string_view name, float fallback) const {
  // The map's default comparison takes only std::string keys, hence the temporary.
  auto it = properties.find(std::string(name));
  return it == properties.end() ? fallback : it->second;
}

void ImageEffect::Fields(FieldVisitor& v) {
  v("shader", shader);
  v("properties", properties);
}

}  // namespace ink
