# The user-interface catalogues: resources/locale/<code>/lumiwash.po is built by msgfmt into
# <build>/bin/locale/<code>/LC_MESSAGES/lumiwash.mo, beside the program, where the translation layer
# looks first. The foundation layer depends on them (so tests find them) and is told the build
# tree's folder as a fallback for programs that do not live in bin/.
file(GLOB lw_po_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/locale/*/lumiwash.po")
set(lw_locale_dir "${CMAKE_BINARY_DIR}/bin/locale")
set(lw_mo_files "")
foreach(po IN LISTS lw_po_files)
  get_filename_component(po_dir "${po}" DIRECTORY)
  get_filename_component(code "${po_dir}" NAME)
  set(mo "${lw_locale_dir}/${code}/LC_MESSAGES/lumiwash.mo")
  add_custom_command(OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${lw_locale_dir}/${code}/LC_MESSAGES"
    COMMAND "${MSGFMT_PROGRAM}" --check -o "${mo}" "${po}"
    DEPENDS "${po}"
    COMMENT "Catalogue ${code}"
    VERBATIM)
  list(APPEND lw_mo_files "${mo}")
endforeach()
add_custom_target(lw_translations ALL DEPENDS ${lw_mo_files})
install(DIRECTORY "${lw_locale_dir}" DESTINATION "${LW_INSTALL_PROGRAM_DIR}" OPTIONAL)

# The layers are made later (src/); attach once this directory has been read.
function(lw_attach_translations)
  if(TARGET lw_foundation)
    add_dependencies(lw_foundation lw_translations)
    get_target_property(lw_foundation_type lw_foundation TYPE)
    if(NOT lw_foundation_type STREQUAL "INTERFACE_LIBRARY")
      # Only the file that looks the catalogues up sees the build tree's path: the other objects
      # stay the same between build trees and clones, so the compiler cache shares them.
      set_property(SOURCE "${CMAKE_SOURCE_DIR}/src/foundation/uTranslate.cpp" TARGET_DIRECTORY lw_foundation
                   APPEND PROPERTY COMPILE_DEFINITIONS "LW_LOCALE_DIR=\"${lw_locale_dir}\"")
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL lw_attach_translations)

# The template and the catalogues' upkeep (run by hand after texts change, then commit the result):
#   cmake --build build --target lw_update_translations
# xgettext gathers every text passed through the translation layer in src/ into
# resources/locale/lumiwash.pot; msgmerge then brings each catalogue up to date with it (new texts
# come in untranslated, changed ones as fuzzy). Texts are marked by _() and N_() (C_(), NC_() and CTr()
# with a context) and by the helpers
# that translate their caption argument themselves; locations carry file names only, so moving code
# does not churn the catalogues.
find_program(XGETTEXT_PROGRAM xgettext)
find_program(MSGMERGE_PROGRAM msgmerge)
set(LW_XGETTEXT_KEYWORDS _ N_ Tr C_:1c,2 NC_:1c,2 CTr:1c,2 MakeAction:3 make:2 CACHE INTERNAL "")
set(lw_pot "${CMAKE_SOURCE_DIR}/resources/locale/lumiwash.pot")
if(XGETTEXT_PROGRAM AND MSGMERGE_PROGRAM)
  set(lw_keyword_args "")
  foreach(k IN LISTS LW_XGETTEXT_KEYWORDS)
    list(APPEND lw_keyword_args "--keyword=${k}")
  endforeach()
  add_custom_target(lw_update_translations
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DPOT=${lw_pot}"
            "-DXGETTEXT=${XGETTEXT_PROGRAM}" "-DMSGMERGE=${MSGMERGE_PROGRAM}"
            "-DKEYWORDS=${lw_keyword_args}" "-DLIST_FILE=${CMAKE_BINARY_DIR}/lw_translation_sources.txt"
            -P "${CMAKE_SOURCE_DIR}/cmake/UpdateTranslations.cmake"
    COMMENT "Extracting the template and merging the catalogues"
    VERBATIM)
endif()
