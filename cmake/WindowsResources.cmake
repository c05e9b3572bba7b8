# The Windows resources of a program made from resources/windows/tapestra.rc.in: the icon,
# version information and manifest. `tapestra_windows_resources(<target> <file name> <description>)`
# adds them to <target>, whose file is <file name>.exe.
enable_language(RC)
set(TAPESTRA_COMPANY "ZENTRO")  # as in the data folder's name, %APPDATA%\ZENTRO\Tapestra
function(tapestra_windows_resources target name description)
  set(TAPESTRA_ICON ${PROJECT_SOURCE_DIR}/resources/icons/tapestra.ico)
  set(TAPESTRA_MANIFEST ${PROJECT_SOURCE_DIR}/resources/windows/tapestra.manifest)
  set(TAPESTRA_DESCRIPTION "${description}")
  set(TAPESTRA_INTERNAL_NAME "${name}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/tapestra.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # The Japanese texts are UTF-8; the icon and the manifest are rebuilt into the program when
  # they change.
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${TAPESTRA_ICON};${TAPESTRA_MANIFEST}")
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:--codepage=65001>)
endfunction()
