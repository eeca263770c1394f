/*
 * Turns a running scene into a replay file. Start writes a header with the content checksum, seed,
 * screen size and preferences, then the state of frame 0. AfterFrame appends a frame's time and
 * input, then the state they led to, under the number the scene's own clock gives, so it has to
 * run after the tick it describes. Finish writes the final frame count.
 */
#include "app/recorder.h"

#include "app/version.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/nav/nav_components.h"
#include "platform/render/screen.h"
#include "platform/replay/content_checksum.h"
#include "platform/replay/state_stream.h"
#include "platform/scene/scene.h"

namespace ink {
namespace {

// Often enough that a crash loses at most a second or so of a windowed run.
constexpr long kFlushEvery = 60;

}  // namespace

Result<uint64_t> ChecksumOf(const Content& content) {
  return ContentChecksum(content.Root(), DefaultNavMeshDir(content));
}

Result<std::unique_ptr<Recorder>> Recorder::Start(const RecordSettings& settings, Scene& scene,
                                                  const Content& content) {
  Result<uint64_t> checksum = ChecksumOf(content);
  if (!checksum) return Failure{"cannot record: " + checksum.Error()};
  const Screen& screen = Screen::Of(scene);
  ReplayHeader header{.gameVersion = std::string(kGameVersion),
                      .contentChecksum = checksum.Value(),
                      .seed = settings.seed,
                      .width = screen.width,
                      .height = screen.height,
                      .hashEvery = uint32_t(settings.hashEvery),
                      .snapshotEvery = uint32_t(settings.snapshotEvery),
                      .prefs = settings.prefs};
  Result<ReplayWriter> writer = ReplayWriter::Open(settings.file, header);
  if (!writer) return Failure{writer.Error()};
  std::unique_ptr<Recorder> recorder(
      new Recorder(std::move(writer.Value()), settings, scene, content));
  // Frame 0 goes in before any tick, so playback can compare the loaded scene before input has
  // touched it.
  recorder->RecordState(0);
  return recorder;
}

Recorder::Recorder(ReplayWriter writer, const RecordSettings& settings, Scene& scene,
                   const Content& content)
    : writer_(std::move(writer)),
      hashEvery_(settings.hashEvery),
      snapshotEvery_(settings.snapshotEvery),
      scene_(scene),
      content_(content),
      width_(Screen::Of(scene).width),
      height_(Screen::Of(scene).height) {}

Recorder::~Recorder() {
  // A destructor has no way to return the error, so it is dropped; call Finish first to learn of
  // it.
  if (!finished_) (void)Finish();
}

void Recorder::RecordState(long frame) {
  // hashEvery_ is a divisor and must not be 0; a snapshotEvery_ of 0 leaves just the snapshot of
  // frame 0. With 10 and 25, frame 30 gets a hash, frame 25 a snapshot and frame 50 both.
  const bool hash = frame % hashEvery_ == 0;
  const bool snapshot = frame == 0 || (snapshotEvery_ > 0 && frame % snapshotEvery_ == 0);
  if (hash) writer_.Hash(hasher_.Hash(scene_, &content_.assets()));
  if (!snapshot) return;
  CaptureState(scene_, &content_.assets(), state_);
  writer_.Snapshot(state_);
}

Result<void> Recorder::AfterFrame(float seconds) {
  ReplayFrame frame{.seconds = seconds};
  std::span<const PointerEvent> events = Input::Of(scene_).FrameEvents();
  frame.events.assign(events.begin(), events.end());
  const Screen& screen = Screen::Of(scene_);
  if (screen.width != width_ || screen.height != height_) {
    width_ = screen.width;
    height_ = screen.height;
    frame.screen = {width_, height_};
  }
  writer_.Frame(frame);
  const long done = scene_.time().FrameCount();
  RecordState(done);
  if (done % kFlushEvery == 0) return writer_.Flush();
  return {};
}

Result<void> Recorder::Finish() {
  // Set before the write, so that a failed Finish is not tried again by the destructor.
  finished_ = true;
  return writer_.Finish(uint64_t(scene_.time().FrameCount()));
}

}  // namespace ink
