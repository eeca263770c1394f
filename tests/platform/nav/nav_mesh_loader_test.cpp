// Baked files on disk, loaded through the content's "navmesh" asset kind: a good file becomes
// a navmesh agents can path on; a damaged, stale or forged one is refused before Detour sees it.
#include <gtest/gtest.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/content/component_registry.h"
#include "platform/content/content.h"
#include "platform/nav/nav_components.h"
#include "platform/services/log.h"
#include "tests/platform/nav/nav_fixture.h"
#include "tests/support/temp_dir.h"

namespace ink::test {
namespace {

constexpr const char* kLevelText = R"({"name": "Level"})";

class NavMeshLoaderTest : public NavFixture {
 protected:
  NavMeshLoaderTest() {
    std::filesystem::create_directories(dir / "content/levels");
    std::filesystem::create_directories(dir / "navmesh");
    WriteText(dir / "content/levels/walled.json", kLevelText);
    // No folder set: the one beside the content folder is the default.
    RegisterNavAssets(content);
  }

  std::string NavFile() const { return dir / "navmesh/walled.navmesh"; }
  void WriteNavFile(const std::string& bytes) { WriteText(NavFile(), bytes); }
  std::string GoodFile() {
    return EncodeNavMeshFile(BakeOrFail(WalledFloor()), Fnv1a64(kLevelText));
  }

  Result<Asset<NavMeshData>> Load() { return content.assets().Get<NavMeshData>("walled"); }

  TempDir dir;
  Log log{false};
  ComponentRegistry registry;
  Content content{dir / "content", registry, log};
};

TEST_F(NavMeshLoaderTest, BakedFileLoadsIntoASurfaceAndPathsAroundTheWall) {
  WriteNavFile(GoodFile());
  Result<Asset<NavMeshData>> data = Load();
  ASSERT_TRUE(data.Ok()) << data.Error();

  NavSurface& surface = scene.AddComponent<NavSurface>(scene.CreateNode("Surface"));
  ASSERT_TRUE(surface.SetData(data.Value()));
  std::vector<Vec3> path = navigation.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
  ASSERT_GE(path.size(), 3u);
  for (size_t i = 1; i < path.size(); ++i) {
    // A leg that crosses z = 0 does so beyond the wall's end.
    Vec3 a = path[i - 1], b = path[i];
    if ((a.z < 0.0f) != (b.z < 0.0f)) {
      float x = a.x + (b.x - a.x) * (0.0f - a.z) / (b.z - a.z);
      EXPECT_GT(std::abs(x), 6.0f);
    }
  }
}

TEST_F(NavMeshLoaderTest, DamagedStaleOrMissingFilesAreRefusedWithTheRebakeMessage) {
  struct Case {
    const char* name;
    std::function<void(std::string& file, std::string& level)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"flipped byte", [](std::string& f, std::string&) { f[f.size() / 2] ^= 0x40; },
       "checksum mismatch"},
      {"truncated", [](std::string& f, std::string&) { f.resize(f.size() - 100); },
       "its header says"},
      {"shorter than the header", [](std::string& f, std::string&) { f.resize(10); },
       "shorter than its header"},
      {"wrong version", [](std::string& f, std::string&) { f[4] = 2; }, "format version 2"},
      {"not ours", [](std::string& f, std::string&) { f[0] = 'X'; }, "not a navmesh file"},
      {"level file changed", [](std::string&, std::string& l) { l += " "; },
       "baked from another version of the level file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = GoodFile();
    std::string level = kLevelText;
    c.spoil(file, level);
    WriteNavFile(file);
    WriteText(dir / "content/levels/walled.json", level);
    Log caseLog{false};
    Content fresh{dir / "content", registry, caseLog};
    SetNavMeshDir(fresh, dir / "navmesh");
    Result<Asset<NavMeshData>> data = fresh.assets().Get<NavMeshData>("walled");
    ASSERT_FALSE(data.Ok());
    EXPECT_TRUE(data.Error().starts_with(NavFile() + ": navmesh data is stale or damaged ("))
        << data.Error();
    EXPECT_NE(data.Error().find(c.reason), std::string::npos) << data.Error();
    EXPECT_TRUE(data.Error().ends_with("; rebake it (cmake --build)")) << data.Error();
  }

  // A good file reached through a link from outside the navmesh folder is not read.
  WriteText(dir / "content/levels/walled.navmesh", GoodFile());
  std::filesystem::remove(NavFile());
  std::filesystem::create_symlink(dir / "content/levels/walled.navmesh", NavFile());
  Result<Asset<NavMeshData>> linked = Load();
  ASSERT_FALSE(linked.Ok());
  EXPECT_TRUE(linked.Error().starts_with(NavFile() + ": a link that leads outside "))
      << linked.Error();

  std::filesystem::remove(NavFile());
  Result<Asset<NavMeshData>> missing = Load();
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.Error().find(NavFile()), std::string::npos) << missing.Error();
}

// A tile whose checksums were made to match after it was altered: the header vouches for it,
// but its polygons point outside it. The navmesh refuses it and keeps what it had.
TEST_F(NavMeshLoaderTest, ForgedTileWithMatchingChecksumsNeverReachesDetour) {
  std::vector<uint8_t> tile = BakeOrFail(WalledFloor());
  NavSurface& surface = Surface(WalledFloor());
  ASSERT_TRUE(surface.IsLoaded());

  struct Header {
    int32_t magic, version, x, y, layer;
    uint32_t userId;
    int32_t polyCount, vertCount;
  };
  Header header;
  std::memcpy(&header, tile.data(), sizeof(header));
  // Past the Detour header (100 bytes, 4-aligned) and the vertices: the first polygon's first
  // vertex index, after its 4-byte link head.
  size_t firstPolyVertex = 100 + size_t(header.vertCount) * 12 + 4;
  std::vector<uint8_t> badVertex = tile;
  badVertex[firstPolyVertex] = 0xff;
  badVertex[firstPolyVertex + 1] = 0xff;
  std::vector<uint8_t> badCount = tile;
  badCount[24] += 1;  // polyCount: the layout no longer adds up

  for (const auto& forged : {badVertex, badCount}) {
    WriteNavFile(EncodeNavMeshFile(forged, Fnv1a64(kLevelText)));
    Log caseLog{false};
    Content fresh{dir / "content", registry, caseLog};
    SetNavMeshDir(fresh, dir / "navmesh");
    Result<Asset<NavMeshData>> data = fresh.assets().Get<NavMeshData>("walled");
    ASSERT_TRUE(data.Ok()) << data.Error();

    Result<void> set = navigation.SetNavMesh(Scene::RefTo(surface), *data.Value());
    ASSERT_FALSE(set.Ok());
    EXPECT_TRUE(set.Error().starts_with(NavFile() + ": ")) << set.Error();
    EXPECT_TRUE(set.Error().ends_with("rebake it (cmake --build)")) << set.Error();
    EXPECT_TRUE(navigation.NearestPoint({-8.0f, 0.0f, -8.0f}));
  }
}

// A tile's arrays where Detour lays them out, to forge one field at a time.
struct TileView {
  explicit TileView(std::vector<uint8_t>& tile) : bytes(tile.data()) {
    header = reinterpret_cast<dtMeshHeader*>(bytes);
    size_t at = dtAlign4(sizeof(dtMeshHeader));
    verts = reinterpret_cast<float*>(bytes + at);
    at += dtAlign4(12 * header->vertCount);
    polys = reinterpret_cast<dtPoly*>(bytes + at);
    at += dtAlign4(int(sizeof(dtPoly)) * header->polyCount);
    at += dtAlign4(int(sizeof(dtLink)) * header->maxLinkCount);
    details = reinterpret_cast<dtPolyDetail*>(bytes + at);
    at += dtAlign4(int(sizeof(dtPolyDetail)) * header->detailMeshCount);
    at += dtAlign4(12 * header->detailVertCount);
    detailTris = bytes + at;
    at += dtAlign4(4 * header->detailTriCount);
    bvNodes = reinterpret_cast<dtBVNode*>(bytes + at);
  }
  uint8_t* bytes;
  dtMeshHeader* header;
  float* verts;
  dtPoly* polys;
  dtPolyDetail* details;
  uint8_t* detailTris;
  dtBVNode* bvNodes;
};

// Forgeries that each passed the check once and then crashed Detour (or the check itself):
// each is now refused before Detour sees it.
TEST_F(NavMeshLoaderTest, ForgedDetailEdgesCoordinatesAndTreeIndicesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(TileView&)> forge;
    const char* reason;
  };
  const Case cases[] = {
      {"a polygon's detail has no triangles", [](TileView& t) { t.details[0].triCount = 0; },
       "height detail of polygon 0"},
      {"a polygon's boundary edge flags cleared",
       [](TileView& t) {
         const dtPolyDetail& d = t.details[0];
         for (int i = 0; i < d.triCount; ++i) t.detailTris[(d.triBase + i) * 4 + 3] = 0;
       },
       "height detail of polygon 0 has no boundary edge"},
      {"an absurd vertex", [](TileView& t) { t.verts[1] = 1.0e30f; }, "outside the tile's bounds"},
      {"a vertex far below", [](TileView& t) { t.verts[4] = -1.0e25f; },
       "outside the tile's bounds"},
      {"absurd bounds",
       [](TileView& t) {
         t.header->bmin[0] = -1.0e35f;
         t.header->bmax[0] = 1.0e35f;
       },
       "too large"},
      {"a tree index near the smallest int", [](TileView& t) { t.bvNodes[0].i = -2147483647; },
       "bounding volume tree is out of range"},
      {"a link to a polygon that is not across the edge",
       [](TileView& t) {
         for (unsigned short& nei : t.polys[0].neis) {
           if (nei == 0 || (nei & DT_EXT_LINK)) continue;
           nei = nei % t.header->polyCount + 1;  // the next polygon along
           return;
         }
       },
       "polygon 0 links to a polygon across no shared edge"},
      {"a polygon folded in on itself: one corner moved to its middle",
       [](TileView& t) {
         const dtPoly& poly = t.polys[0];
         float middle[3] = {};
         for (int v = 0; v < poly.vertCount; ++v) {
           for (int a = 0; a < 3; ++a) middle[a] += t.verts[poly.verts[v] * 3 + a] / poly.vertCount;
         }
         for (int a = 0; a < 3; ++a) t.verts[poly.verts[1] * 3 + a] = middle[a];
       },
       "polygon 0 is not convex"},
  };
  const std::vector<uint8_t> tile = BakeOrFail(WalledFloor());
  NavSurface& surface = Surface(WalledFloor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshData forged;
    forged.tile = tile;
    forged.file = "forged.navmesh";
    TileView view(forged.tile);
    ASSERT_GT(view.header->bvNodeCount, 0);
    c.forge(view);
    Result<void> set = navigation.SetNavMesh(Scene::RefTo(surface), forged);
    EXPECT_FALSE(set.Ok());
    if (set.Ok()) continue;
    EXPECT_NE(set.Error().find(c.reason), std::string::npos) << set.Error();
  }
  EXPECT_TRUE(navigation.NearestPoint({-8.0f, 0.0f, -8.0f}));
}

// Hundreds of single-byte forgeries, each with matching checksums: every one is refused or,
// if accepted, paths and steers agents without reading or writing outside the tile (the
// sanitizer build is the judge).
TEST_F(NavMeshLoaderTest, NoForgedByteMakesDetourStepOutsideTheTile) {
  const std::vector<uint8_t> tile = BakeOrFail(WalledFloor());
  NavSurface& surface = Surface(WalledFloor());
  NavAgent& agent = Agent({0.0f, 0.0f, -5.0f});
  std::mt19937 random(7);
  int accepted = 0;
  for (int i = 0; i < 400; ++i) {
    NavMeshData forged;
    forged.tile = tile;
    forged.tile[random() % tile.size()] ^= uint8_t(1 + random() % 255);
    if (!navigation.SetNavMesh(Scene::RefTo(surface), forged)) continue;
    ++accepted;
    navigation.FindPath({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f});
    agent.Warp({0.0f, 0.0f, -5.0f});
    agent.SetDestination({0.0f, 0.0f, 5.0f});
    Frames(3);
  }
  // Most bytes are coordinates and flags, which Detour copes with.
  EXPECT_GT(accepted, 100);
}

// The standard 64-bit FNV-1a, so any tool can check a navmesh file.
TEST(NavMeshFile, ChecksumsAreStandardFnv1a) {
  EXPECT_EQ(Fnv1a64(std::string_view("")), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64(std::string_view("a")), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64(std::string_view("foobar")), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace ink::test
