# Script of the lw_update_translations target: SOURCE_DIR, POT, XGETTEXT, MSGMERGE, KEYWORDS
# (xgettext's --keyword options) and LIST_FILE (a scratch file in the build tree) come from the target.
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
# xgettext leaves the charset open; the catalogues are UTF-8.
file(READ "${POT}" pot_text)
string(REPLACE "charset=CHARSET" "charset=UTF-8" pot_text "${pot_text}")
file(WRITE "${POT}" "${pot_text}")
file(GLOB po_files "${SOURCE_DIR}/resources/locale/*/lumiwash.po")
foreach(po IN LISTS po_files)
  execute_process(
    COMMAND "${MSGMERGE}" --quiet --update --backup=none --add-location=file --sort-output "${po}" "${POT}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${po}")
  endif()
endforeach()
