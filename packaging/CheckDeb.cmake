# cmake -DCONFIG=.../CPackConfig.cmake -DWORKDIR=... -P CheckDeb.cmake
# Builds the DEB as a packager would (cpack -G DEB) and fails on any error or warning lintian
# finds in it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORKDIR}")
execute_process(COMMAND cpack --config "${CONFIG}" -G DEB -B "${WORKDIR}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs "${WORKDIR}/*.deb")
list(LENGTH debs count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB did not make one package:\n${out}")
endif()

find_program(lintian lintian REQUIRED)
execute_process(COMMAND "${lintian}" --fail-on error,warning --display-info --tag-display-limit 0
    ${debs}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
message("${out}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lintian finds errors or warnings in ${debs}:\n${errors}")
endif()

# A Wayland session runs the program natively only with Qt's Wayland platform installed.
execute_process(COMMAND dpkg-deb --field ${debs} Recommends
  RESULT_VARIABLE result OUTPUT_VARIABLE recommends)
if(NOT result EQUAL 0 OR NOT recommends MATCHES "(^|, )qt6-wayland(,|\n|$)")
  message(FATAL_ERROR "the package does not recommend qt6-wayland: ${recommends}")
endif()

# Every digest but MD5 comes from OpenSSL's libcrypto at run time.
execute_process(COMMAND dpkg-deb --field ${debs} Depends
  RESULT_VARIABLE result OUTPUT_VARIABLE depends)
if(NOT result EQUAL 0 OR NOT depends MATCHES "(^|, )libssl3( |,|\n|$)")
  message(FATAL_ERROR "the package does not depend on libssl3: ${depends}")
endif()
