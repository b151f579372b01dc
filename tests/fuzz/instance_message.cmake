# The instance socket's message parser (src/app/uInstanceMessage.cpp, Qt Core only).
add_executable(fuzz_instance_message "${CMAKE_CURRENT_LIST_DIR}/fuzz_instance_message.cpp"
                                     "${CMAKE_SOURCE_DIR}/src/app/uInstanceMessage.cpp")
target_include_directories(fuzz_instance_message PRIVATE "${CMAKE_SOURCE_DIR}/src/app")
target_compile_definitions(fuzz_instance_message PRIVATE LW_FUZZ_MAIN)
target_compile_options(fuzz_instance_message PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_instance_message PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_instance_message PRIVATE Qt6::Core)
