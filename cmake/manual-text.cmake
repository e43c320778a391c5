# Writes a manual page as plain text with CR LF line ends, for the Windows
# archive: mandoc's ASCII rendering without the backspaces of its bold and
# underlined letters, which Notepad would show. The page is rendered with
# the number register "windows" set to 1, so that a page tells its Windows
# text from its Linux text in the one source (".ie \n[windows]"); a page
# that uses the register sets it to 0 unless it is set
# (".if !r windows .nr windows 0").
# Usage: cmake -DMANDOC=... -DPAGE=... -DOUTPUT=... -P manual-text.cmake
file(READ ${PAGE} page)
set(windows_page ${OUTPUT}.man)
file(WRITE ${windows_page} ".nr windows 1\n${page}")
execute_process(COMMAND ${MANDOC} -T ascii ${windows_page} OUTPUT_VARIABLE text
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${windows_page})
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
