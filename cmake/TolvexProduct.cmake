# Places a built file into the product folder, laid out like an installed product. A
# target outside tests/ is a shipped file, installed with the product
# (cmake/TolvexInstall.cmake).
function(tolvex_to_product target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TOLVEX_PRODUCT_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${TOLVEX_PRODUCT_DIR})
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
  if(NOT in_tests EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY TOLVEX_SHIPPED_TARGETS ${target})
  endif()
endfunction()

# Gives one of Tolvex's own binaries the file version information of the project (the
# ".rsrc.version" section GetFileVersionString reads): one version for the binaries, the
# packages and the pkg-config file. The stand-in modules are the product's and carry none.
function(tolvex_version_section target description)
  set(TOLVEX_VERSION_TARGET ${target})
  set(TOLVEX_VERSION_DESCRIPTION ${description})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_section.c)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_section.c.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()

# A GoogleTest executable registered with CTest under the given labels (its area first).
# tolvex_test(NAME name LABEL label... SOURCES ... LIBS ...)
function(tolvex_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE tolvex_test_support ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TOLVEX_PRODUCT_DIR="${TOLVEX_PRODUCT_DIR}"
    TOLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Copies the product's stand-in modules (logging, qxframework) next to a test program,
# as they lie next to Tolvex in the product folder.
# tolvex_test_modules(target module...)
function(tolvex_test_modules target)
  add_dependencies(${target} ${ARGN})
  foreach(module ${ARGN})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${module}> $<TARGET_FILE_DIR:${target}>/${module}.so)
  endforeach()
endfunction()
