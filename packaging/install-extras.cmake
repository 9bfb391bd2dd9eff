# Run by `cmake --install` after the other rules (ZZ_GAME_BIN and
# ZZ_GAME_DATADIR are set just before): the metainfo's screenshots, made by
# the game itself, then the list of what was installed, which `make
# uninstall` reads whatever the build folder holds.
# The list holds the paths as installed, without DESTDIR, like CMake's own.
set(data "${CMAKE_INSTALL_PREFIX}/${ZZ_GAME_DATADIR}")
message(STATUS "Screenshots: $ENV{DESTDIR}${data}/screenshots")
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screenshots.sh ${ZZ_GAME_BIN} $ENV{DESTDIR}${data}/screenshots
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the game could not make its screenshots")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${data}/screenshots/menu.png" "${data}/screenshots/play.png"
     "${data}/installed-files.txt")
string(REPLACE ";" "\n" text "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE "$ENV{DESTDIR}${data}/installed-files.txt" "${text}\n")
