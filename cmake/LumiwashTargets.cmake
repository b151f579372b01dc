# lw_add_layer(<name> DIR <folder> [DEPS <targets>...] [QT])
# One static library per layer. Sources are the .cpp files found under DIR (recursively), so adding a
# module needs no edit here. A layer without sources yet is an interface library.
# With FLAT only DIR itself is searched; otherwise its sub-folders too, and each folder holding headers
# is on the include path, so modules include each other by file name ("uPaintSim.h").
function(lw_add_layer name)
  cmake_parse_arguments(L "FLAT" "DIR" "DEPS;EXTRA_SOURCES" ${ARGN})
  if(L_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS "${L_DIR}/*.cpp")
    set(incdirs "${L_DIR}")
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${L_DIR}/*.cpp")
    file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS "${L_DIR}/*.h")
    set(incdirs "${L_DIR}")
    foreach(h IN LISTS hdrs)
      get_filename_component(d "${h}" DIRECTORY)
      list(APPEND incdirs "${d}")
    endforeach()
    list(REMOVE_DUPLICATES incdirs)
  endif()
  list(APPEND srcs ${L_EXTRA_SOURCES})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${incdirs})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${incdirs})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# lw_add_tests(DIR <folder> LIBS <targets>... [PREFIX <name>] [PCH <target>])
# Every *_test.cpp under DIR becomes one test program and one CTest entry. The label comes from the
# file name: *_gpu_test.cpp -> gpu, *_gui_test.cpp -> gui, anything else -> unit. A test is named
# after its folder (engine/sim/x_test.cpp: engine_sim/x_test); with PREFIX every test under DIR is
# named <name>/x_test whatever sub-folder it lies in (the sub-folders of one library's tests), and
# the shared fixtures in DIR itself are found by file name. With PCH every test reuses the precompiled
# header of that target (made by lw_gui_test_pch), whose flags it shares.
# Each test program runs on an X server of its own (tools/with-xserver.sh): a window of a test
# running beside it never covers its screen or takes its keyboard focus.
set(LW_TEST_LAUNCHER "${CMAKE_SOURCE_DIR}/tools/with-xserver.sh")
# The tests' own code (fixtures, checks, the reference computations) is compiled with -O1 in the
# optimised builds: a third less compile time than -O2 over some 300 test programs, while the code
# under test, in the layers' libraries, keeps the build's own optimisation.
function(lw_test_code_optimisation target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()
function(lw_add_tests)
  cmake_parse_arguments(T "" "DIR;PREFIX;PCH" "LIBS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${T_DIR}/*_test.cpp")
  foreach(src IN LISTS tests)
    get_filename_component(stem "${src}" NAME_WE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${src}")
    get_filename_component(reldir "${rel}" DIRECTORY)
    string(REPLACE "/" "_" prefix "${reldir}")
    if(T_PREFIX)
      set(prefix "${T_PREFIX}")
    endif()
    set(exe "t_${prefix}_${stem}")
    add_executable(${exe} "${src}")
    target_link_libraries(${exe} PRIVATE lw_testsupport ${T_LIBS})
    lw_test_code_optimisation(${exe})
    if(T_PCH)
      target_link_libraries(${exe} PRIVATE ${T_PCH}_flags)
      target_precompile_headers(${exe} REUSE_FROM ${T_PCH})
    endif()
    if(T_PREFIX)
      target_include_directories(${exe} PRIVATE "${T_DIR}")
    endif()
    set(label unit)
    if(stem MATCHES "_gpu_test$")
      set(label gpu)
    elseif(stem MATCHES "_gui_test$")
      set(label gui)
    endif()
    add_test(NAME ${prefix}/${stem} COMMAND ${LW_TEST_LAUNCHER} $<TARGET_FILE:${exe}>)
    set_tests_properties(${prefix}/${stem} PROPERTIES LABELS ${label} TIMEOUT 600)
  endforeach()
endfunction()

# lw_gui_test_pch(<name> HEADER <file> LIBS <targets>...)
# A precompiled header for a family of tests, made once: <name> owns it, and the tests that pass
# PCH <name> to lw_add_tests reuse it. A precompiled header only serves a compile with the same macros
# and options, so the tests link <name>_flags, which carries the family's libraries (their include
# folders and macros) to the owner and to each test alike.
function(lw_gui_test_pch name)
  cmake_parse_arguments(P "" "HEADER" "LIBS" ${ARGN})
  add_library(${name}_flags INTERFACE)
  target_link_libraries(${name}_flags INTERFACE ${P_LIBS})
  # GCC 12 warns about bounds inside libstdc++'s std::string once a precompiled header holds it
  # (string concatenations in the tests, known false positives of that compiler's inliner).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name}_flags INTERFACE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp" CONTENT "// owns the precompiled header\n")
  add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  target_link_libraries(${name} PRIVATE ${name}_flags lw_testsupport)
  lw_test_code_optimisation(${name})
  target_precompile_headers(${name} PRIVATE "${P_HEADER}")
endfunction()

# lw_shard_test(<test> <count> COMMAND <command>...)
# A long test's cases split over <count> CTest entries with GoogleTest's sharding: <test> runs the
# first share and <test>_shard<i> the others, each a process of its own with the test's command,
# labels, time-out, environment and a share of its cost. No entry then holds a core for minutes while
# the rest of a run on a small machine waits for it.
function(lw_shard_test name count)
  cmake_parse_arguments(S "" "" "COMMAND" ${ARGN})
  if(NOT TEST ${name})
    return()
  endif()
  foreach(p LABELS TIMEOUT ENVIRONMENT COST)
    get_test_property(${name} ${p} ${p})
  endforeach()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=0")
  if(COST)
    math(EXPR COST "${COST} / ${count}")
    set_tests_properties(${name} PROPERTIES COST ${COST})
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE 1 ${last})
    add_test(NAME ${name}_shard${i} COMMAND ${S_COMMAND})
    set_tests_properties(${name}_shard${i} PROPERTIES LABELS "${LABELS}" TIMEOUT ${TIMEOUT})
    if(ENVIRONMENT)
      set_tests_properties(${name}_shard${i} PROPERTIES ENVIRONMENT "${ENVIRONMENT}")
    endif()
    set_property(TEST ${name}_shard${i} APPEND PROPERTY ENVIRONMENT "GTEST_TOTAL_SHARDS=${count}"
                 "GTEST_SHARD_INDEX=${i}")
    if(COST)
      set_tests_properties(${name}_shard${i} PROPERTIES COST ${COST})
    endif()
  endforeach()
endfunction()

# lw_fast_linker()
# The test and benchmark programs (some 330, each linking the big static layers) are linked with
# gold when the compiler can use it: a third of ld.bfd's time, with the same archive semantics. The
# program itself keeps the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" LW_HAVE_GOLD)
macro(lw_fast_linker)
  if(LW_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endmacro()
