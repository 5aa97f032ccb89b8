# validate_desktop_entry(FILE): fails unless the distribution's desktop-file-validate accepts FILE,
# exactly as it is installed, without a word of complaint.
function(validate_desktop_entry entry)
  find_program(validator desktop-file-validate REQUIRED)
  execute_process(COMMAND "${validator}" "${entry}"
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
