// The yardstick for the game's physics and crowd: the bodies, joints and agents of a scene dump
// rebuilt in a bare Bullet world and a bare DetourCrowd, with the game's world settings, and
// stepped the way the game steps them (the crowd once a frame, Bullet in 0.02 s steps). None
// of the game's own code runs in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bare {

struct TriangleMesh {
  std::vector<float> positions;  // x, y, z a vertex
  std::vector<int> indices;      // three a triangle
};

struct Settings {
  float gravity[3] = {0.0f, -9.81f, 0.0f};
  uint32_t layerRows[32];  // bit b of row a: layers a and b collide
  // The triangles of a mesh collider's asset ("plane" for "asset:plane"); false: left out.
  std::function<bool(const std::string& name, TriangleMesh& out)> mesh;
  std::vector<uint8_t> navTile;  // the level's Detour tile; empty: no crowd
  Settings();
};

struct Counts {
  int bodies = 0;  // dynamic ones
  int awake = 0;
  int statics = 0;
  int joints = 0;
  int agents = 0;
};

class World;

// The world, or why the dump could not be read.
struct Built {
  std::unique_ptr<World> world;
  std::string error;
};

class World {
 public:
  static Built FromDump(const std::string& dumpJson, const Settings& settings);
  virtual ~World() = default;

  // One frame of `seconds`: the crowd steps, the agents' static colliders follow them, and
  // Bullet takes the 0.02 s steps the frame owes.
  virtual void Frame(float seconds) = 0;
  virtual Counts Count() const = 0;
};

}  // namespace bare
