/*
 * Registers the loader that turns a content shader's text into a shared EffectShader, failing when
 * the text can't be read or lacks the word "main".
 */
#include "platform/render/effect_material.h"

#include <memory>

#include "platform/content/content.h"

namespace ink {

void RegisterEffectShaderKind(Content& content) {
  // The loader keeps a reference to `content`, which must outlive it.
  content.assets().RegisterLoader<EffectShader>(
      [&content](const std::string& name) -> Result<Asset<EffectShader>> {
        Result<std::string> text = content.ReadText(name, ".frag");
        if (!text) return Failure{text.Error()};
        if (text.Value().find("main") == std::string::npos) {
          return Failure{"shader \"" + name + "\": the file has no main()"};
        }
        auto shader = std::make_shared<EffectShader>();
        shader->name = name;
        shader->source = std::move(text.Value());
        return Asset<EffectShader>(std::move(shader));
      });
}

}  // namespace ink
