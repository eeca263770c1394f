# The sanitizer build (INK_PRECOMPILE_LIBRARIES, set by the asan preset) precompiles the
# standard headers and GLM once a library: at -O0 a library file spends about half of its
# compile on parsing them. The release build and the lint go without, so a file that leans on
# a header it does not include still fails there. A library of one or two files parses them no
# faster than it would precompile them, so it goes without.
function(ink_precompile_libraries)
  foreach(dir ${ARGN})
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      list(LENGTH sources count)
      if(type STREQUAL "STATIC_LIBRARY" AND count GREATER 2)
        target_precompile_headers(
          ${target} PRIVATE <algorithm> <cstdint> <functional> <map> <memory> <optional>
          <string> <string_view> <unordered_map> <utility> <variant> <vector> <glm/glm.hpp>)
      endif()
    endforeach()
  endforeach()
endfunction()
