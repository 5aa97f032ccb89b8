# The one version: project(VERSION) above. The title, the About box and the layouts take their
# texts from here, so a new release changes one line.
#   2.0.123 -> "V 2.0 Build 0123"
set(korvane_build ${PROJECT_VERSION_PATCH})
string(LENGTH "${korvane_build}" length)
while(length LESS 4)
  string(PREPEND korvane_build "0")
  math(EXPR length "${length} + 1")
endwhile()
set(KORVANE_VERSION_TEXT "V ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR} Build ${korvane_build}")

set(korvane_generated ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${korvane_generated}/Version.h @ONLY)
add_library(korvane_version INTERFACE)
target_include_directories(korvane_version INTERFACE ${korvane_generated})
