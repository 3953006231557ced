# The viewer's files, built into varno: the page, its style and script from
# this folder, and dygraphs from Debian's libjs-dygraphs (MIT), so that the
# page needs nothing from outside. Sets VARNO_WEB_SOURCES.
find_file(DYGRAPHS_JS dygraph.min.js PATHS /usr/share/javascript/dygraphs NO_DEFAULT_PATH)
find_file(DYGRAPHS_CSS dygraph.min.css PATHS /usr/share/javascript/dygraphs NO_DEFAULT_PATH)
if(NOT DYGRAPHS_JS OR NOT DYGRAPHS_CSS)
  message(FATAL_ERROR "dygraphs is missing (the viewer of varno serve): apt-get install libjs-dygraphs")
endif()
set(VARNO_WEB_SOURCES)
foreach(entry
    "${CMAKE_CURRENT_LIST_DIR}/index.html|kWebIndexHtml"
    "${CMAKE_CURRENT_LIST_DIR}/viewer.js|kWebViewerJs"
    "${CMAKE_CURRENT_LIST_DIR}/viewer.css|kWebViewerCss"
    "${DYGRAPHS_JS}|kWebDygraphJs"
    "${DYGRAPHS_CSS}|kWebDygraphCss")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 input)
  list(GET parts 1 name)
  set(embedded ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  add_custom_command(OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${embedded} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/plots/pictures/embed.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/plots/pictures/embed.cmake)
  list(APPEND VARNO_WEB_SOURCES ${embedded})
endforeach()
