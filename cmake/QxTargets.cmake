# Helpers that keep every folder's CMakeLists.txt to a few lines.

# qx_folder_target(<out-var>): target name for the current source folder,
# e.g. library/core -> library_core, tests/cards/model -> tests_cards_model.
function(qx_folder_target out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# qx_library(DEPS <targets...>): one static library of the folder's sources.
function(qx_library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qx_folder_target(target)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# qx_whole_test(<target> <test properties...>): the test program <target> run
# whole, as one process with its tests in a random order (<target>.whole, label
# "whole"), beside the run of each test in a process of its own. Disabled
# tests stay out (child-process tests start them by name); death tests fork
# as ever. A failure names the seed: rerun it with --gtest_shuffle
# --gtest_random_seed=<seed>.
function(qx_whole_test target)
  add_test(NAME ${target}.whole COMMAND ${target} --gtest_shuffle)
  set_tests_properties(${target}.whole PROPERTIES ${ARGN} LABELS whole TIMEOUT 1800)
endfunction()

# qx_test(DEPS <targets...> [GUI] [RESOURCE_LOCK <name>] [TIME_ZONE <zone>]): one
# GoogleTest program of the folder's tests. Every test runs in its own process with
# private temporary folders (tests/support), and the program runs once whole
# (qx_whole_test); tests of programs sharing a RESOURCE_LOCK (such as the
# virtual PC/SC reader "vpcd") never run at the same time; TIME_ZONE runs every
# test in that time zone (TZ).
function(qx_test)
  cmake_parse_arguments(ARG "GUI" "RESOURCE_LOCK;TIME_ZONE" "DEPS" ${ARGN})
  qx_folder_target(target)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${sources})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE tests_support_gui)
  else()
    target_link_libraries(${target} PRIVATE tests_support)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock)
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_TIME_ZONE)
    list(APPEND properties ENVIRONMENT_MODIFICATION "TZ=set:${ARG_TIME_ZONE}")
  endif()
  # A value-parameterised test is named by its case's name or number, not by
  # GoogleTest's print of the value (hundreds of characters, addresses in it).
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
  qx_whole_test(${target} ${properties})
endfunction()
