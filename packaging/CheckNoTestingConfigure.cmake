# cmake -DSOURCE_DIR=... -DWORKDIR=... -P CheckNoTestingConfigure.cmake
# Configures the project with BUILD_TESTING=OFF while GoogleTest and Google Benchmark cannot be
# found (asking for a disabled package that is REQUIRED is an error), then checks that Qt Test
# was not looked for either. OpenSSL's libcrypto is the program's own need now (the digests
# beyond MD5), so it stays findable. The real build of such a tree is scripts/test.sh's
# Clang build.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORKDIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORKDIR}" -G Ninja
    -DBUILD_TESTING=OFF -DKORVANE_BENCH=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring without tests failed:\n${out}")
endif()
file(STRINGS "${WORKDIR}/CMakeCache.txt" looked_for REGEX "^(Qt6Test|GTest|benchmark)[A-Za-z_]*DIR:")
if(looked_for)
  message(FATAL_ERROR "configuring without tests still looked for: ${looked_for}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")
