# Project-wide compile options. Third-party headers come in as SYSTEM includes
# so that -Wall -Wextra stays about our own code.
add_compile_options(-Wall -Wextra)
if(KELN_WERROR)
  add_compile_options(-Werror)
endif()
if(KELN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WIN32)
  # Unicode entry points everywhere; the Windows layers speak UTF-16.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 takes std::string's own inlined copies for overlapping ones in
  # optimised builds (-Wrestrict false positives, GCC bug 105329).
  add_compile_options(-Wno-restrict)
endif()
