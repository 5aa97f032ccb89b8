# The single-instance lock behind CreateMutexA/GetLastError/ReleaseMutex. POSIX only, no Qt,
# so its tests run without a display. Written with CMAKE_CURRENT_LIST_DIR so it can be
# included from any folder.
add_library(korvane_mutex STATIC ${CMAKE_CURRENT_LIST_DIR}/Mutex.cpp)
target_include_directories(korvane_mutex PUBLIC ${CMAKE_CURRENT_LIST_DIR})
