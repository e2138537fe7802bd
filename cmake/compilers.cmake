# The oldest compilers that build Gravenhold: C++20 with std::source_location, which GCC has
# from 12 and clang from 15 (clang 14 lacks the builtin libstdc++'s <source_location> needs).
# Emscripten's own clang is checked by the web build's settings, not here.
set(GH_MIN_GCC 12)
set(GH_MIN_CLANG 15)
if(NOT EMSCRIPTEN)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS GH_MIN_GCC)
    message(FATAL_ERROR "Gravenhold needs GCC ${GH_MIN_GCC} or later (or clang ${GH_MIN_CLANG} "
      "or later); this is GCC ${CMAKE_CXX_COMPILER_VERSION}.")
  endif()
  # The libFuzzer targets build only the string, screen and input libraries, which clang 14
  # compiles; the fuzz preset is therefore let through.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS GH_MIN_CLANG
     AND NOT GH_BUILD_FUZZ)
    message(FATAL_ERROR "Gravenhold needs clang ${GH_MIN_CLANG} or later (or GCC ${GH_MIN_GCC} "
      "or later); this is clang ${CMAKE_CXX_COMPILER_VERSION}. Choose another compiler with "
      "-DCMAKE_CXX_COMPILER=g++.")
  endif()
endif()
