# The program folder's data beside the executable: Default/ (the shipped configuration file and our
# own generated paper data, made by tools/gen-paper-data.cpp) and Lib/ for the device libraries.
add_executable(lw_gen_paper_data "${CMAKE_SOURCE_DIR}/tools/gen-paper-data.cpp")
target_link_libraries(lw_gen_paper_data PRIVATE lw_imageio)
set(LW_DEFAULT_DIR "${CMAKE_BINARY_DIR}/bin/Default")
add_custom_command(
  OUTPUT "${LW_DEFAULT_DIR}/L.cfg" "${LW_DEFAULT_DIR}/Data/Paper/Xuan/PaperData1.qim"
  COMMAND lw_gen_paper_data "${LW_DEFAULT_DIR}"
  DEPENDS lw_gen_paper_data
  COMMENT "Generating the default paper data")
# The online addresses, shipped empty (the user's copy in the configuration folder overrides them).
add_custom_command(
  OUTPUT "${LW_DEFAULT_DIR}/Online.ini"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/resources/Default/Online.ini"
          "${LW_DEFAULT_DIR}/Online.ini"
  DEPENDS "${CMAKE_SOURCE_DIR}/resources/Default/Online.ini"
  COMMENT "Copying the online settings")
add_custom_target(lw_default_data ALL DEPENDS "${LW_DEFAULT_DIR}/L.cfg" "${LW_DEFAULT_DIR}/Online.ini")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/bin/Lib/x64")
# Doc/: pages the program opens (the stroke recorder's description of the stroke-file commands, the
# help window's keyboard shortcuts).
set(LW_DOC_DIR "${CMAKE_BINARY_DIR}/bin/Doc")
set(lw_doc_outputs)
foreach(page "QST commands.htm" "Hotkeys English.htm")
  add_custom_command(
    OUTPUT "${LW_DOC_DIR}/${page}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/resources/doc/${page}" "${LW_DOC_DIR}/${page}"
    DEPENDS "${CMAKE_SOURCE_DIR}/resources/doc/${page}"
    COMMENT "Copying the program's page ${page}")
  list(APPEND lw_doc_outputs "${LW_DOC_DIR}/${page}")
endforeach()
# The set-up page of the tilt sources without a tilt pen (the phone tilt dialog's link).
add_custom_command(
  OUTPUT "${LW_DOC_DIR}/devices.md"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/docs/devices.md" "${LW_DOC_DIR}/devices.md"
  DEPENDS "${CMAKE_SOURCE_DIR}/docs/devices.md"
  COMMENT "Copying the devices page")
list(APPEND lw_doc_outputs "${LW_DOC_DIR}/devices.md")
add_custom_target(lw_doc_pages ALL DEPENDS ${lw_doc_outputs})
add_dependencies(lumiwash lw_doc_pages)
add_dependencies(lumiwash lw_default_data)
# Installed, the program folder is <prefix>/lib/lumiwash (the executable with Default/, Lib/ and
# locale/ beside it, as in the build) and <prefix>/bin/lumiwash links to it.
install(TARGETS lumiwash RUNTIME DESTINATION "${LW_INSTALL_PROGRAM_DIR}")
install(DIRECTORY "${LW_DEFAULT_DIR}" "${CMAKE_BINARY_DIR}/bin/Lib" "${LW_DOC_DIR}" DESTINATION "${LW_INSTALL_PROGRAM_DIR}")
install(CODE "
  set(lw_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${lw_bin}\")
  file(REMOVE \"\${lw_bin}/lumiwash\")
  file(CREATE_LINK \"../${LW_INSTALL_PROGRAM_DIR}/lumiwash\" \"\${lw_bin}/lumiwash\" SYMBOLIC)
  message(STATUS \"Installing: \${lw_bin}/lumiwash -> ../${LW_INSTALL_PROGRAM_DIR}/lumiwash\")")

# Desktop integration: the menu entry and the artwork type (written from the definition the
# per-user registration uses), the AppStream metainfo, and the icons in the hicolor theme.
add_executable(lw_gen_desktop_files "${CMAKE_SOURCE_DIR}/tools/gen-desktop-files.cpp")
target_link_libraries(lw_gen_desktop_files PRIVATE lw_foundation)
set(LW_DESKTOP_DIR "${CMAKE_BINARY_DIR}/share")
add_custom_command(
  OUTPUT "${LW_DESKTOP_DIR}/applications/org.lumiwash.Lumiwash.desktop"
         "${LW_DESKTOP_DIR}/mime/packages/Lumiwash.ArtworkFile.xml"
  COMMAND lw_gen_desktop_files "${LW_DESKTOP_DIR}"
  DEPENDS lw_gen_desktop_files
  COMMENT "Generating the desktop entry and the artwork type")
add_custom_target(lw_desktop_files ALL
  DEPENDS "${LW_DESKTOP_DIR}/applications/org.lumiwash.Lumiwash.desktop")
add_dependencies(lumiwash lw_desktop_files) # building the program makes everything it installs
install(FILES "${LW_DESKTOP_DIR}/applications/org.lumiwash.Lumiwash.desktop" DESTINATION share/applications)
install(FILES "${LW_DESKTOP_DIR}/mime/packages/Lumiwash.ArtworkFile.xml" DESTINATION share/mime/packages)
install(FILES "${CMAKE_SOURCE_DIR}/resources/desktop/org.lumiwash.Lumiwash.metainfo.xml"
  DESTINATION share/metainfo)
# The manual page of the command line (what --help prints, at more length).
install(FILES "${CMAKE_SOURCE_DIR}/docs/lumiwash.1" DESTINATION share/man/man1)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/icons/hicolor" DESTINATION share/icons)
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/lumiwash.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/lumiwash-artwork.svg"
  DESTINATION share/icons/hicolor/scalable/mimetypes)
# Installed straight into a prefix (no DESTDIR, as a package's scripts would do it): the desktop's
# caches learn the new type, entry and icons when their tools are there.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(lw_share \"\${CMAKE_INSTALL_PREFIX}/share\")
    foreach(lw_cmd \"update-mime-database;\${lw_share}/mime\"
                   \"update-desktop-database;-q;\${lw_share}/applications\"
                   \"gtk-update-icon-cache;-q;-t;-f;\${lw_share}/icons/hicolor\")
      list(GET lw_cmd 0 lw_tool)
      find_program(lw_tool_path \"\${lw_tool}\" NO_CACHE)
      if(lw_tool_path)
        execute_process(COMMAND \${lw_cmd})
      endif()
    endforeach()
  endif()")
# The factory preset files of the bound preset kinds, from the settings tables' defaults.
add_executable(lw_gen_presets "${CMAKE_SOURCE_DIR}/tools/gen-presets.cpp")
target_link_libraries(lw_gen_presets PRIVATE lw_settings lw_engine_brush)
add_custom_command(
  OUTPUT "${LW_DEFAULT_DIR}/Colors.cfg" "${LW_DEFAULT_DIR}/Brush.cfg" "${LW_DEFAULT_DIR}/Paper.cfg"
         "${LW_DEFAULT_DIR}/PaperUsage.cfg" "${LW_DEFAULT_DIR}/SFX.cfg" "${LW_DEFAULT_DIR}/Pans2.cfg"
         "${LW_DEFAULT_DIR}/Pans.cfg" "${LW_DEFAULT_DIR}/ColorSpace.cfg" "${LW_DEFAULT_DIR}/Palette.cfg"
         "${LW_DEFAULT_DIR}/BrushPenSensor.cfg" "${LW_DEFAULT_DIR}/PenID.cfg"
  COMMAND lw_gen_presets "${LW_DEFAULT_DIR}"
  DEPENDS lw_gen_presets
  COMMENT "Generating the factory preset files")
add_custom_target(lw_default_presets ALL DEPENDS "${LW_DEFAULT_DIR}/Colors.cfg")
add_dependencies(lumiwash lw_default_presets)
