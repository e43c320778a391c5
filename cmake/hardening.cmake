# Hardening of the shipped programs.
#
# Optimised builds (Release, RelWithDebInfo, MinSizeRel) get what Debian's
# dpkg-buildflags gives every package with hardening=+all; a Windows build
# gets the address-space protections of the PE format. The sanitizer and
# fuzzer builds are left alone: they are never shipped, and the fortified
# library calls would hide accesses from AddressSanitizer.
# -DHARDENING=OFF builds the programs with the compiler's defaults alone, as
# bench/run does to measure what hardening costs.
option(HARDENING "Harden optimised builds as Debian's packages are" ON)

if(NOT HARDENING OR SANITIZE OR BUILD_FUZZERS)
  return()
endif()

if(WIN32)
  # ASLR and a non-executable stack and heap; ASLR over the whole 64-bit
  # address space where there is one. Recent linkers set these by default;
  # naming them keeps older ones from building a weaker program.
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(LINKER:--high-entropy-va)
  endif()
  return()
endif()

set(optimised $<NOT:$<CONFIG:Debug>>)
# _FORTIFY_SOURCE needs the optimiser; a value the compiler may predefine
# is replaced rather than redefined.
add_compile_options(
  $<${optimised}:-fstack-protector-strong>
  $<${optimised}:-fstack-clash-protection>
  $<${optimised}:-U_FORTIFY_SOURCE>
  $<${optimised}:-D_FORTIFY_SOURCE=2>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options($<${optimised}:-fcf-protection>)
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_link_options($<${optimised}:LINKER:-z,relro,-z,now>)
