# cmake -DBUILD_DIR=... -DSTAGE=... -DBINDIR=... -DDATADIR=... -DMANDIR=... -DDOCDIR=...
#       -DMETAINFO_ID=... -DSIZES=... -DPROBE=... -P CheckInstall.cmake
# Installs the build into an empty folder and checks that the program, its desktop entry, its
# icons, its software-centre entry, manual page, user manual and licence land where the desktop and the
# distribution look for them, named as the entry names them.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CheckMime.cmake)
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(entry "${STAGE}/${DATADIR}/applications/korvane.desktop")
set(check_entry "${STAGE}/${DATADIR}/applications/korvane-check.desktop")
set(mime_xml "${STAGE}/${DATADIR}/mime/packages/korvane.xml")
set(expected "${STAGE}/${BINDIR}/korvane" "${entry}" "${check_entry}" "${mime_xml}"
  "${STAGE}/${DATADIR}/icons/hicolor/scalable/apps/korvane.svg"
  "${STAGE}/${DATADIR}/metainfo/${METAINFO_ID}.metainfo.xml"
  "${STAGE}/${MANDIR}/man1/korvane.1.gz" "${STAGE}/${DOCDIR}/copyright"
  "${STAGE}/${DOCDIR}/manual.html"
  "${STAGE}/${DATADIR}/kio/servicemenus/korvane-digest.desktop"
  "${STAGE}/${DATADIR}/kio/servicemenus/korvane-digest-folder.desktop"
  "${STAGE}/${DATADIR}/kio/servicemenus/korvane-check.desktop"
  "${STAGE}/${DATADIR}/nemo/actions/korvane-digest.nemo_action"
  "${STAGE}/${DATADIR}/nemo/actions/korvane-digest-folder.nemo_action"
  "${STAGE}/${DATADIR}/nemo/actions/korvane-check.nemo_action"
  "${STAGE}/${DATADIR}/file-manager/actions/korvane-digest.desktop"
  "${STAGE}/${DATADIR}/file-manager/actions/korvane-digest-folder.desktop"
  "${STAGE}/${DATADIR}/file-manager/actions/korvane-check.desktop"
  "${STAGE}/${DATADIR}/nautilus-python/extensions/korvane.py")
foreach(size IN LISTS SIZES)
  list(APPEND expected "${STAGE}/${DATADIR}/icons/hicolor/${size}x${size}/apps/korvane.png")
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x "${STAGE}/${BINDIR}/korvane" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the program is not executable")
endif()
validate_desktop_entry("${entry}")
require_desktop_line("${entry}" "Exec=korvane %F")
require_desktop_line("${entry}" "Icon=korvane")
# The lists' entry and type as installed.
check_list_type("${check_entry}" "${mime_xml}" "${PROBE}" "${STAGE}-mime")
