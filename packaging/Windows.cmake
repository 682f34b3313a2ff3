# The zip for Windows users (cpack -G ZIP in the Windows build): one folder holding the
# programs, which need nothing beside them, the README with the manual it links to (docs/), and
# the licence. Windows users open text files with Notepad, which reads README.md as it stands.
set(windows_programs kelvane-list)
if(TARGET kelvane)
  list(APPEND windows_programs kelvane)
endif()
install(TARGETS ${windows_programs} RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${KELVANE_MANUAL_FILES} DESTINATION docs)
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

# The installer (packaging/windows/installer.nsi), built with NSIS's makensis beside the zip:
# build-windows/kelvane-VERSION-win64-setup.exe. What it installs is staged, stripped as in the
# zip, in packaging/installer/, with the helper that edits the PATH for it.
add_executable(kelvane_pathentry windows/PathEntryTool.cpp windows/PathEntry.cpp windows/PathEntry.h)
set_target_properties(kelvane_pathentry PROPERTIES OUTPUT_NAME pathentry)
target_link_options(kelvane_pathentry PRIVATE -municode)

find_program(KELVANE_MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET kelvane)
  return()
endif()
if(NOT KELVANE_MAKENSIS)
  message(WARNING "makensis (Debian's nsis) not found: no Windows installer is built")
  return()
endif()
set(stage ${CMAKE_CURRENT_BINARY_DIR}/installer)
set(KELVANE_SETUP ${PROJECT_BINARY_DIR}/kelvane-${PROJECT_VERSION}-win64-setup.exe CACHE INTERNAL "The Windows installer")
set(KELVANE_INSTALLER_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.nsi CACHE INTERNAL "The installer's NSIS script")
set(KELVANE_INSTALLER_STAGE ${stage} CACHE INTERNAL "What the installer installs")
set(icon ${PROJECT_SOURCE_DIR}/resources/icons/kelvane.ico)
# The manual's files by name, for the installer to place them and the uninstaller to take them
# away again, and nothing else of the docs folder.
set(manual_nsh "!macro InstallManual\n")
set(manual_removal "!macro RemoveManual\n")
foreach(page IN LISTS KELVANE_MANUAL_FILES)
  get_filename_component(name ${page} NAME)
  string(APPEND manual_nsh "  File \"\${STAGE}\\docs\\${name}\"\n")
  string(APPEND manual_removal "  Delete \"$INSTDIR\\docs\\${name}\"\n")
endforeach()
file(GENERATE OUTPUT ${stage}/manual.nsh CONTENT "${manual_nsh}!macroend\n${manual_removal}!macroend\n")
add_custom_command(
  OUTPUT ${KELVANE_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_STRIP} -o ${stage}/kelvane.exe $<TARGET_FILE:kelvane>
  COMMAND ${CMAKE_STRIP} -o ${stage}/kelvane-list.exe $<TARGET_FILE:kelvane-list>
  COMMAND ${CMAKE_STRIP} -o ${stage}/pathentry.exe $<TARGET_FILE:kelvane_pathentry>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage}/README.md
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/docs
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVANE_MANUAL_FILES} ${stage}/docs
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
  COMMAND ${KELVANE_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DICON=${icon}
          -DOUTFILE=${KELVANE_SETUP} ${KELVANE_INSTALLER_SCRIPT}
  DEPENDS kelvane kelvane-list kelvane_pathentry ${KELVANE_INSTALLER_SCRIPT} ${icon}
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${KELVANE_MANUAL_FILES} ${stage}/manual.nsh
  COMMENT "Building the Windows installer"
  VERBATIM)
add_custom_target(kelvane_installer ALL DEPENDS ${KELVANE_SETUP})
