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

# Windows executables link their runtime statically so they run under Wine
# and on a user's machine without extra DLLs.
if(CMAKE_CROSSCOMPILING AND WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
