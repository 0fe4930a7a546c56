# Builds the fuzz targets with clang beside the main build and runs each one
# briefly as a test. Off when no clang++ is found (the fuzz runtime ships with it).
find_program(HAULVANE_CLANGXX NAMES clang++-14 clang++)
option(HAULVANE_FUZZ "Build and run the fuzz targets" ON)
if(HAULVANE_FUZZ AND HAULVANE_CLANGXX)
  include(ExternalProject)
  set(HAULVANE_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
  ExternalProject_Add(fuzz_targets
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
    BINARY_DIR ${HAULVANE_FUZZ_DIR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${HAULVANE_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    CMAKE_GENERATOR Ninja
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  if(HAULVANE_TESTS)
    file(GLOB HAULVANE_FUZZ_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(fuzz_file ${HAULVANE_FUZZ_FILES})
      get_filename_component(fuzz_name ${fuzz_file} NAME_WE)
      add_test(NAME ${fuzz_name}
               COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${HAULVANE_FUZZ_DIR}/${fuzz_name})
      set_tests_properties(${fuzz_name} PROPERTIES TIMEOUT 120 LABELS fuzz)
    endforeach()
  endif()
else()
  message(STATUS "Fuzz targets: off (no clang++ or HAULVANE_FUZZ=OFF)")
endif()
