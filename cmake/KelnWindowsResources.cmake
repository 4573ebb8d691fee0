# Version resources of the Windows programs; the desktop program also gets
# its icon (resource 101) and its manifest (no elevation, per-monitor DPI v2,
# Windows 10 compatibility). The sources are in host/win32/.
#
#   keln_windows_resources(TARGET DESCRIPTION "text" [DESKTOP])
# A second call for the same program changes nothing.
set(KELN_VERSION_TEXT "3.1.4-soft.11")
set(KELN_VERSION_FULL "${KELN_VERSION_TEXT}+${PROJECT_VERSION_TWEAK}")

if(WIN32)
  enable_language(RC)
endif()

function(keln_windows_resources target)
  get_target_property(done ${target} KELN_WINDOWS_RESOURCES)
  if(NOT WIN32 OR done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES KELN_WINDOWS_RESOURCES ON)
  cmake_parse_arguments(ARG "DESKTOP" "DESCRIPTION" "" ${ARGN})
  set(sources "${PROJECT_SOURCE_DIR}/host/win32")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set(KELN_RC_NAME "${target}")
  set(KELN_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  string(REPLACE "." "," KELN_RC_VERSION_NUMBERS "${PROJECT_VERSION}")
  set(KELN_RC_EXTRA "")
  if(ARG_DESKTOP)
    configure_file("${sources}/kelnvpn.manifest" "${out}/${target}.manifest" @ONLY)
    # 24 is RT_MANIFEST, 1 the manifest a process is started with.
    string(CONCAT KELN_RC_EXTRA
      "101 ICON \"${sources}/kelnvpn.ico\"\n"
      "1 24 \"${out}/${target}.manifest\"\n")
  endif()
  configure_file("${sources}/program.rc.in" "${out}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${out}/${target}.rc")
  if(ARG_DESKTOP)
    # windres does not see files an .rc names; rebuild when they change.
    set_source_files_properties("${out}/${target}.rc" TARGET_DIRECTORY ${target} PROPERTIES
      OBJECT_DEPENDS "${sources}/kelnvpn.ico;${out}/${target}.manifest")
  endif()
endfunction()
