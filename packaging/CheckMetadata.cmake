# cmake -DVERSION=... -DMETAINFO=... -DCHANGELOG=... -P CheckMetadata.cmake
# The software centre's entry must pass appstreamcli, and its newest release, like the
# changelog's newest entry, must be the version being built: a new project(VERSION) without a
# new entry in both fails here.
cmake_minimum_required(VERSION 3.25)
find_program(appstreamcli appstreamcli REQUIRED)
# --no-net: the screenshot's address is checked for its form only; CI has no network.
execute_process(COMMAND "${appstreamcli}" validate --no-net --explain "${METAINFO}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT result EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "appstreamcli rejects ${METAINFO}")
endif()

file(READ "${METAINFO}" text)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${text}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the newest release in ${METAINFO} is '${CMAKE_MATCH_1}', not ${VERSION}")
endif()

find_program(parse dpkg-parsechangelog REQUIRED)
execute_process(COMMAND "${parse}" -l "${CHANGELOG}" -S Version
  RESULT_VARIABLE result OUTPUT_VARIABLE logged ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "dpkg-parsechangelog cannot read ${CHANGELOG}:\n${errors}")
endif()
if(NOT logged STREQUAL VERSION)
  message(FATAL_ERROR "the newest entry in ${CHANGELOG} is '${logged}', not ${VERSION}")
endif()
