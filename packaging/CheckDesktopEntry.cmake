# cmake -DENTRY=... -P CheckDesktopEntry.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake)
validate_desktop_entry("${ENTRY}")
# %F: the file manager's "Open With" and drops on a launcher hand over the chosen files.
foreach(line "Type=Application" "Name=Korvane" "Exec=korvane %F" "Icon=korvane" "Terminal=false")
  require_desktop_line("${ENTRY}" "${line}")
endforeach()
require_desktop_line("${ENTRY}" "Categories=Utility;")
file(STRINGS "${ENTRY}" comment REGEX "^Comment=.")
if(NOT comment)
  message(FATAL_ERROR "${ENTRY} has no Comment")
endif()
