// The state of a running scene as one byte stream, for replays: the clocks, the random
// generator, and every node from the roots down with its transform, flags and each
// component's declared fields, plus what bodies, agents and animators keep outside them. The
// state hash is the hash of this stream; a replay's snapshot is the stream itself, which
// state_diff.h reads back to name the first value two states differ in.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ink {

class Assets;
class Scene;

// The tokens of the stream. Every value is a token byte and its little-endian bytes; strings
// are a u32 length and their bytes. A node, component, field, list element, map entry or
// record opens a scope that a kEnd closes.
enum class StateToken : uint8_t {
  kEnd = '.',
  kNode = 'N',       // string name; fields; components; child nodes
  kComponent = 'C',  // string type name, u8 enabled; fields
  kField = 'F',      // string name; one value
  kBool = 'b',       // u8
  kInt = 'i',        // i32
  kU64 = 'u',        // u64
  kFloat = 'f',      // f32
  kDouble = 'd',     // f64
  kString = 's',
  kVec2 = '2',          // 2 f32
  kVec3 = '3',          // 3 f32
  kQuat = 'q',          // 4 f32: w x y z
  kRgba = 'c',          // 4 f32
  kNodeRef = 'n',       // u32 index, u32 generation
  kComponentRef = 'r',  // u32 index, u32 generation
  kEnum = 'e',          // i32
  kAsset = 'a',         // string name ("" for none, "?" when unnamed)
  kList = 'l',          // u32 size; elements
  kElement = '[',       // one value
  kRecord = '{',        // fields
  kMap = 'm',           // u32 size; entries
  kEntry = 'k',         // string key; one value
};

// Writes the scene's state into `out` (cleared first; its capacity is kept, so a buffer
// reused frame after frame does not allocate). `assets` names asset fields.
void CaptureState(const Scene& scene, const Assets* assets, std::vector<uint8_t>& out);

// The state hash: the same walk as CaptureState over the same values, mixed straight into a
// hash without the stream's names and scope ends, since it runs every frame. Keep one for a
// run: it remembers the hashes of asset names.
class StateHasher {
 public:
  uint64_t Hash(const Scene& scene, const Assets* assets);

  // For the walk: the hash of an asset's name, looked up once per asset.
  uint64_t AssetNameHash(const void* asset, const Assets* assets);

 private:
  struct Cached {
    const void* asset = nullptr;
    uint64_t hash = 0;
  };
  Cached cache_[512];
};

// A fast 64-bit hash of bytes (not cryptographic).
uint64_t HashState(std::span<const uint8_t> bytes);

}  // namespace ink
