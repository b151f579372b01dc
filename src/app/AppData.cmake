# The program folder's data beside the executable: Default/ (the shipped configuration file and our
# own generated paper data, made by tools/gen-paper-data.cpp) and Lib/ for the device libraries.
add_executable(lw_gen_paper_data "${CMAKE_SOURCE_DIR}/tools/gen-paper-data.cpp")
set(LW_DEFAULT_DIR "${CMAKE_BINARY_DIR}/bin/Default")
add_custom_command(
  OUTPUT "${LW_DEFAULT_DIR}/L.cfg" "${LW_DEFAULT_DIR}/Data/Paper/Xuan/PaperData1.qim"
  COMMAND lw_gen_paper_data "${LW_DEFAULT_DIR}"
  DEPENDS lw_gen_paper_data
  COMMENT "Generating the default paper data")
add_custom_target(lw_default_data ALL DEPENDS "${LW_DEFAULT_DIR}/L.cfg")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/bin/Lib/x64")
add_dependencies(lumiwash lw_default_data)
install(TARGETS lumiwash RUNTIME DESTINATION bin)
install(DIRECTORY "${LW_DEFAULT_DIR}" "${CMAKE_BINARY_DIR}/bin/Lib" DESTINATION bin)
# The factory preset files of the bound preset kinds, from the settings tables' defaults.
add_executable(lw_gen_presets "${CMAKE_SOURCE_DIR}/tools/gen-presets.cpp")
target_link_libraries(lw_gen_presets PRIVATE lw_settings)
add_custom_command(
  OUTPUT "${LW_DEFAULT_DIR}/Colors.cfg" "${LW_DEFAULT_DIR}/Brush.cfg" "${LW_DEFAULT_DIR}/Paper.cfg"
         "${LW_DEFAULT_DIR}/PaperUsage.cfg" "${LW_DEFAULT_DIR}/SFX.cfg"
  COMMAND lw_gen_presets "${LW_DEFAULT_DIR}"
  DEPENDS lw_gen_presets
  COMMENT "Generating the factory preset files")
add_custom_target(lw_default_presets ALL DEPENDS "${LW_DEFAULT_DIR}/Colors.cfg")
add_dependencies(lumiwash lw_default_presets)
