# Shared build rules: one library target per source folder, sources found by glob so that
# adding a class never needs a CMake edit.

set(TOLVANE_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# tolvane_library(<target> [DEPS <targets or libraries>...])
# Builds every .cpp/.h of the calling folder into <target>. A folder without sources yet
# becomes an interface target so that dependants link already.
function(tolvane_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE ${TOLVANE_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TOLVANE_LIBRARIES ${target})
endfunction()
