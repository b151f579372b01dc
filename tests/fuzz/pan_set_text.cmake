# The pan set's clipboard text (src/forms/colour/uPanSets.cpp: Qt Gui and the foundation only).
add_executable(fuzz_pan_set_text "${CMAKE_CURRENT_LIST_DIR}/fuzz_pan_set_text.cpp"
                                 "${CMAKE_SOURCE_DIR}/src/forms/colour/uPanSets.cpp")
target_include_directories(fuzz_pan_set_text PRIVATE "${CMAKE_SOURCE_DIR}/src/forms/colour")
target_compile_definitions(fuzz_pan_set_text PRIVATE LW_FUZZ_MAIN)
target_compile_options(fuzz_pan_set_text PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_pan_set_text PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_pan_set_text PRIVATE lw_foundation Qt6::Gui)
