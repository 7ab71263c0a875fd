# Run by `cmake --install`: writes the menu entry with Exec naming the program where
# this installation puts it (the prefix as given at install time, without DESTDIR).
# The path is always quoted by the desktop entry rules: inside the quotes ", `, $ and
# \ take a backslash, % is doubled, and then every backslash is doubled once more for
# the entry's string escapes.
# In: TOLLIVAR_DESKTOP_TEMPLATE, TOLLIVAR_DESKTOP_ENTRY.
set(program "${CMAKE_INSTALL_PREFIX}/bin/tollivar")
foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" program "${program}")
endforeach()
string(REPLACE "%" "%%" program "${program}")
string(REPLACE "\\" "\\\\" TOLLIVAR_EXEC "\"${program}\"")
configure_file("${TOLLIVAR_DESKTOP_TEMPLATE}" "${TOLLIVAR_DESKTOP_ENTRY}" @ONLY)
