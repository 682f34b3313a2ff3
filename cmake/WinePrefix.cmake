# The Wine prefix that the Windows build's programs run in, made once per build tree. Making it
# takes a while and must not happen in several processes at once, so configuring does it before
# any build step or test runs a program. Mono and Gecko are not wanted: nothing here needs them.
if(NOT KELVANE_WINE OR EXISTS ${KELVANE_WINE_PREFIX}/system.reg)
  return()
endif()
message(STATUS "Making the Wine prefix ${KELVANE_WINE_PREFIX}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KELVANE_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
          ${KELVANE_WINE} wineboot --init
  RESULT_VARIABLE wineboot_result
  OUTPUT_QUIET ERROR_QUIET)
# wineboot returns before the server has written the registry out.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KELVANE_WINE_PREFIX} wineserver -w)
if(NOT EXISTS ${KELVANE_WINE_PREFIX}/system.reg)
  message(WARNING "Could not make the Wine prefix (wineboot: ${wineboot_result}); programs of this build will not run here")
endif()
