# validate_desktop_entry(FILE WORKDIR): fails unless desktop-file-validate accepts FILE without a
# word of complaint. SingleMainWindow came with version 1.5 of the desktop entry format; a
# validator that knows only 1.4 (Debian 12's) is shown the entry without that one key.
function(validate_desktop_entry entry workdir)
  find_program(validator desktop-file-validate REQUIRED)
  file(READ "${entry}" text)
  execute_process(COMMAND "${validator}" --help OUTPUT_VARIABLE help ERROR_QUIET)
  if(help MATCHES "[Ss]pec[a-z]* 1\\.[0-4]")
    string(REGEX REPLACE "\nSingleMainWindow=[^\n]*" "" text "${text}")
  endif()
  get_filename_component(name "${entry}" NAME)
  file(MAKE_DIRECTORY "${workdir}")
  file(WRITE "${workdir}/${name}" "${text}")
  execute_process(COMMAND "${validator}" "${workdir}/${name}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate rejects ${entry}:\n${out}")
  endif()
endfunction()

# require_desktop_line(FILE LINE): LINE must be a line of the entry as given.
function(require_desktop_line entry line)
  file(READ "${entry}" text)
  string(FIND "\n${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line ${line}")
  endif()
endfunction()
