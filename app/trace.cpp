/*
 * Turns what happens in a run into JSON lines. Open adds one listener to each of four scene
 * services; every listener shapes its data into fields and hands them to Write, which stamps them
 * from the scene's clock and flushes them. Until Open has succeeded Write returns at once, so a
 * caller can write events without asking whether there is a trace.
 */
#include "app/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>
#include <variant>

#include "platform/scene/scene.h"
#include "platform/services/analytics.h"
#include "platform/services/events.h"
#include "platform/services/log.h"
#include "platform/services/prefs.h"

namespace ink {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

Result<void> Trace::Open(const std::string& path, Scene& scene) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return Failure{"cannot write the trace file " + path + ": " + std::strerror(errno)};
  scene_ = &scene;
  scene.log().AddListener([this](const LogLine& line) {
    nlohmann::ordered_json fields = {
        {"level", LogLevelName(line.level)}, {"tag", line.tag}, {"text", line.text}};
    // Added fields overwrite the line's own of the same name, and are cleared here, so one log
    // line carries them.
    if (nextLog_ && nextLog_->is_object()) fields.update(*nextLog_);
    nextLog_.reset();
    Write("log", fields);
  });
  scene.analytics().AddListener([this](ProgressionStatus status, const std::string& name) {
    Write("analytics", {{"status", ProgressionStatusName(status)}, {"progression", name}});
  });
  scene.prefs().AddListener([this](const std::string& key, int32_t value) {
    Write("pref", {{"key", key}, {"value", value}});
  });
  scene.events().AddListener([this](std::string_view name, std::span<const EventField> fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const EventField& f : fields) {
      std::visit([&](const auto& value) { j[f.key] = value; }, f.value);
    }
    Write(std::string(name).c_str(), j);
  });
  return {};
}

void Trace::Write(const char* event, const nlohmann::ordered_json& fields) {
  if (!file_ || !scene_) return;
  nlohmann::ordered_json line;
  line["frame"] = scene_->time().FrameCount();
  // Game seconds, rounded so that the float sums of frame times read cleanly.
  line["t"] = std::round(scene_->time().TimeSinceStart() * 1e4) / 1e4;
  line["event"] = event;
  if (fields.is_object()) {
    // Fields come last: one named frame, t or event would replace the stamp.
    for (auto& [key, value] : fields.items()) line[key] = value;
  }
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), file_);
  // Flushed per line so a crash keeps everything up to the crash.
  std::fflush(file_);
}

}  // namespace ink
