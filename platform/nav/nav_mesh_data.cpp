// The navmesh file: header fields written little-endian byte by byte, so a file baked on one
// machine reads the same on any other.
#include "platform/nav/nav_mesh_data.h"

#include <array>

namespace ink {
namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

template <class Int>
void Put(std::string& out, Int value) {
  // Lowest byte first: the 32-bit value 0x0102 goes out as 02 01 00 00.
  for (size_t i = 0; i < sizeof(Int); ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// Checks no bounds: the caller must know that offset + sizeof(Int) lies within bytes.
template <class Int>
Int Get(std::string_view bytes, size_t offset) {
  Int value = 0;
  for (size_t i = 0; i < sizeof(Int); ++i) {
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher
    // bits, and widening to Int before the shift leaves room for shifts up to 56.
    value |= Int(uint8_t(bytes[offset + i])) << (8 * i);
  }
  return value;
}

Failure Refuse(std::string_view file, const std::string& why) {
  return Failure{std::string(file) + ": navmesh data is stale or damaged (" + why +
                 "); rebake it (cmake --build)"};
}

}  // namespace

uint64_t Fnv1a64(std::span<const uint8_t> bytes) {
  uint64_t hash = kFnvOffset;
  // The product wraps modulo 2^64, as unsigned arithmetic does; empty input returns kFnvOffset
  // itself.
  for (uint8_t b : bytes) hash = (hash ^ b) * kFnvPrime;
  return hash;
}

uint64_t Fnv1a64(std::string_view bytes) {
  return Fnv1a64(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string EncodeNavMeshFile(std::span<const uint8_t> tile, uint64_t levelChecksum) {
  std::string out;
  out.reserve(kNavMeshFileHeaderSize + tile.size());
  Put<uint32_t>(out, kNavMeshFileMagic);
  Put<uint32_t>(out, kNavMeshFileVersion);
  // The width is spelled out because size_t differs between platforms, and the fields after this
  // one are read at fixed offsets.
  Put<uint64_t>(out, tile.size());
  Put<uint64_t>(out, Fnv1a64(tile));
  Put<uint64_t>(out, levelChecksum);
  out.append(reinterpret_cast<const char*>(tile.data()), tile.size());
  return out;
}

Result<NavMeshData> DecodeNavMeshFile(std::string_view bytes, uint64_t levelChecksum,
                                      std::string_view file) {
  if (bytes.size() < kNavMeshFileHeaderSize) {
    return Refuse(file, "shorter than its header");
  }
  if (Get<uint32_t>(bytes, 0) != kNavMeshFileMagic) return Refuse(file, "not a navmesh file");
  if (uint32_t version = Get<uint32_t>(bytes, 4); version != kNavMeshFileVersion) {
    return Refuse(file, "format version " + std::to_string(version) + ", expected " +
                            std::to_string(kNavMeshFileVersion));
  }
  uint64_t size = Get<uint64_t>(bytes, 8);
  // The subtraction cannot wrap, since shorter input was refused above. A file of 132 bytes must
  // state a size of 100: both missing and surplus bytes are refused.
  if (size > kMaxNavMeshTileBytes || size != bytes.size() - kNavMeshFileHeaderSize) {
    return Refuse(file, "holds " + std::to_string(bytes.size() - kNavMeshFileHeaderSize) +
                            " bytes of data, its header says " + std::to_string(size));
  }
  std::string_view tile = bytes.substr(kNavMeshFileHeaderSize);
  // Checked before the level's checksum, so that a damaged tile is reported as damage and not as a
  // changed level.
  if (Get<uint64_t>(bytes, 16) != Fnv1a64(tile)) return Refuse(file, "checksum mismatch");
  if (Get<uint64_t>(bytes, 24) != levelChecksum) {
    return Refuse(file, "baked from another version of the level file");
  }
  NavMeshData data;
  data.tile.assign(tile.begin(), tile.end());
  data.file = file;
  return data;
}

}  // namespace ink
