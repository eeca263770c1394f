// Reading and writing replay files (see replay_file.h for the layout).
#include "platform/replay/replay_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/content/file_access.h"

namespace ink {
namespace {

// Eight separate characters with no terminating zero, so sizeof kMagic is exactly the length in
// the file.
constexpr char kMagic[8] = {'I', 'N', 'K', 'R', 'P', 'L', 'A', 'Y'};

// Appends values to the caller's vector as raw memory, with no padding between them and in the
// byte order of the machine. It holds only a reference, so the vector must outlive it.
class Encoder {
 public:
  explicit Encoder(std::vector<uint8_t>& out) : out_(out) {}
  template <class T>
  void Put(T value) {
    Append(&value, sizeof(T));
  }
  // A 32-bit length and then the characters, without a terminator: "abc" takes 4 + 3 = 7 bytes.
  void Text(std::string_view s) {
    Put(uint32_t(s.size()));
    Append(s.data(), s.size());
  }

 private:
  void Append(const void* bytes, size_t size) {
    size_t at = out_.size();
    out_.resize(at + size);
    // An empty text may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(out_.data() + at, bytes, size);
  }

 public:
 private:
  std::vector<uint8_t>& out_;
};

// Reads values off the front of the bytes; the first failure is kept and every read after it
// is a no-op, so a parse checks once per record rather than once per value.
class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Copies the bytes out because values lie at unaligned offsets. After a failure it returns zero
  // and does not advance, so callers must check Ok before relying on the value.
  template <class T>
  T Get(const char* what) {
    T value{};
    if (!Need(sizeof(T), what)) return value;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string Text(const char* what) {
    auto size = Get<uint32_t>(what);
    if (!error_.empty()) return {};
    // Checked before the string is built, so a corrupt length cannot ask for a huge allocation.
    if (size > ReplayLimits::kMaxTextBytes) {
      Fail(std::string(what) + " is " + std::to_string(size) + " bytes long, over the " +
           std::to_string(ReplayLimits::kMaxTextBytes) + " allowed");
      return {};
    }
    if (!Need(size, what)) return {};
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return s;
  }
  // The result is a view into the input, not a copy, and lives only as long as those bytes do.
  std::span<const uint8_t> Bytes(size_t size, const char* what) {
    if (!Need(size, what)) return {};
    std::span<const uint8_t> s = bytes_.subspan(at_, size);
    at_ += size;
    return s;
  }
  // Returns false so that a parser can report and leave in one statement. Later messages are
  // dropped, since they would only follow from the first.
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = "at byte " + std::to_string(at_) + ": " + message;
    return false;
  }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  bool StartsWith(std::span<const uint8_t> prefix) const {
    return bytes_.size() - at_ >= prefix.size() &&
           std::memcmp(bytes_.data() + at_, prefix.data(), prefix.size()) == 0;
  }
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool Need(size_t size, const char* what) {
    if (!error_.empty()) return false;
    // Since at_ never passes the end, the subtraction cannot wrap, whereas at_ + size could
    // overflow for a huge size.
    if (bytes_.size() - at_ >= size) return true;
    return Fail(std::string("the file ends inside ") + what);
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  std::string error_;
};

// Reads the fields in the order EncodeReplayHeader writes them; change both together. The version
// is checked before the fields after it, because their layout depends on it.
bool ParseHeader(Decoder& in, ReplayHeader& h) {
  if (!in.StartsWith({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic})) {
    return in.Fail("not a replay file (it does not start with INKRPLAY)");
  }
  (void)in.Bytes(sizeof kMagic, "the file's first bytes");
  h.formatVersion = in.Get<uint32_t>("the format version");
  if (in.Ok() && h.formatVersion != kReplayFormatVersion) {
    return in.Fail("replay format version " + std::to_string(h.formatVersion) +
                   "; this game reads version " + std::to_string(kReplayFormatVersion));
  }
  h.gameVersion = in.Text("the game version");
  h.contentChecksum = in.Get<uint64_t>("the content checksum");
  h.seed = in.Get<uint64_t>("the seed");
  h.width = in.Get<int32_t>("the screen width");
  h.height = in.Get<int32_t>("the screen height");
  h.hashEvery = in.Get<uint32_t>("the hash interval");
  h.snapshotEvery = in.Get<uint32_t>("the snapshot interval");
  auto prefs = in.Get<uint32_t>("the preference count");
  // One check covers all the reads since the version, before their values are judged.
  if (!in.Ok()) return false;
  auto badSize = [](int32_t v) { return v < 1 || v > ReplayLimits::kMaxScreenSize; };
  if (badSize(h.width) || badSize(h.height)) {
    return in.Fail("screen size " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                   " is not 1 to " + std::to_string(ReplayLimits::kMaxScreenSize) + " a side");
  }
  if (h.hashEvery < 1) return in.Fail("the hash interval is 0; it is 1 or more");
  if (prefs > ReplayLimits::kMaxPrefs) {
    return in.Fail(std::to_string(prefs) + " preferences, over the " +
                   std::to_string(ReplayLimits::kMaxPrefs) + " allowed");
  }
  // A key that occurs twice keeps its last value. The Ok test ends the loop at the first failed
  // read instead of running through the remaining count.
  for (uint32_t i = 0; i < prefs && in.Ok(); ++i) {
    std::string key = in.Text("a preference's key");
    h.prefs[key] = in.Get<int32_t>("a preference's value");
  }
  return in.Ok();
}

// Appends one frame to the replay. `screen` carries a size from an earlier 'Z' record; the frame
// takes it and clears it, so only the frame where the size changes holds one.
bool ParseFrame(Decoder& in, Replay& replay, std::optional<std::pair<int32_t, int32_t>>& screen) {
  if (replay.frames.size() >= ReplayLimits::kMaxFrames) {
    return in.Fail("over " + std::to_string(ReplayLimits::kMaxFrames) + " frames");
  }
  ReplayFrame frame;
  frame.seconds = in.Get<float>("a frame's duration");
  auto count = in.Get<uint32_t>("a frame's event count");
  if (!in.Ok()) return false;
  // Zero and one second are both accepted. NaN fails every comparison, so only the isfinite test
  // catches it.
  if (!std::isfinite(frame.seconds) || frame.seconds < 0.0f || frame.seconds > 1.0f) {
    return in.Fail("frame " + std::to_string(replay.frames.size() + 1) +
                   " lasts a duration outside 0 to 1 seconds");
  }
  // The limit comes before the resize, so that a corrupt count cannot reserve memory for events
  // the file does not hold.
  if (count > ReplayLimits::kMaxEventsPerFrame) {
    return in.Fail("frame " + std::to_string(replay.frames.size() + 1) + " has " +
                   std::to_string(count) + " pointer events, over the " +
                   std::to_string(ReplayLimits::kMaxEventsPerFrame) + " allowed");
  }
  frame.events.resize(count);
  for (PointerEvent& e : frame.events) {
    auto phase = in.Get<uint8_t>("a pointer event");
    e.position.x = in.Get<float>("a pointer event");
    e.position.y = in.Get<float>("a pointer event");
    if (!in.Ok()) return false;
    if (phase > 2 || !std::isfinite(e.position.x) || !std::isfinite(e.position.y)) {
      return in.Fail("a pointer event of frame " + std::to_string(replay.frames.size() + 1) +
                     " has an unknown phase or a coordinate that is not a number");
    }
    e.phase = static_cast<PointerPhase>(phase);
  }
  frame.screen = screen;
  screen.reset();
  replay.frames.push_back(std::move(frame));
  return true;
}

// Reads a tag byte and the record it announces. Hashes and snapshots carry no frame number: they
// belong to the count of frames read so far, so one before the first 'F' is for frame 0 and one
// after the third is for frame 3.
bool ParseRecord(Decoder& in, Replay& replay, std::optional<std::pair<int32_t, int32_t>>& screen) {
  auto tag = in.Get<uint8_t>("a record");
  const uint64_t frame = replay.frames.size();
  switch (tag) {
    case 'F':
      return ParseFrame(in, replay, screen);
    case 'Z': {
      auto w = in.Get<int32_t>("a screen size");
      auto h = in.Get<int32_t>("a screen size");
      if (in.Ok() && (w < 1 || h < 1 || w > ReplayLimits::kMaxScreenSize ||
                      h > ReplayLimits::kMaxScreenSize)) {
        return in.Fail("a screen size out of range");
      }
      // Held until the next 'F'; a second 'Z' before that frame replaces the first.
      screen = {w, h};
      return in.Ok();
    }
    case 'H':
      if (replay.hashes.contains(frame))
        return in.Fail("a second hash for frame " + std::to_string(frame));
      replay.hashes[frame] = in.Get<uint64_t>("a hash");
      return in.Ok();
    case 'S': {
      auto size = in.Get<uint32_t>("a snapshot");
      if (in.Ok() && size > ReplayLimits::kMaxSnapshotBytes) {
        return in.Fail("a snapshot of " + std::to_string(size) + " bytes, over the " +
                       std::to_string(ReplayLimits::kMaxSnapshotBytes) + " allowed");
      }
      if (replay.snapshots.contains(frame)) {
        return in.Fail("a second snapshot for frame " + std::to_string(frame));
      }
      std::span<const uint8_t> state = in.Bytes(size, "a snapshot");
      // The view points into the input, so the replay takes its own copy of the state.
      if (in.Ok()) replay.snapshots[frame].assign(state.begin(), state.end());
      return in.Ok();
    }
    case 'E': {
      // The count must match the frames actually read, which exposes a file that lost or gained
      // some.
      auto frames = in.Get<uint64_t>("the end record");
      if (in.Ok() && frames != frame) {
        return in.Fail("the end record counts " + std::to_string(frames) + " frames, the file " +
                       std::to_string(frame));
      }
      // Stops the loop in ParseReplay, making this the last record allowed.
      replay.ended = in.Ok();
      return in.Ok();
    }
    default:
      return !in.Ok() ? false : in.Fail("unknown record '" + std::to_string(int(tag)) + "'");
  }
}

}  // namespace

std::vector<uint8_t> EncodeReplayHeader(const ReplayHeader& h) {
  std::vector<uint8_t> out;
  Encoder e(out);
  for (char c : kMagic) e.Put(c);
  e.Put(h.formatVersion);
  e.Text(h.gameVersion);
  e.Put(h.contentChecksum);
  e.Put(h.seed);
  e.Put(h.width);
  e.Put(h.height);
  e.Put(h.hashEvery);
  e.Put(h.snapshotEvery);
  e.Put(uint32_t(h.prefs.size()));
  for (const auto& [key, value] : h.prefs) {
    e.Text(key);
    e.Put(value);
  }
  return out;
}

// Parses the header and then records until the end record or the end of the bytes. A file that
// stops between records is accepted with `ended` left false, while one cut inside a record is a
// Failure.
Result<Replay> ParseReplay(std::span<const uint8_t> bytes) {
  if (bytes.size() > ReplayLimits::kMaxFileBytes) {
    return Failure{"the replay is " + std::to_string(bytes.size()) + " bytes, over the " +
                   std::to_string(ReplayLimits::kMaxFileBytes) + " allowed"};
  }
  Decoder in(bytes);
  Replay replay;
  if (!ParseHeader(in, replay.header)) return Failure{in.Error()};
  std::optional<std::pair<int32_t, int32_t>> screen;
  while (!in.AtEnd() && !replay.ended) {
    if (!ParseRecord(in, replay, screen)) return Failure{in.Error()};
  }
  if (!in.AtEnd()) return Failure{"bytes follow the end record"};
  return replay;
}

// Parse errors get the path put in front, as ParseReplay sees only bytes.
Result<Replay> LoadReplay(const std::string& path) {
  Result<std::string> text = ReadContentFile(path, ReplayLimits::kMaxFileBytes);
  if (!text) return Failure{text.Error()};
  const std::string& s = text.Value();
  Result<Replay> replay = ParseReplay({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
  if (!replay) return Failure{path + ": " + replay.Error()};
  return replay;
}

// Replaces any file at the path. The header is only buffered here and goes out with the first
// Flush.
Result<ReplayWriter> ReplayWriter::Open(const std::string& path, const ReplayHeader& header) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Failure{"cannot write the replay " + path + ": " + std::strerror(errno)};
  ReplayWriter writer(file, path);
  writer.Put(EncodeReplayHeader(header));
  return writer;
}

// The source is left with a null file, so its destructor neither flushes nor closes the handle now
// owned here.
ReplayWriter::ReplayWriter(ReplayWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      failed_(other.failed_) {}

ReplayWriter& ReplayWriter::operator=(ReplayWriter&& other) noexcept {
  // Without this test, assigning a writer to itself would close its file and then keep the closed
  // handle.
  if (this != &other) {
    if (file_) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    failed_ = other.failed_;
  }
  return *this;
}

// The file is null after Finish or a move, and nothing is left to do. Otherwise the buffered bytes
// go out without an end record, so the file reads back as not ended.
ReplayWriter::~ReplayWriter() {
  if (!file_) return;
  (void)Flush();
  std::fclose(file_);
}

// Only gathers bytes in memory; Flush does the writing.
void ReplayWriter::Put(std::span<const uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void ReplayWriter::Frame(const ReplayFrame& frame) {
  std::vector<uint8_t> out;
  Encoder e(out);
  // The size goes before its frame because ParseFrame gives a frame the size read ahead of it.
  if (frame.screen) {
    e.Put(uint8_t('Z'));
    e.Put(frame.screen->first);
    e.Put(frame.screen->second);
  }
  e.Put(uint8_t('F'));
  e.Put(frame.seconds);
  e.Put(uint32_t(frame.events.size()));
  for (const PointerEvent& event : frame.events) {
    e.Put(uint8_t(event.phase));
    e.Put(event.position.x);
    e.Put(event.position.y);
  }
  Put(out);
}

// Call it right after the Frame it describes, or before the first Frame for the starting state:
// the record's place in the file is all that ties it to a frame.
void ReplayWriter::Hash(uint64_t hash) {
  std::vector<uint8_t> out;
  Encoder e(out);
  e.Put(uint8_t('H'));
  e.Put(hash);
  Put(out);
}

void ReplayWriter::Snapshot(std::span<const uint8_t> state) {
  std::vector<uint8_t> out;
  Encoder e(out);
  e.Put(uint8_t('S'));
  e.Put(uint32_t(state.size()));
  // Only the tag and length pass through `out`; the state is appended straight from the caller's
  // bytes, saving a copy. Its position names its frame, as with Hash.
  Put(out);
  Put(state);
}

// A failure sticks: once a write has failed, each later Flush on the open file fails too, even if
// its own bytes go out. The buffer is emptied either way, so lost bytes are not tried again.
Result<void> ReplayWriter::Flush() {
  if (!file_) return Failure{"the replay " + path_ + " is closed"};
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
  if (std::fflush(file_) != 0) failed_ = true;
  if (failed_) return Failure{"cannot write the replay " + path_ + ": " + std::strerror(errno)};
  return {};
}

Result<void> ReplayWriter::Finish(uint64_t frames) {
  if (!file_) return Failure{"the replay " + path_ + " is closed"};
  std::vector<uint8_t> out;
  Encoder e(out);
  e.Put(uint8_t('E'));
  e.Put(frames);
  Put(out);
  // The result is kept until the file is closed, so the handle is released even when the flush
  // fails. After this, Flush and Finish report the replay as closed.
  Result<void> flushed = Flush();
  std::fclose(file_);
  file_ = nullptr;
  return flushed;
}

Result<void> WriteReplay(const std::string& path, const Replay& replay) {
  Result<ReplayWriter> opened = ReplayWriter::Open(path, replay.header);
  if (!opened) return Failure{opened.Error()};
  ReplayWriter& writer = opened.Value();
  // Writes the hash and snapshot stored for a frame count, if there are any.
  auto state = [&](uint64_t frame) {
    if (auto hash = replay.hashes.find(frame); hash != replay.hashes.end()) {
      writer.Hash(hash->second);
    }
    if (auto shot = replay.snapshots.find(frame); shot != replay.snapshots.end()) {
      writer.Snapshot(shot->second);
    }
  };
  // State 0 precedes all frames, and state i + 1 follows frames[i]: with two frames the order is
  // state 0, frame, state 1, frame, state 2. This matches how ParseRecord numbers them.
  state(0);
  for (size_t i = 0; i < replay.frames.size(); ++i) {
    writer.Frame(replay.frames[i]);
    state(i + 1);
  }
  // A replay that never ended is written without an end record, so loading it again gives the same
  // `ended`.
  if (replay.ended) return writer.Finish(replay.frames.size());
  return writer.Flush();
}

}  // namespace ink
