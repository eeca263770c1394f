// Walks two state streams token by token, keeping the place (node path, component, field)
// from the recorded one, and stops at the first token whose kind or bytes differ.
#include "platform/replay/state_diff.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/content/file_access.h"
#include "platform/replay/state_stream.h"

namespace ink {
namespace {

// Pairs up the tokens of both streams: a Cursor per stream cuts off one token with its payload,
// FirstStateDifference compares the two as raw bytes, and Place keeps the open scopes so that a
// mismatch can be located. Tokens are compared before they open or close a scope, so the place in
// a message is the one around the differing token. Scopes are taken from the recorded token, which
// by then equals the replayed one. kMaxDepth caps the open scopes, so a stream of nothing but
// opening tokens is refused instead of growing the list with it.
constexpr size_t kMaxDepth = 1024;

// Both views point into the stream the Cursor was given, so an Item must not outlive those bytes.
struct Item {
  StateToken token = StateToken::kEnd;
  std::span<const uint8_t> bytes;  // the payload
  std::string_view text;           // the payload's string, for tokens that carry one
};

// The payload size of fixed-size tokens; -1 for tokens whose payload starts with a string,
// -2 for an unknown byte.
int FixedSize(StateToken t) {
  switch (t) {
    case StateToken::kEnd:
    case StateToken::kElement:
    case StateToken::kRecord:
      return 0;
    case StateToken::kBool:
      return 1;
    case StateToken::kInt:
    case StateToken::kFloat:
    case StateToken::kEnum:
    case StateToken::kList:
    case StateToken::kMap:
      return 4;
    case StateToken::kU64:
    case StateToken::kDouble:
    case StateToken::kVec2:
    case StateToken::kNodeRef:
    case StateToken::kComponentRef:
      return 8;
    case StateToken::kVec3:
      return 12;
    case StateToken::kQuat:
    case StateToken::kRgba:
      return 16;
    case StateToken::kNode:
    case StateToken::kComponent:
    case StateToken::kField:
    case StateToken::kString:
    case StateToken::kAsset:
    case StateToken::kEntry:
      return -1;
  }
  return -2;
}

// Keeps at_ at or below s_.size(), so s_.size() - at_ is the number of bytes left and cannot wrap.
// Next reads the token byte unchecked, so ask AtEnd first.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> s) : s_(s) {}
  bool AtEnd() const { return at_ >= s_.size(); }
  size_t Offset() const { return at_; }

  // False when the stream is malformed here.
  bool Next(Item& item) {
    const size_t start = at_;
    item.token = static_cast<StateToken>(s_[at_++]);
    int fixed = FixedSize(item.token);
    if (fixed == -2) return false;
    if (fixed == -1) {
      uint32_t size = 0;
      if (!Take(4, &size)) return false;
      // Comparing with what is left, instead of adding size to at_, keeps a length near 4 GiB from
      // overflowing the sum where size_t has 32 bits.
      if (s_.size() - at_ < size) return false;
      item.text = {reinterpret_cast<const char*>(s_.data() + at_), size};
      at_ += size;
      // A component's enabled flag follows its type name: outside text, but inside bytes.
      if (item.token == StateToken::kComponent && !Take(1, nullptr)) return false;
    } else if (!Take(size_t(fixed), nullptr)) {
      return false;
    }
    // Everything after the token byte, the length prefix included: a field named "tag" has 4 + 3 =
    // 7 payload bytes. Comparing bytes therefore compares the text as well.
    item.bytes = s_.subspan(start + 1, at_ - start - 1);
    return true;
  }

 private:
  bool Take(size_t n, void* out) {
    if (s_.size() - at_ < n) return false;
    if (out) std::memcpy(out, s_.data() + at_, n);
    at_ += n;
    return true;
  }
  std::span<const uint8_t> s_;
  size_t at_ = 0;
};

template <class T>
T Read(std::span<const uint8_t> bytes, size_t at = 0) {
  T v{};
  std::memcpy(&v, bytes.data() + at, sizeof(T));
  return v;
}

std::string FloatList(std::span<const uint8_t> bytes) {
  std::string out = "[";
  // A Vec3 payload of 12 bytes gives three numbers, read at offsets 0, 4 and 8.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    if (i) out += ", ";
    out += NumberForMessage(Read<float>(bytes, i));
  }
  return out + "]";
}

// Index, then generation: index 5 of generation 2 reads "#5.2".
std::string Handle(std::span<const uint8_t> bytes) {
  std::string out = "#";
  out += std::to_string(Read<uint32_t>(bytes));
  out += '.';
  out += std::to_string(Read<uint32_t>(bytes, 4));
  return out;
}

std::string Describe(const Item& item) {
  const std::span<const uint8_t> b = item.bytes;
  switch (item.token) {
    case StateToken::kEnd:
      return "nothing more here";
    case StateToken::kNode:
      return "a node " + QuoteForMessage(item.text);
    case StateToken::kComponent:
      // The last payload byte is the enabled flag; Next accepts no component without it, so b is
      // not empty here.
      return "a component " + std::string(item.text) + (b.back() ? "" : " (disabled)");
    case StateToken::kField:
      return "a field " + QuoteForMessage(item.text);
    case StateToken::kBool:
      return b[0] ? "true" : "false";
    case StateToken::kInt:
    case StateToken::kEnum:
      return std::to_string(Read<int32_t>(b));
    case StateToken::kU64:
      return std::to_string(Read<uint64_t>(b));
    case StateToken::kFloat:
      return NumberForMessage(Read<float>(b));
    case StateToken::kDouble:
      return NumberForMessage(Read<double>(b));
    case StateToken::kString:
      return QuoteForMessage(item.text);
    case StateToken::kAsset:
      return item.text.empty() ? "no asset" : "asset:" + std::string(item.text);
    case StateToken::kVec2:
    case StateToken::kVec3:
    case StateToken::kQuat:
    case StateToken::kRgba:
      return FloatList(b);
    case StateToken::kNodeRef:
      return "node handle " + Handle(b);
    case StateToken::kComponentRef:
      return "component handle " + Handle(b);
    case StateToken::kList:
      return "a list of " + std::to_string(Read<uint32_t>(b));
    case StateToken::kMap:
      return "a map of " + std::to_string(Read<uint32_t>(b));
    case StateToken::kElement:
      return "an element";
    case StateToken::kRecord:
      return "a record";
    case StateToken::kEntry:
      return "an entry " + QuoteForMessage(item.text);
  }
  // Reached only for a token byte outside the enum, which Next has already refused.
  return "?";
}

// Where the walk is: open scopes from the outermost in.
class Place {
 public:
  bool Push(const Item& item) {
    if (scopes_.size() >= kMaxDepth) return false;
    Scope s{item.token, std::string(item.text), 0};
    if (!scopes_.empty() && item.token == StateToken::kElement) {
      // An element carries no index in the stream, so it is counted on the scope around it: the
      // third one in a list gets "2". This has to come before the push, which makes the element
      // itself the back scope.
      s.text = std::to_string(scopes_.back().elements++);
    }
    scopes_.push_back(std::move(s));
    return true;
  }
  bool Pop() {
    if (scopes_.empty()) return false;
    scopes_.pop_back();
    return true;
  }
  bool Opens(StateToken t) const {
    return t == StateToken::kNode || t == StateToken::kComponent || t == StateToken::kField ||
           t == StateToken::kList || t == StateToken::kElement || t == StateToken::kRecord ||
           t == StateToken::kMap || t == StateToken::kEntry;
  }
  std::string Describe() const;

 private:
  struct Scope {
    StateToken token;
    std::string text;
    size_t elements;
  };
  std::vector<Scope> scopes_;
};

// Joins the open scopes from the outside in: nodes Scene and Wall, component Door, field slots,
// element 2 and field count give "node /Scene/Wall, component Door, field slots[2].count". Lists,
// maps and records add nothing, since the field and elements around them already name the spot.
std::string Place::Describe() const {
  std::string node, component, field;
  for (const Scope& s : scopes_) {
    switch (s.token) {
      case StateToken::kNode:
        node += "/" + s.text;
        break;
      case StateToken::kComponent:
        component = s.text;
        break;
      case StateToken::kField:
        field += (field.empty() ? "" : ".") + s.text;
        break;
      case StateToken::kElement:
        field += "[" + s.text + "]";
        break;
      case StateToken::kEntry:
        field += "[\"" + s.text + "\"]";
        break;
      default:
        break;
    }
  }
  std::string out = node.empty() ? "the scene's roots" : "node " + node;
  if (!component.empty()) out += ", component " + component;
  if (!field.empty()) out += ", field " + field;
  return out;
}

}  // namespace

std::optional<std::string> FirstStateDifference(std::span<const uint8_t> recorded,
                                                std::span<const uint8_t> replayed) {
  Cursor rec(recorded), rep(replayed);
  Place place;
  while (!rec.AtEnd() || !rep.AtEnd()) {
    Item a, b;
    // Taken before Next moves the cursor, so a message points at the token byte that starts the
    // bad item.
    const size_t offset = rec.Offset();
    bool haveA = !rec.AtEnd(), haveB = !rep.AtEnd();
    if (haveA && !rec.Next(a)) {
      return "the recorded snapshot is malformed at byte " + std::to_string(offset);
    }
    if (haveB && !rep.Next(b)) return "the replay's own state is malformed";
    // One stream ran out first. The Item on that side still holds its default kEnd, which Describe
    // would word as a closing scope, so the end of the state is spelled out here.
    if (!haveA || !haveB) {
      return place.Describe() + ": recorded " + (haveA ? Describe(a) : "the end of the state") +
             ", replayed " + (haveB ? Describe(b) : "the end of the state");
    }
    // Floats are compared by their bits: 0.0 and -0.0 differ, while two NaNs with the same bits
    // match. The size test comes first so that memcmp stays within the shorter payload.
    bool same = a.token == b.token && a.bytes.size() == b.bytes.size() &&
                std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size()) == 0;
    if (!same) return place.Describe() + ": recorded " + Describe(a) + ", replayed " + Describe(b);
    if (place.Opens(a.token) && !place.Push(a)) {
      return "the recorded snapshot nests too deep at byte " + std::to_string(offset);
    }
    // A kEnd that is the same on both sides but finds no scope open.
    if (a.token == StateToken::kEnd && !place.Pop()) {
      return "the recorded snapshot is malformed at byte " + std::to_string(offset);
    }
  }
  return std::nullopt;
}

}  // namespace ink
