# Layers of the program. Each layer is a static library whose headers only
# the layers that link it can see: its folder is reachable through an include
# root of its own, a folder of links in the build tree. No target gets the
# source tree as an include root, so an include that points the wrong way
# (a screen including the game, the engine including a screen) fails to build.
# Libraries are linked PRIVATE: using a layer's headers means naming it.

set(ZZ_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# zz_layer_root(<target> <path>...): an include root for <target> in which
# each source-relative <path> (a folder or a file) appears at its own place.
function(zz_layer_root target)
  set(root ${ZZ_LAYER_ROOTS}/${target})
  foreach(path ${ARGN})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# zz_layer(<target> FOLDER <dir> [USES <layer or library>...] [EXCLUDE <regex>...])
# A library of every .cpp below <dir>, seeing its own headers and what it USES.
function(zz_layer target)
  cmake_parse_arguments(L "" "FOLDER" "USES;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_FOLDER}/*.cpp)
  foreach(rx ${L_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX ${rx})
  endforeach()
  add_library(${target} STATIC ${srcs})
  zz_layer_root(${target} ${L_FOLDER})
  if(L_USES)
    target_link_libraries(${target} PRIVATE ${L_USES})
  endif()
endfunction()
