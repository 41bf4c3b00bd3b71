# The Windows program's package, made by tools/windows.sh: the program with Qt's DLLs, the
# platform plugin and the native style beside it, the MinGW runtime, and Qt's Chinese
# translations, laid out as grabwell-editor-VERSION-win64.zip and an NSIS installer (`cpack` in
# the cross-build folder). The installer adds a Start-menu entry and offers the program in
# "Open with" for .ini files (Windows associates by extension only; Grabwell.ini is an .ini),
# without taking the default from the user's text editor.
enable_language(RC)
set_target_properties(grabwell-editor PROPERTIES WIN32_EXECUTABLE ON)
# The program itself is installed by ui/ into CMAKE_INSTALL_BINDIR, which tools/windows.sh sets
# to the package's top folder, where Windows programs keep their DLLs beside them.
target_sources(grabwell-editor PRIVATE ${PROJECT_SOURCE_DIR}/desktop/grabwell-editor.rc)

find_package(Qt6 REQUIRED COMPONENTS Core)
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)
get_filename_component(qt_prefix_dir "${qt_bin_dir}" DIRECTORY)
install(FILES ${qt_bin_dir}/Qt6Core.dll ${qt_bin_dir}/Qt6Gui.dll ${qt_bin_dir}/Qt6Widgets.dll
        DESTINATION .)
install(FILES ${qt_prefix_dir}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${qt_prefix_dir}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)

# The compiler's runtime: C++ library, exception support and threads.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
    find_file(runtime_path_${runtime} ${runtime} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(runtime_path ${runtime_path_${runtime}})
  endif()
  install(FILES ${runtime_path} DESTINATION .)
endforeach()

# Where Qt finds its plugins and translations: beside the program, wherever it is installed.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/qt.conf DESTINATION .)

# Qt's own texts in Chinese, from the build host's Qt (the same version), where it has them.
foreach(translation qtbase_zh_CN.qm qt_zh_CN.qm)
  if(EXISTS /usr/share/qt6/translations/${translation})
    install(FILES /usr/share/qt6/translations/${translation} DESTINATION translations)
  endif()
endforeach()

set(CPACK_GENERATOR ZIP NSIS)
# The NSIS commands below hold backslashes and quotes that must reach the script as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME grabwell-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Grabwell editor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Grabwell.ini item-pickup configuration file")
set(CPACK_PACKAGE_FILE_NAME grabwell-editor-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Grabwell Editor")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/desktop/copyright)
# The Start-menu entry: the program under its window title.
set(CPACK_PACKAGE_EXECUTABLES "grabwell-editor;Grabwell.ini 编辑器")
set(CPACK_NSIS_PACKAGE_NAME "Grabwell.ini 编辑器")
set(CPACK_NSIS_DISPLAY_NAME "Grabwell.ini 编辑器")
set(CPACK_NSIS_INSTALLED_ICON_NAME grabwell-editor.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr SHCTX "Software\Classes\GrabwellEditor.ini" "" "Grabwell.ini"
  WriteRegStr SHCTX "Software\Classes\GrabwellEditor.ini\DefaultIcon" "" "$INSTDIR\grabwell-editor.exe,0"
  WriteRegStr SHCTX "Software\Classes\GrabwellEditor.ini\shell\open\command" "" '"$INSTDIR\grabwell-editor.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.ini\OpenWithProgids" "GrabwellEditor.ini" ""
  WriteRegStr SHCTX "Software\Classes\Applications\grabwell-editor.exe\SupportedTypes" ".ini" ""
  WriteRegStr SHCTX "Software\Classes\Applications\grabwell-editor.exe\shell\open\command" "" '"$INSTDIR\grabwell-editor.exe" "%1"'
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegKey SHCTX "Software\Classes\GrabwellEditor.ini"
  DeleteRegValue SHCTX "Software\Classes\.ini\OpenWithProgids" "GrabwellEditor.ini"
  DeleteRegKey SHCTX "Software\Classes\Applications\grabwell-editor.exe"
]=])
include(CPack)
