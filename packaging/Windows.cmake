# The zip for Windows users (cpack -G ZIP in the Windows build): one folder holding the
# programs, which need nothing beside them, the README and the licence. Windows users open text
# files with Notepad, which reads README.md as it stands.
set(windows_programs kelvane-list)
if(TARGET kelvane)
  list(APPEND windows_programs kelvane)
endif()
install(TARGETS ${windows_programs} RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "Kelvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive 6502 disassembler")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME kelvane-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
