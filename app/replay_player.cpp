/*
 * Plays a recorded run through a Session and compares the state with the recording as it goes.
 * Load reads the file and puts its seed and size into the options, TakeStart hands over the
 * preferences and input, and Begin checks the content and frame 0. For each later frame the caller
 * runs BeforeFrame, a tick with SecondsOf and AfterFrame, in that order, and calls End last. Both
 * the player and the input source read one shared, constant Replay.
 */
#include "app/replay_player.h"

#include <cinttypes>
#include <cstdio>

#include "app/recorder.h"
#include "app/version.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/replay/state_diff.h"
#include "platform/replay/state_stream.h"
#include "platform/scene/scene.h"
#include "platform/services/log.h"

namespace ink {
namespace {

// The recorded pointer events, frame by frame: Input polls once at the start of every frame.
class ReplayInput final : public PointerSource {
 public:
  explicit ReplayInput(std::shared_ptr<const Replay> replay) : replay_(std::move(replay)) {}
  void Poll(double, std::vector<PointerEvent>& out) override {
    // The first poll serves frame 1 from index 0. Polls are matched to frames by count alone, so
    // an extra or a skipped poll would shift all later input by a frame. Past the last recorded
    // frame nothing is added.
    if (next_ < replay_->frames.size()) {
      const std::vector<PointerEvent>& events = replay_->frames[next_].events;
      out.insert(out.end(), events.begin(), events.end());
    }
    ++next_;
  }

 private:
  std::shared_ptr<const Replay> replay_;
  size_t next_ = 0;
};

std::string Hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

Result<std::unique_ptr<ReplayPlayer>> ReplayPlayer::Load(const Options& given) {
  Result<Replay> loaded = LoadReplay(given.replayFile);
  if (!loaded) return Failure{"cannot play the replay " + loaded.Error()};
  const ReplayHeader& h = loaded.Value().header;
  if (h.gameVersion != kGameVersion) {
    return Failure{"cannot play the replay " + given.replayFile + ": it was recorded by " +
                   (h.gameVersion.empty() ? std::string("an unnamed version") : h.gameVersion) +
                   ", this is " + std::string(kGameVersion)};
  }
  // Moving the replay out empties what `h` refers to, so the version check has to come before
  // this.
  auto replay = std::make_shared<const Replay>(std::move(loaded.Value()));
  return std::unique_ptr<ReplayPlayer>(new ReplayPlayer(given, std::move(replay)));
}

ReplayPlayer::ReplayPlayer(const Options& given, std::shared_ptr<const Replay> replay)
    : options_(given), replay_(std::move(replay)) {
  // The recorded values win over those on the command line, since another seed or screen size
  // would lead to another state.
  options_.seed = replay_->header.seed;
  options_.seedGiven = true;
  options_.width = replay_->header.width;
  options_.height = replay_->header.height;
}

ReplayStart ReplayPlayer::TakeStart() {
  return {.prefs = replay_->header.prefs, .input = std::make_unique<ReplayInput>(replay_)};
}

Result<void> ReplayPlayer::Begin(Session& session) {
  // The content is compared before the state: with a changed template, the check of frame 0 could
  // only report a difference, not its cause.
  Result<uint64_t> checksum = ChecksumOf(session.content());
  if (!checksum) return Failure{"cannot check the replay's content: " + checksum.Error()};
  if (checksum.Value() != replay_->header.contentChecksum) {
    return Failure{"cannot play the replay " + options_.replayFile +
                   ": it was recorded with other content (checksum " +
                   Hex(replay_->header.contentChecksum) + ", the content in " +
                   session.content().Root() + " has " + Hex(checksum.Value()) +
                   "); a changed template or navmesh would play another game"};
  }
  return Check(session, 0);
}

long ReplayPlayer::Frames() const {
  auto recorded = long(replay_->frames.size());
  // --frames can shorten the playback but not lengthen it: with 500 recorded frames, 200 gives 200
  // and 900 gives 500.
  return options_.frames ? std::min(*options_.frames, recorded) : recorded;
}

float ReplayPlayer::SecondsOf(long frame) const {
  // Frames count from 1 and the vector from 0, so `frame` must lie between 1 and the recorded
  // count; 0 would wrap round to a huge index.
  return replay_->frames[size_t(frame - 1)].seconds;
}

void ReplayPlayer::BeforeFrame(Scene& scene, long frame) const {
  // A size is stored just for the frames where it changed; on the others the screen keeps the one
  // it has.
  if (const auto& size = replay_->frames[size_t(frame - 1)].screen) {
    Screen::Of(scene).width = size->first;
    Screen::Of(scene).height = size->second;
  }
}

Result<void> ReplayPlayer::AfterFrame(Session& session, long frame) {
  return Check(session, frame);
}

// A differing hash tells when the state went wrong but not where, so it does not fail by itself:
// the frame is kept in diverged_ and playback goes on to the next snapshot, which can name the
// field. With hashes on every frame and snapshots every 100, a hash that differs at frame 130 is
// reported at frame 200, as a divergence at 130 with the field found at 200.
Result<void> ReplayPlayer::Check(Session& session, long frame) {
  auto hash = replay_->hashes.find(uint64_t(frame));
  auto snapshot = replay_->snapshots.find(uint64_t(frame));
  // After the first divergence the later hashes would differ for the same reason, so they are
  // neither compared nor counted.
  const bool haveHash = hash != replay_->hashes.end() && !diverged_;
  const bool haveSnapshot = snapshot != replay_->snapshots.end();
  if (haveHash) {
    ++hashesChecked_;
    if (hasher_.Hash(session.scene(), &session.content().assets()) != hash->second) {
      diverged_ = frame;
    }
  }
  if (!haveSnapshot) return {};
  ++snapshotsChecked_;
  CaptureState(session.scene(), &session.content().assets(), state_);
  std::optional<std::string> difference = FirstStateDifference(snapshot->second, state_);
  // Once a hash has differed, a snapshot that is equal again still ends in a failure, with a
  // message that says so.
  if (!difference && !diverged_) {
    lastEqualSnapshot_ = frame;
    return {};
  }
  // Without an earlier hash mismatch, the snapshot itself is the first sign and its own frame is
  // named.
  const long first = diverged_.value_or(frame);
  std::string message = "the replay diverges at frame " + std::to_string(first) + ": ";
  if (first == frame) {
    return Failure{message + difference.value_or("its state hash differs from the recording's, "
                                                 "but its snapshot does not (the file's hash "
                                                 "is wrong)")};
  }
  // The hash told the frame; the field comes from the first snapshot that has it.
  return Failure{message + HashDiffers() + "; at frame " + std::to_string(frame) +
                 ", the next snapshot, " + difference.value_or("the state is the same again")};
}

std::string ReplayPlayer::HashDiffers() const {
  if (!lastEqualSnapshot_)
    return "its state hash differs from the recording (no snapshot before it)";
  return "its state hash differs from the recording (the snapshot of frame " +
         std::to_string(*lastEqualSnapshot_) + ", the nearest before it, is equal)";
}

Result<void> ReplayPlayer::End(long frames) {
  // Still set here when no snapshot came at or after the divergence, as Check would have failed on
  // one.
  if (diverged_) {
    return Failure{"the replay diverges at frame " + std::to_string(*diverged_) + ": " +
                   HashDiffers() +
                   "; no snapshot after it names the field (record with a smaller "
                   "--snapshot-every)"};
  }
  std::printf("inkcover: replay of %s: %s and %s equal%s\n",
              Count(frames, "frame", "frames").c_str(),
              Count(hashesChecked_, "state hash", "state hashes").c_str(),
              Count(snapshotsChecked_, "snapshot", "snapshots").c_str(),
              replay_->ended ? "" : " (the recording was cut short)");
  return {};
}

int RunReplayHeadless(const Options& given) {
  Result<std::unique_ptr<ReplayPlayer>> loaded = ReplayPlayer::Load(given);
  if (!loaded) {
    std::fprintf(stderr, "inkcover: %s\n", loaded.Error().c_str());
    return 1;
  }
  ReplayPlayer& player = *loaded.Value();
  ReplayStart start = player.TakeStart();
  std::unique_ptr<Session> session = Session::Start(player.SessionOptions(), &start);
  if (!session) return 1;
  auto fail = [](const Result<void>& r) {
    std::fprintf(stderr, "inkcover: %s\n", r.Error().c_str());
    return 1;
  };
  if (Result<void> begun = player.Begin(*session); !begun) return fail(begun);
  const long frames = player.Frames();
  for (long frame = 1; frame <= frames; ++frame) {
    // The state after frame - 1 is dumped before BeforeFrame can change the screen size. The call
    // after the loop covers the last frame, so each frame from 0 to `frames` is offered once.
    if (!session->WriteDumps(frame - 1)) return 1;
    player.BeforeFrame(session->scene(), frame);
    session->scene().Tick(player.SecondsOf(frame));
    if (Result<void> same = player.AfterFrame(*session, frame); !same) return fail(same);
  }
  if (!session->WriteDumps(frames)) return 1;
  if (Result<void> ended = player.End(frames); !ended) return fail(ended);
  // The run's end as the recording's run said it.
  Scene& scene = session->scene();
  scene.log().Info("app", "ran " + Count(frames, "frame", "frames"));
  session->summary().Print(stdout, scene.time().TimeSinceStart(), false);
  return 0;
}

}  // namespace ink
