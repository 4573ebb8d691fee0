# nlohmann::json and Boost are header-only. In the MinGW cross build the host's
# whole include folder must never be on the path, so a folder of links to just
# those two libraries stands in for it.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(_keln_hdr "${CMAKE_BINARY_DIR}/host-headers")
  file(MAKE_DIRECTORY "${_keln_hdr}")
  foreach(_d nlohmann boost)
    if(NOT EXISTS "${_keln_hdr}/${_d}")
      file(CREATE_LINK "/usr/include/${_d}" "${_keln_hdr}/${_d}" SYMBOLIC)
    endif()
  endforeach()
  add_library(keln_json INTERFACE)
  target_include_directories(keln_json SYSTEM INTERFACE "${_keln_hdr}")
  add_library(keln_boost INTERFACE)
  target_include_directories(keln_boost SYSTEM INTERFACE "${_keln_hdr}")
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  find_package(Boost 1.74 REQUIRED)
  add_library(keln_json INTERFACE)
  target_link_libraries(keln_json INTERFACE nlohmann_json::nlohmann_json)
  add_library(keln_boost INTERFACE)
  target_link_libraries(keln_boost INTERFACE Boost::headers)
endif()

# GoogleTest: Debian's packaged build natively; built from Debian's sources in
# the cross build.
if(KELN_BUILD_TESTS AND NOT KELN_FUZZ)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    foreach(_t gtest gtest_main gmock)
      if(NOT TARGET GTest::${_t})
        add_library(GTest::${_t} ALIAS ${_t})
      endif()
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

# Without Qt, Windows executables link the MinGW runtime statically and need
# no DLLs. Qt's DLLs bring the shared runtime, and a process must hold only one
# C++ runtime (exceptions and allocations cross the DLL boundary), so with Qt
# every program uses the runtime DLLs that are shipped beside it.
if(CMAKE_CROSSCOMPILING AND WIN32 AND NOT KELN_BUILD_APP)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# The Windows programs with Qt run with the SDK's DLLs and plugins and the
# MinGW runtime DLLs; the tests find them through WINEPATH, the program
# folder holds copies (scripts/deploy-windows.sh).
if(CMAKE_CROSSCOMPILING AND WIN32 AND KELN_BUILD_APP AND NOT KELN_FUZZ)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
  set(KELN_QT_PREFIX "${QT6_INSTALL_PREFIX}")
  set(KELN_MINGW_RUNTIME_DLLS "")
  foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_path "${_path}" REALPATH)
    if(NOT EXISTS "${_path}")
      message(FATAL_ERROR "MinGW runtime ${_dll} not found")
    endif()
    list(APPEND KELN_MINGW_RUNTIME_DLLS "${_path}")
  endforeach()
  set(_keln_dll_dirs "${KELN_QT_PREFIX}/bin")
  foreach(_dll IN LISTS KELN_MINGW_RUNTIME_DLLS)
    get_filename_component(_dir "${_dll}" DIRECTORY)
    list(APPEND _keln_dll_dirs "${_dir}")
  endforeach()
  list(REMOVE_DUPLICATES _keln_dll_dirs)
  # Wine reads WINEPATH as Windows paths separated by semicolons; the Unix
  # file system is drive Z:. Wine passes no QT_* variable to a program, so
  # Qt's settings for tests carry a WINE prefix.
  list(TRANSFORM _keln_dll_dirs PREPEND "Z:")
  string(REPLACE ";" "\\;" _keln_winepath "${_keln_dll_dirs}")
  set(KELN_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(KELN_WINE_TEST_ENVIRONMENT
      "WINEPREFIX=${KELN_WINE_PREFIX}"
      "WINEDEBUG=-all"
      "WINEPATH=${_keln_winepath}"
      "WINEQT_FORCE_STDERR_LOGGING=1"
      "WINEQT_QPA_PLATFORM=offscreen"
      "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu")
endif()
