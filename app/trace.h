// The --trace file: one JSON object per line for every log line, analytics event,
// preference write and game event of a run, each stamped with the frame and the game time.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "platform/services/result.h"

namespace ink {

class Scene;

class Trace {
 public:
  Trace() = default;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace();

  // Opens (truncates) the file and starts listening to the scene's services. The trace must
  // outlive the scene: the services keep their listeners to the end.
  Result<void> Open(const std::string& path, Scene& scene);

  // Writes {"frame": ..., "t": ..., "event": event, ...fields}.
  void Write(const char* event, const nlohmann::ordered_json& fields = {});
  // Fields the next log line carries after its own (the run's last line, with its cost).
  void AddToNextLog(nlohmann::ordered_json fields) { nextLog_ = std::move(fields); }

 private:
  std::FILE* file_ = nullptr;
  Scene* scene_ = nullptr;
  std::optional<nlohmann::ordered_json> nextLog_;  // optional: a trace is made without throwing
};

}  // namespace ink
