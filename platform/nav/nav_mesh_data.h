// Baked navigation data of one level, and the file it travels in: our own small header (magic,
// format version, size, a checksum of the Detour bytes and one of the level file they were
// baked from) in front of the Detour tile. Detour reads tile data without any checks, so
// nothing reaches it that this header does not vouch for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/result.h"

namespace ink {

struct NavMeshData {
  static constexpr std::string_view kAssetKind = "navmesh";

  std::vector<uint8_t> tile;  // Detour navmesh tile data, checked on load
  std::string file;           // where it was read from, for messages
};

// 64-bit FNV-1a: small and fast; it guards against damage and stale files, not against
// someone forging a file on purpose.
uint64_t Fnv1a64(std::span<const uint8_t> bytes);
uint64_t Fnv1a64(std::string_view bytes);

inline constexpr uint32_t kNavMeshFileMagic = 0x564E4B49;  // "IKNV" little-endian
inline constexpr uint32_t kNavMeshFileVersion = 1;
inline constexpr size_t kNavMeshFileHeaderSize = 32;
inline constexpr size_t kMaxNavMeshTileBytes = size_t{64} << 20;

// The file's bytes, integers little-endian:
//   0  u32 magic   4  u32 version   8  u64 tile size   16  u64 Fnv1a64(tile)
//   24 u64 Fnv1a64(level file)      32  the Detour tile
std::string EncodeNavMeshFile(std::span<const uint8_t> tile, uint64_t levelChecksum);

// Checks a file's bytes against the level file's checksum and returns the tile; every refusal
// names `file` and says to rebake.
Result<NavMeshData> DecodeNavMeshFile(std::string_view bytes, uint64_t levelChecksum,
                                      std::string_view file);

}  // namespace ink
