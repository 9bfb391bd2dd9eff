# The WebAssembly build, configured with emcmake (see `make web`). The game's
# layers are the desktop's; the SDL backend keeps its files but for the few
# that have a browser counterpart in web/src (the main loop, HTTP over fetch,
# no movie player). One set of objects makes two programs:
#   zubzubs.js       the page: the SDL backend in a canvas, progress in IndexedDB
#   zubzubs-node.js  the same program under Node with the real file system:
#                    --headless and the automation protocol, for tests
#
#   ZZ_WEB_PREFIX    the libraries scripts/web-deps.sh built (its last line)
#   ZZ_NATIVE_BUILD  a native build tree with the generated assets/ and music/
set(ZZ_WEB_PREFIX "" CACHE PATH "Libraries built by scripts/web-deps.sh")
set(ZZ_NATIVE_BUILD "" CACHE PATH "Native build tree whose generated assets the page packages")
if(NOT ZZ_WEB_PREFIX OR NOT EXISTS ${ZZ_WEB_PREFIX}/.complete)
  message(FATAL_ERROR "ZZ_WEB_PREFIX must name a prefix made by scripts/web-deps.sh")
endif()
if(NOT EXISTS ${ZZ_NATIVE_BUILD}/assets.stamp)
  message(FATAL_ERROR "ZZ_NATIVE_BUILD must name a native build tree with its assets drawn")
endif()

# Link-time optimisation: a smaller program to download.
add_compile_options(-fexceptions -flto)
add_link_options(-fexceptions -flto)

# The libraries as the layers name them.
function(zz_web_library name)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM L_LIBS PREPEND ${ZZ_WEB_PREFIX}/lib/)
  list(TRANSFORM L_INCLUDES PREPEND ${ZZ_WEB_PREFIX}/include/)
  # Not system headers: those come after emscripten's own, whose SDL is SDL 1.
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ZZ_WEB_PREFIX}/include;${L_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${L_LIBS};${L_DEPS}" SYSTEM OFF)
endfunction()
zz_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES SDL2)
zz_web_library(SDL2_image::SDL2_image LIBS libSDL2_image.a INCLUDES SDL2 DEPS SDL2::SDL2)
zz_web_library(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a INCLUDES SDL2 DEPS SDL2::SDL2)
zz_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libfreetype.a INCLUDES SDL2 DEPS SDL2::SDL2)
zz_web_library(PkgConfig::ZZ_DEFLATE LIBS libdeflate.a)
zz_web_library(SQLite::SQLite3 LIBS libsqlite3.a)
zz_web_library(OpenSSL::Crypto LIBS libcrypto.a)
zz_web_library(pugixml::static LIBS libpugixml.a)
zz_web_library(nlohmann_json::nlohmann_json)
zz_web_library(CLI11::CLI11)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Where the program finds its files: "/" in the page (the packaged data),
# the script's folder under Node (see executableDir()).
set(ZZ_RESOURCE_DIR /)
include(cmake/Layers.cmake)

# The engine core, as engine/CMakeLists.txt makes it.
file(GLOB_RECURSE ZZ_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ZZ_ENGINE_SOURCES EXCLUDE REGEX ".*/backend/(sdl|headless)/.*")
add_library(zz_engine STATIC ${ZZ_ENGINE_SOURCES})
file(GLOB ZZ_ENGINE_ENTRIES LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine/*)
list(FILTER ZZ_ENGINE_ENTRIES EXCLUDE REGEX "^engine/(backend|CMakeLists.txt)$")
zz_layer_root(zz_engine ${ZZ_ENGINE_ENTRIES} engine/backend/backend.h)
target_link_libraries(zz_engine PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(zz_engine PRIVATE ZZ_DEFAULT_RESOURCE_DIR="${ZZ_RESOURCE_DIR}")

zz_layer(zz_backend_headless FOLDER engine/backend/headless USES zz_engine)
# The desktop backend less the files the browser replaces.
zz_layer(zz_backend_sdl FOLDER engine/backend/sdl
  EXCLUDE ".*/sdl/desktop\\.cpp$" ".*/sdl/http_client\\.cpp$" ".*/sdl/movie\\.cpp$"
  USES zz_engine SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf PkgConfig::ZZ_DEFLATE)
file(GLOB ZZ_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/*.cpp)
target_sources(zz_backend_sdl PRIVATE ${ZZ_WEB_SOURCES})

zz_layer(zz_progress FOLDER progress USES zz_engine SQLite::SQLite3 OpenSSL::Crypto nlohmann_json::nlohmann_json)
zz_layer(zz_ui FOLDER ui USES zz_engine)
zz_layer(zz_kernel FOLDER kernel USES zz_engine zz_progress)
zz_layer(zz_services FOLDER services USES zz_engine zz_kernel zz_progress nlohmann_json::nlohmann_json pugixml::static)
zz_layer(zz_game FOLDER game USES zz_engine zz_kernel zz_ui zz_progress zz_services nlohmann_json::nlohmann_json)
zz_layer(zz_screens FOLDER screens USES zz_engine zz_kernel zz_ui zz_progress zz_services nlohmann_json::nlohmann_json)
zz_layer(zz_app FOLDER app EXCLUDE ".*/app/main\\.cpp$"
  USES zz_engine zz_backend_headless zz_kernel zz_ui zz_progress zz_services zz_game zz_screens
       nlohmann_json::nlohmann_json CLI11::CLI11)

# The data beside the programs: what Node reads in place and the page's package is made of.
set(ZZ_WEB_DATA ${CMAKE_BINARY_DIR}/data.stamp)
add_custom_command(OUTPUT ${ZZ_WEB_DATA}
  COMMAND ${CMAKE_COMMAND} -DNATIVE=${ZZ_NATIVE_BUILD} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebData.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${ZZ_WEB_DATA}
  DEPENDS ${ZZ_NATIVE_BUILD}/assets.stamp ${CMAKE_SOURCE_DIR}/config/settings.json ${CMAKE_SOURCE_DIR}/cmake/WebData.cmake
  COMMENT "Gathering the page's data")
add_custom_target(web_data DEPENDS ${ZZ_WEB_DATA})

set(ZZ_WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=[ccall,FS,ENV,UTF8ToString,allocateUTF8,addRunDependency,removeRunDependency]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free] "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/src/library_zubzubs.js")
set(ZZ_WEB_DEFINES ZZ_VERSION="${PROJECT_VERSION}" ZZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZZ_DATA_FROM_BIN="../share/zubzubs")
set(ZZ_WEB_LIBS zz_app zz_screens zz_game zz_services zz_kernel zz_progress zz_ui zz_backend_headless zz_backend_sdl
  zz_engine SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2::SDL2 SQLite::SQLite3
  OpenSSL::Crypto pugixml::static PkgConfig::ZZ_DEFLATE CLI11::CLI11 nlohmann_json::nlohmann_json)

# The page's program. The page (web/index.html) starts it, mounts the data
# dir from IndexedDB first and syncs it back after every write that asks for it.
add_executable(zubzubs app/main.cpp)
target_link_libraries(zubzubs PRIVATE ${ZZ_WEB_LIBS})
target_compile_definitions(zubzubs PRIVATE ${ZZ_WEB_DEFINES})
target_link_options(zubzubs PRIVATE ${ZZ_WEB_LINK} -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sMIN_WEBGL_VERSION=1 -lGL -lidbfs.js
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/src/library_storage.js" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/src/pre.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/page@/")
set_target_properties(zubzubs PROPERTIES SUFFIX .js LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/src/library_zubzubs.js;${CMAKE_SOURCE_DIR}/web/src/library_storage.js;${CMAKE_SOURCE_DIR}/web/src/pre.js;${ZZ_WEB_DATA}")
add_dependencies(zubzubs web_data)

# The same program under Node: the headless game on the real file system.
add_executable(zubzubs-node app/main.cpp)
target_link_libraries(zubzubs-node PRIVATE ${ZZ_WEB_LIBS})
target_compile_definitions(zubzubs-node PRIVATE ${ZZ_WEB_DEFINES})
target_link_options(zubzubs-node PRIVATE ${ZZ_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sNODEJS_CATCH_EXIT=0)
set_target_properties(zubzubs-node PROPERTIES SUFFIX .js LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/library_zubzubs.js)
add_dependencies(zubzubs-node web_data)

# The page itself beside the program.
add_custom_command(TARGET zubzubs POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html)
# A command like the native program's, for scripts and tests.
file(COPY ${CMAKE_SOURCE_DIR}/web/zubzubs-node.in DESTINATION ${CMAKE_BINARY_DIR}/web-tmp)
file(RENAME ${CMAKE_BINARY_DIR}/web-tmp/zubzubs-node.in ${CMAKE_BINARY_DIR}/zubzubs-node)
file(CHMOD ${CMAKE_BINARY_DIR}/zubzubs-node PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
