# Script of the lw_update_translations target: SOURCE_DIR, POT, XGETTEXT, MSGMERGE, KEYWORDS
# (xgettext's --keyword options) and LIST_FILE (a scratch file in the build tree) come from the target.
# Without MSGMERGE only the template is written (the tests extract one into their own folder).
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
list(SORT sources)
set(list_file "${LIST_FILE}")
string(REPLACE ";" "\n" lines "${sources}")
file(WRITE "${list_file}" "${lines}\n")
execute_process(
  COMMAND "${XGETTEXT}" --from-code=UTF-8 --language=C++ ${KEYWORDS} --add-comments=TRANSLATORS:
          --add-location=file --sort-output --package-name=Lumiwash
          "--msgid-bugs-address=lumiwash" -o "${POT}" -f "${list_file}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
# The settings tables name their captions and choice items in LW_SETTING rows; the panels pass them
# through the translation layer when they show them. Each table is copied, a row per line, as N_()
# calls under the same relative name in the build tree and added to the template from there, so the
# locations read as the tables themselves. Colour codes ("$00BBGGRR") and numbers are no texts.
get_filename_component(scratch "${list_file}" DIRECTORY)
set(scratch "${scratch}/lw_setting_texts")
file(REMOVE_RECURSE "${scratch}")
file(GLOB tables RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/settings/*.inc")
list(SORT tables)
foreach(table IN LISTS tables)
  file(STRINGS "${SOURCE_DIR}/${table}" rows REGEX "^LW_SETTING\\(")
  set(out "")
  foreach(row IN LISTS rows)
    # The last three arguments: caption, items, stored key.
    if(row MATCHES "\"([^\"]*)\", \"([^\"]*)\", \"[^\"]*\"\\)[ ]*$")
      set(texts "${CMAKE_MATCH_1}")
      string(REPLACE "\\n" ";" items "${CMAKE_MATCH_2}")
      list(APPEND texts ${items})
      foreach(text IN LISTS texts)
        if(text MATCHES "[A-Za-z]" AND NOT text MATCHES "^\\$")
          string(APPEND out "N_(\"${text}\");\n")
        endif()
      endforeach()
    endif()
  endforeach()
  file(WRITE "${scratch}/${table}" "${out}")
endforeach()
if(tables)
  execute_process(
    COMMAND "${XGETTEXT}" --from-code=UTF-8 --language=C++ ${KEYWORDS} --add-location=file
            --sort-output --join-existing --package-name=Lumiwash "--msgid-bugs-address=lumiwash"
            -o "${POT}" ${tables}
    WORKING_DIRECTORY "${scratch}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "xgettext failed on the settings tables")
  endif()
endif()
# xgettext leaves the charset open; the catalogues are UTF-8.
file(READ "${POT}" pot_text)
string(REPLACE "charset=CHARSET" "charset=UTF-8" pot_text "${pot_text}")
file(WRITE "${POT}" "${pot_text}")
if(NOT MSGMERGE)
  return()
endif()
file(GLOB po_files "${SOURCE_DIR}/resources/locale/*/lumiwash.po")
foreach(po IN LISTS po_files)
  execute_process(
    COMMAND "${MSGMERGE}" --quiet --update --backup=none --add-location=file --sort-output "${po}" "${POT}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${po}")
  endif()
endforeach()
