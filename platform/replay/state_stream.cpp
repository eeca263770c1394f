// The scene -> state stream writer, and the state hash over the same walk.
#include "platform/replay/state_stream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/anim/animator.h"
#include "platform/content/assets.h"
#include "platform/content/fields.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/scene.h"
#include "platform/services/random.h"

namespace ink {
namespace {

// Where the stream goes: into a buffer, for snapshots.
class BufferSink {
 public:
  // Keeps the field names and every closing token, which FirstStateDifference needs to track its
  // place.
  static constexpr bool kNames = true;
  explicit BufferSink(std::vector<uint8_t>& out) : out_(out) {}
  // Appends the bytes as they lie in memory, so the stream's little-endian layout relies on a
  // little-endian machine.
  void Raw(const void* bytes, size_t size) {
    size_t at = out_.size();
    out_.resize(at + size);
    // An empty string_view may hold a null pointer, which memcpy is not meant to be given even for
    // zero bytes.
    if (size) std::memcpy(out_.data() + at, bytes, size);
  }
  template <class T>
  void Put(const T& value) {
    Raw(&value, sizeof(T));
  }
  void Asset(std::string_view name, const void*) { Text(name); }
  template <class T>
  void Tagged(StateToken t, T value) {
    Put(t);
    Put(value);
  }
  void Text(std::string_view s) {
    auto size = uint32_t(s.size());
    Raw(&size, sizeof size);
    Raw(s.data(), s.size());
  }

 private:
  std::vector<uint8_t>& out_;
};

// Or straight into a hash. Values are packed into 64-bit words (a token and a 32-bit value
// share one) and gathered in a block that four independent lanes then mix, so the multiplies
// overlap. Field names and the ends of fields and list elements are left out: they are the
// same for every component of a type, and every list carries its size.
class HashSink {
 public:
  static constexpr bool kNames = false;
  explicit HashSink(StateHasher* hasher = nullptr, const Assets* assets = nullptr)
      : hasher_(hasher), assets_(assets) {}

  // fill_ is below kBlock on entry and on return, so the store stays inside block_. words_ is
  // raised before Mix because Mix sets fill_ back to 0.
  void Word(uint64_t w) {
    block_[fill_++] = w;
    if (fill_ == kBlock) {
      words_ += kBlock;
      Mix();
    }
  }
  // A token with a value of up to 32 bits, in one word.
  template <class T>
  void Tagged(StateToken t, T value) {
    static_assert(sizeof(T) <= 4);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    // The token sits above the value: kInt ('i', 0x69) with value 7 becomes 0x0000006900000007.
    Word(uint64_t(t) << 32 | bits);
  }
  // Takes a whole word whatever the size of T, so a lone token costs as much as a double.
  template <class T>
  void Put(const T& value) {
    static_assert(sizeof(T) <= 8);
    uint64_t w = 0;
    std::memcpy(&w, &value, sizeof(T));
    Word(w);
  }
  void Raw(const void* bytes, size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (; size >= 8; size -= 8, b += 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      Word(w);
    }
    // The last 1 to 7 bytes are padded with zeros to a full word, so 12 bytes make two words.
    if (size) {
      uint64_t w = 0;
      std::memcpy(&w, b, size);
      Word(w);
    }
  }
  void Text(std::string_view s) {
    // Raw pads the tail with zeros, so "a" and "a\0" alone would give the same words; the size in
    // front tells them apart and fixes where the text ends.
    Word(s.size());
    Raw(s.data(), s.size());
  }
  void Asset(std::string_view, const void* asset) {
    // No asset gives 0, and so does a sink without a hasher, such as the one in HashState.
    // Otherwise the hash of the name goes in, not the address, which can change from run to run.
    Word(hasher_ && asset ? hasher_->AssetNameHash(asset, assets_) : 0);
  }
  uint64_t Finish() {
    // Counts the real words before padding: five words, and the same five followed by a zero word,
    // fill the block alike but finish with counts of 5 and 6. The padding is there because Mix
    // takes four words at a time.
    words_ += fill_;
    while (fill_ % 4) block_[fill_++] = 0;
    Mix();
    uint64_t h = words_ * kMul;
    // The multiply between lanes makes the result depend on their order, so swapping two lanes'
    // contents does not cancel out.
    for (uint64_t l : lane_) h = (h ^ l) * kMix;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 32;
    return h;
  }

 private:
  static constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  static constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ULL;
  static constexpr unsigned kBlock = 64;

  // Both constants are odd and the xor-shift can be undone, so from one lane value two different
  // words always lead to two different results. Multiplying carries changes only upward; the shift
  // brings high bits back down to the low ones.
  static uint64_t Round(uint64_t lane, uint64_t w) {
    lane = (lane ^ (w * kMul)) * kMix;
    return lane ^ (lane >> 29);
  }
  // Needs fill_ to be a multiple of 4, which a full block is and Finish pads to. Each block starts
  // again at lane 0 and holds 64 words, so word i of the whole walk goes to lane i % 4.
  void Mix() {
    uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    for (unsigned i = 0; i < fill_; i += 4) {
      a = Round(a, block_[i]);
      b = Round(b, block_[i + 1]);
      c = Round(c, block_[i + 2]);
      d = Round(d, block_[i + 3]);
    }
    lane_[0] = a, lane_[1] = b, lane_[2] = c, lane_[3] = d;
    fill_ = 0;
  }

  StateHasher* hasher_;
  const Assets* assets_;
  uint64_t lane_[4] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL,
                       0x082EFA98EC4E6C89ULL};
  uint64_t block_[kBlock] = {};
  unsigned fill_ = 0;
  uint64_t words_ = 0;
};

// Turns field visits and scope tokens into sink calls, so that one walk serves both snapshot and
// hash. Sink::kNames decides at compile time whether field names, element starts and the ends of
// both are written. A value must reach both sinks: if only the hash saw it, two hashes could
// differ while their snapshots compare equal.
template <class Sink>
class StateWriter final : public FieldVisitor {
 public:
  StateWriter(Sink& sink, const Assets* assets) : sink_(sink), assets_(assets) {}

  void Token(StateToken t) { sink_.Put(t); }
  template <class T>
  void Raw(const T& value) {
    sink_.Put(value);
  }
  void Text(std::string_view s) { sink_.Text(s); }
  // The value is a copy because the visitor's Value methods take a non-const reference. T picks
  // the FieldCodec, so callers convert to the type they want written.
  template <class T>
  void Field(const char* name, T value) {
    BeginField(name);
    FieldCodec<T>::Visit(*this, value, nullptr);
    EndField();
  }
  // For doubles and u64s, which have no Value overload here. Token and value go in separately,
  // because HashSink::Tagged accepts at most 4 bytes.
  template <class T>
  void Tagged(const char* name, StateToken token, T value) {
    BeginField(name);
    Token(token);
    Raw(value);
    EndField();
  }

  bool IsReading() const override { return false; }
  bool BeginField(const char* name) override {
    if constexpr (Sink::kNames) {
      Token(StateToken::kField);
      Text(name);
    }
    return true;
  }
  void EndField() override {
    if constexpr (Sink::kNames) Token(StateToken::kEnd);
  }
  void Value(bool& v) override { Tag(StateToken::kBool, uint8_t(v ? 1 : 0)); }
  void Value(int32_t& v, const FieldRange*) override { Tag(StateToken::kInt, v); }
  void Value(float& v, const FieldRange*) override { Tag(StateToken::kFloat, v); }
  void Value(std::string& v) override {
    Token(StateToken::kString);
    Text(v);
  }
  void Value(Vec2& v) override { Floats(StateToken::kVec2, {v.x, v.y}); }
  void Value(Vec3& v) override { Floats(StateToken::kVec3, {v.x, v.y, v.z}); }
  void Value(Quat& v) override { Floats(StateToken::kQuat, {v.w, v.x, v.y, v.z}); }
  void Value(Rgba& v) override { Floats(StateToken::kRgba, {v.r, v.g, v.b, v.a}); }
  void Value(NodeRef& v) override { Handle(StateToken::kNodeRef, v.index, v.generation); }
  void Value(ComponentRef& v, const ComponentTypeCheck&) override {
    Handle(StateToken::kComponentRef, v.index, v.generation);
  }
  void EnumValue(int32_t& v, std::span<const std::string_view>) override {
    Tag(StateToken::kEnum, v);
  }
  void AssetValue(std::shared_ptr<const void>& v, std::string_view) override {
    Token(StateToken::kAsset);
    if constexpr (Sink::kNames) {
      std::string_view name;
      if (v) {
        name = assets_ ? assets_->NameOf(v.get()) : std::string_view{};
        if (name.empty()) name = "?";
      }
      sink_.Asset(name, v.get());
    } else {
      // Skips the name lookup here; the hasher does it through its cache, keyed by the pointer.
      sink_.Asset({}, v.get());
    }
  }
  bool BeginList(size_t& size) override {
    Tag(StateToken::kList, uint32_t(size));
    return true;
  }
  void BeginElement(size_t) override {
    // The index is not written; Place counts the elements again as it reads.
    if constexpr (Sink::kNames) Token(StateToken::kElement);
  }
  void EndElement() override {
    if constexpr (Sink::kNames) Token(StateToken::kEnd);
  }
  // Written for the hash too, unlike the end of an element.
  void EndList() override { Token(StateToken::kEnd); }
  bool BeginRecord() override {
    Token(StateToken::kRecord);
    return true;
  }
  void EndRecord() override { Token(StateToken::kEnd); }
  bool BeginMap(std::vector<std::string>& keys) override {
    Tag(StateToken::kMap, uint32_t(keys.size()));
    return true;
  }
  void BeginEntry(const std::string& key) override {
    Token(StateToken::kEntry);
    Text(key);
  }
  void EndEntry() override { Token(StateToken::kEnd); }
  void EndMap() override { Token(StateToken::kEnd); }
  void Fail(std::string_view, std::string_view) override {}

 private:
  template <class T>
  void Tag(StateToken t, T value) {
    sink_.Tagged(t, value);
  }
  // The token with the first value, then the rest: two floats to a hash word.
  void Floats(StateToken t, std::initializer_list<float> values) {
    const float* v = values.begin();
    // When hashing, a Vec3 takes two words, the token with x and then y with z. A Quat takes
    // three, the last one holding z and 32 zero bits.
    Tag(t, v[0]);
    sink_.Raw(v + 1, (values.size() - 1) * sizeof(float));
  }
  void Handle(StateToken t, uint32_t index, uint32_t generation) {
    Tag(t, index);
    Raw(generation);
  }

  Sink& sink_;
  const Assets* assets_;
};

// What the engine's components keep outside their declared fields and that decides the game.
template <class W>
void WriteRuntimeState(W& w, const Component& c) {
  // Runs before the component's kEnd is written, so a difference in these values is placed under
  // the component like a declared field. The casts rely on a type name belonging to exactly that
  // class.
  std::string_view type = c.TypeName();
  if (type == RigidBody::kTypeName) {
    const auto& body = static_cast<const RigidBody&>(c);
    w.Field("velocity", body.Velocity());
    w.Field("angularVelocity", body.AngularVelocity());
    w.Field("sleeping", body.IsSleeping());
  } else if (type == NavAgent::kTypeName) {
    const auto& agent = static_cast<const NavAgent&>(c);
    w.Field("velocity", agent.Velocity());
    w.Field("destination", agent.Destination());
    w.Field("hasDestination", agent.HasDestination());
    w.Field("onNavMesh", agent.IsOnNavMesh());
  } else if (type == Animator::kTypeName) {
    const auto& animator = static_cast<const Animator&>(c);
    w.Field("currentState", std::string(animator.CurrentState()));
    w.Tagged("stateTime", StateToken::kDouble, animator.StateTime());
  }
}

// Each component is closed before the next one and before the children, so Place has at most one
// component open. The order is part of the format: adding or moving a field changes both hash and
// snapshot, and earlier recordings then no longer match.
template <class W>
void WriteNode(W& w, const Scene& scene, const Node& node) {
  w.Token(StateToken::kNode);
  w.Text(node.Name());
  w.Field("tag", node.Tag());
  w.Field("layer", int32_t(node.Layer()));
  w.Field("activeSelf", node.ActiveSelf());
  w.Field("position", node.LocalPosition());
  w.Field("rotation", node.LocalRotation());
  w.Field("scale", node.LocalScale());
  for (const auto& c : node.Components()) {
    w.Token(StateToken::kComponent);
    w.Text(c->TypeName());
    // Written without a token of its own: Cursor::Next reads this byte as the tail of the
    // component's payload.
    w.Raw(uint8_t(c->Enabled() ? 1 : 0));
    // Writing visits the fields without changing them; Fields() is not const only because
    // the same declaration also reads content in.
    const_cast<Component&>(*c).Fields(w);
    WriteRuntimeState(w, *c);
    w.Token(StateToken::kEnd);
  }
  for (NodeRef child : node.Children()) {
    // A child reference that yields no node is left out of both snapshot and hash.
    if (const Node* n = scene.Get(child)) WriteNode(w, scene, *n);
  }
  w.Token(StateToken::kEnd);
}

// The clocks and the random generator, as nodes of their own so that a difference in them
// is named like any other.
template <class W>
void WriteServices(W& w, const Scene& scene) {
  const Time& time = scene.time();
  w.Token(StateToken::kNode);
  w.Text("(clocks)");
  w.Field("frameCount", int32_t(time.FrameCount()));
  w.Field("deltaTime", time.DeltaTime());
  w.Field("unscaledDeltaTime", time.UnscaledDeltaTime());
  w.Tagged("timeSinceStart", StateToken::kDouble, time.TimeSinceStart());
  w.Tagged("unscaledTime", StateToken::kDouble, time.UnscaledTime());
  w.Tagged("fixedTime", StateToken::kDouble, time.FixedTime());
  w.Field("timeScale", time.TimeScale());
  w.Token(StateToken::kEnd);
  w.Token(StateToken::kNode);
  w.Text("(random)");
  w.Tagged("state", StateToken::kU64, scene.random().State());
  w.Tagged("increment", StateToken::kU64, scene.random().Increment());
  w.Token(StateToken::kEnd);
}

// Clocks and random state come first, so when they have drifted, the comparison names them ahead
// of any node that drifted with them.
template <class Sink>
void Walk(Sink& sink, const Scene& scene, const Assets* assets) {
  StateWriter<Sink> w(sink, assets);
  WriteServices(w, scene);
  for (NodeRef root : scene.Roots()) {
    if (const Node* n = scene.Get(root)) WriteNode(w, scene, *n);
  }
}

}  // namespace

void CaptureState(const Scene& scene, const Assets* assets, std::vector<uint8_t>& out) {
  out.clear();
  BufferSink sink(out);
  Walk(sink, scene, assets);
}

uint64_t StateHasher::Hash(const Scene& scene, const Assets* assets) {
  // A new sink for each call starts from the same lanes, so a hash does not depend on earlier
  // ones; only the asset name cache lasts between calls. The words fed in are not the snapshot's
  // bytes, so HashState over a CaptureState buffer is no substitute.
  HashSink sink(this, assets);
  Walk(sink, scene, assets);
  return sink.Finish();
}

uint64_t StateHasher::AssetNameHash(const void* asset, const Assets* assets) {
  // One slot per address, with no probing: 0x1000 and 0x3000 shift to 256 and 768, both land in
  // slot 256 and replace each other. A collision costs another lookup but not a wrong hash, since
  // the full pointer is compared. The low four bits are dropped because alignment makes them
  // mostly equal.
  Cached& slot = cache_[(reinterpret_cast<uintptr_t>(asset) >> 4) % std::size(cache_)];
  if (slot.asset != asset) {
    std::string_view name = assets ? assets->NameOf(asset) : std::string_view{};
    if (name.empty()) name = "?";
    slot = {asset, HashState({reinterpret_cast<const uint8_t*>(name.data()), name.size()})};
  }
  return slot.hash;
}

// Uses a sink without a hasher, as plain bytes hold no asset fields. Empty input feeds in no words
// and still gives a fixed value, derived from the starting lanes.
uint64_t HashState(std::span<const uint8_t> bytes) {
  HashSink sink;
  sink.Raw(bytes.data(), bytes.size());
  return sink.Finish();
}

}  // namespace ink
