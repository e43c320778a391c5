# Writes a manual page as plain text with CR LF line ends, for the Windows
# archive: mandoc's ASCII rendering without the backspaces of its bold and
# underlined letters, which Notepad would show.
# Usage: cmake -DMANDOC=... -DPAGE=... -DOUTPUT=... -P manual-text.cmake
execute_process(COMMAND ${MANDOC} -T ascii ${PAGE} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
