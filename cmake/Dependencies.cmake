# Every library comes from a Debian package that scripts/setup installs; nothing is vendored
# or downloaded at build time.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# Header-only; every command line (inkcover and the tools) is read with it.
find_package(CLI11 2 CONFIG REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)
# Dear ImGui and its SDL2 backend, for the developer overlay (platform/devtools).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

find_path(TWEENY_INCLUDE_DIR tweeny/easing.h REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)

# Recast/Detour ship neither a CMake nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)

if(INK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(INK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
