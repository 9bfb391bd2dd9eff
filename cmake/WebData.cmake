# cmake -DNATIVE=<native build> -DSOURCE=<source tree> -DOUT=<web build> -P WebData.cmake
# OUT/assets, OUT/music: the native build's own (Node reads them in place);
# OUT/page: what the page downloads: the plain pictures (sheets and pictures
# at their natural size are measured and drawn in plain pixels) and the "@2x"
# ones, which the page's device draws; without the other variants the game
# takes the nearest of those. The movie stays out (the page has no movie player).
foreach(dir assets music)
  if(NOT EXISTS ${OUT}/${dir})
    file(CREATE_LINK ${NATIVE}/${dir} ${OUT}/${dir} SYMBOLIC)
  endif()
endforeach()
file(COPY ${NATIVE}/Info.plist DESTINATION ${OUT})
file(COPY ${SOURCE}/config/settings.json DESTINATION ${OUT}/config)

set(page ${OUT}/page)
file(REMOVE_RECURSE ${page})
file(MAKE_DIRECTORY ${page}/assets ${page}/music ${page}/config)
file(GLOB pictures RELATIVE ${NATIVE}/assets ${NATIVE}/assets/*)
list(FILTER pictures EXCLUDE REGEX "@[0-9.]+x\\.")
file(GLOB doubled RELATIVE ${NATIVE}/assets ${NATIVE}/assets/*@2x.*)
list(APPEND pictures ${doubled})
foreach(f ${pictures})
  file(COPY ${NATIVE}/assets/${f} DESTINATION ${page}/assets)
endforeach()
file(GLOB sounds ${NATIVE}/music/*)
list(FILTER sounds EXCLUDE REGEX "\\.(mov|mp4|m4v)$")
file(COPY ${sounds} DESTINATION ${page}/music)
file(COPY ${NATIVE}/Info.plist DESTINATION ${page})
file(COPY ${SOURCE}/config/settings.json DESTINATION ${page}/config)
# The system font, where the SDL backend looks for it.
file(COPY /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  DESTINATION ${page}/usr/share/fonts/truetype/dejavu)
