# The Windows installer: cmake --build <dir> --target package (CPack NSIS64).
# Beside the programs go the Qt libraries and plugins they load and the
# compiler's run-time libraries; the lists and the help go to
# share/kalverin, where the programs look beside their own folder.

install(TARGETS kalverin kalverin-cli RUNTIME DESTINATION bin COMPONENT programs)

get_target_property(_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(_qt_bin "${_qtcore_dll}" DIRECTORY)
get_filename_component(_qt_prefix "${_qt_bin}" DIRECTORY)
set(KALVERIN_QT_BIN "${_qt_bin}" CACHE INTERNAL "")
set(KALVERIN_QT_PLUGINS "${_qt_prefix}/plugins" CACHE INTERNAL "")
get_target_property(_qcp_dll QCustomPlotQt6::QCustomPlotQt6 IMPORTED_LOCATION_RELEASE)
if(NOT _qcp_dll)
    get_target_property(_qcp_dll QCustomPlotQt6::QCustomPlotQt6 IMPORTED_LOCATION)
endif()

set(KALVERIN_WIN_DLLS
    ${_qt_bin}/Qt6Core.dll ${_qt_bin}/Qt6Gui.dll ${_qt_bin}/Qt6Widgets.dll
    ${_qt_bin}/Qt6PrintSupport.dll ${_qcp_dll})
# The compiler's run-time libraries, from the cross toolchain.
foreach(_rt libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_rt}
                    OUTPUT_VARIABLE _p OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${_p}")
        file(GLOB _p /usr/lib/gcc/x86_64-w64-mingw32/*-posix/${_rt} /usr/x86_64-w64-mingw32/lib/${_rt})
        list(GET _p 0 _p)
    endif()
    list(APPEND KALVERIN_WIN_DLLS "${_p}")
endforeach()
set(KALVERIN_WIN_DLLS "${KALVERIN_WIN_DLLS}" CACHE INTERNAL "")

install(FILES ${KALVERIN_WIN_DLLS} DESTINATION bin COMPONENT programs)
install(FILES ${KALVERIN_QT_PLUGINS}/platforms/qwindows.dll DESTINATION bin/platforms COMPONENT programs)
install(FILES ${KALVERIN_QT_PLUGINS}/styles/qwindowsvistastyle.dll DESTINATION bin/styles COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/kalverin COMPONENT data)

# The build folder runs like the installed tree: the same libraries and
# plugins beside bin/kalverin.exe, so Wine runs the suites from there.
file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/styles)
foreach(_dll IN LISTS KALVERIN_WIN_DLLS)
    configure_file(${_dll} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ COPYONLY)
endforeach()
# The suites want QtTest too.
configure_file(${_qt_bin}/Qt6Test.dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ COPYONLY)
configure_file(${KALVERIN_QT_PLUGINS}/platforms/qwindows.dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms/ COPYONLY)
configure_file(${KALVERIN_QT_PLUGINS}/styles/qwindowsvistastyle.dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/styles/ COPYONLY)
if(EXISTS ${KALVERIN_QT_PLUGINS}/platforms/qoffscreen.dll)
    configure_file(${KALVERIN_QT_PLUGINS}/platforms/qoffscreen.dll ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/platforms/ COPYONLY)
endif()

set(CPACK_GENERATOR "NSIS64")
set(CPACK_PACKAGE_NAME "Kalverin")
set(CPACK_PACKAGE_VENDOR "Kalverin developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Kalverin-${PROJECT_VERSION}-win64-setup")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Diagnostic tester for Bosch Motronic ML4.1 and M1.5 engine control units")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kalverin")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Kalverin")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/packaging/LICENSE.txt")
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_DISPLAY_NAME "Kalverin ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Kalverin")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The program is 64-bit only, and so is the installer: the 32-bit stub
# needs a 32-bit layer that a Windows without it (and Wine without wine32)
# does not have.  CPack's own script with the target named at its top;
# CPack takes its script from the module path.
file(READ "${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in" _nsis)
string(REPLACE "SetCompressor @CPACK_NSIS_COMPRESSOR@"
               "Target amd64-unicode\n  SetCompressor @CPACK_NSIS_COMPRESSOR@" _nsis "${_nsis}")
file(WRITE "${CMAKE_BINARY_DIR}/nsis/NSIS.template.in" "${_nsis}")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_BINARY_DIR}/nsis")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\kalverin.exe")
# A Start-menu entry for the tester; the command-line tester is used from a
# console.  The uninstaller removes the installed files only: the user's
# settings (HKEY_CURRENT_USER\SOFTWARE\Kalverin) and kept recordings stay.
set(CPACK_PACKAGE_EXECUTABLES "kalverin" "Kalverin")
set(CPACK_NSIS_MENU_LINKS "share/doc/kalverin/README.md" "Kalverin README")
include(CPack)
