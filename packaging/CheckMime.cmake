# check_list_type(ENTRY MIME_XML PROBE WORKDIR): the check entry is valid, stays out of menus and
# claims the list type with --check; the MIME package, built by update-mime-database into
# WORKDIR beside the system's types, makes a .md5 name that type and the common names of the
# other digest lists the second type (PROBE asks Qt's database, as a file manager asks its
# own), and not every name.
function(check_list_type entry mime_xml probe workdir)
  set(type text/x-md5sum)
  set(other text/x-digest-list)
  validate_desktop_entry("${entry}")
  foreach(line "Exec=korvane --check %F" "NoDisplay=true" "MimeType=${type};${other};"
               "Type=Application")
    require_desktop_line("${entry}" "${line}")
  endforeach()

  file(REMOVE_RECURSE "${workdir}")
  file(MAKE_DIRECTORY "${workdir}/mime/packages")
  file(COPY "${mime_xml}" DESTINATION "${workdir}/mime/packages")
  find_program(update update-mime-database REQUIRED)
  # Run as the lookups below run, with the folder on the data path, so it has nothing to warn of.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_HOME=${workdir}" "${update}"
                          "${workdir}/mime"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "update-mime-database rejects ${mime_xml}:\n${out}")
  endif()
  foreach(name "sums.md5" "Backup 2026.MD5" "a.b.md5" "SHA256SUMS" "SHA512SUMS" "b2sums.txt"
               "sha256sum.txt" "go1.23.4.linux-amd64.tar.gz.sha256" "x.zip.sha512" "SHASUMS256.txt"
               "sha256sums.asc" "Fedora-Workstation-41-1.4-x86_64-CHECKSUM" "notes.txt")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_HOME=${workdir}"
                            "XDG_DATA_DIRS=/usr/local/share:/usr/share" "${probe}" "${name}"
      RESULT_VARIABLE result OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(expected ${other})
    if(name MATCHES "\\.(md5|MD5)$")
      set(expected ${type})
    endif()
    if(name STREQUAL "notes.txt")
      if(found STREQUAL type OR found STREQUAL other)
        message(FATAL_ERROR "every name resolves to ${found}")
      endif()
    elseif(NOT result EQUAL 0 OR NOT found STREQUAL expected)
      message(FATAL_ERROR "'${name}' resolves to '${found}', not ${expected}")
    endif()
  endforeach()
endfunction()
