# Install-time step: writes the desktop entry with the absolute path of the installed `bin/orvanta`,
# so the launcher works from any prefix, not only from one on PATH.
# Given by the install rules: ORVANTA_DESKTOP_TEMPLATE, ORVANTA_DESKTOP_FILE, ORVANTA_WM_CLASS.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/orvanta")
if(exec MATCHES "\n")
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break: ${exec}")
endif()
# Exec quoting: a path with characters the launcher treats specially goes in double quotes, inside
# which ", `, $ and \ are escaped; then % is doubled (field codes) and \ escaped once more (the
# general rule for string values).
if(NOT exec MATCHES "^[A-Za-z0-9/._+@,=:-]+$")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" ORVANTA_DESKTOP_EXEC "${exec}")

set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${ORVANTA_DESKTOP_FILE}")
message(STATUS "Installing: ${destination}")
file(READ "${ORVANTA_DESKTOP_TEMPLATE}" template)
string(CONFIGURE "${template}" entry @ONLY)
file(WRITE "${destination}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
