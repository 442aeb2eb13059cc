# `man vesk` and the bash completion of vesk, made from the built tool's own
# --help (cmake/vesk_tool_docs.py), so they list exactly the commands and
# options the tool has. The manual's environment section is the settings
# table of docs/administration.md. Both go to the tool's package.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VESK_TOOL_DOCS_DIR ${PROJECT_BINARY_DIR}/doc)
set(VESK_MAN_PAGE ${VESK_TOOL_DOCS_DIR}/vesk.1)
set(VESK_BASH_COMPLETION ${VESK_TOOL_DOCS_DIR}/vesk)
add_custom_command(
  OUTPUT ${VESK_MAN_PAGE} ${VESK_MAN_PAGE}.gz ${VESK_BASH_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_TOOL_DOCS_DIR}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/vesk_tool_docs.py
          --tool $<TARGET_FILE:vesk> --version ${PROJECT_VERSION}
          --settings ${PROJECT_SOURCE_DIR}/docs/administration.md
          --man ${VESK_MAN_PAGE} --completion ${VESK_BASH_COMPLETION}
  # Debian installs manuals compressed, without a time stamp in the file.
  COMMAND gzip -9nkf ${VESK_MAN_PAGE}
  DEPENDS vesk ${PROJECT_SOURCE_DIR}/cmake/vesk_tool_docs.py ${PROJECT_SOURCE_DIR}/docs/administration.md
  COMMENT "Making man vesk and its bash completion from vesk --help"
  VERBATIM)
add_custom_target(vesk_tool_docs ALL DEPENDS ${VESK_MAN_PAGE}.gz ${VESK_BASH_COMPLETION})

install(FILES ${VESK_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
# Where bash-completion looks under any prefix (its completionsdir under /usr).
install(FILES ${VESK_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT tool)
