# The flags Debian's dpkg-buildflags gives packages (the "hardening=+all" set less PIE, which
# Debian's compilers already default to): fortified string and memory calls, stack protection,
# a read-only GOT resolved at start.
if(NOT KORVANE_HARDEN)
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
# Fortify needs the optimiser, and the sanitizers do the same checks better.
if(NOT KORVANE_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|amd64|AMD64")
  add_compile_options(-fcf-protection)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
