# Stages langs/ and resources/ into ${TAVRI_DATA_DIR} on every build, and places the fonts the
# PNG renderers use (bold and regular, not kept in git) into resources/fonts/ there, and the
# theme pictures drawn at build time (below). `cmake --install` copies the staged folder, font and pictures included.

set(TAVRI_FONT_COLLECTION "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
    CACHE FILEPATH "Noto Sans CJK Bold collection whose first face (Japanese) the program uses")
set(TAVRI_FONT_FACE 0 CACHE STRING "Face of the collection to extract")
set(TAVRI_STAGED_FONT "${TAVRI_DATA_DIR}/resources/fonts/NotoSansCJKjp-Bold.otf")

# A Python with fontTools (Debian python3-fonttools) extracts the face; the system Python is
# tried first, since a Python of the user's own may lack the module.
set(TAVRI_FONT_PYTHON "")
foreach(candidate /usr/bin/python3 python3)
  if(NOT TAVRI_FONT_PYTHON)
    find_program(python_path NAMES "${candidate}" NO_CACHE)
    if(python_path)
      execute_process(COMMAND "${python_path}" -c "import fontTools.ttLib"
                      RESULT_VARIABLE import_result OUTPUT_QUIET ERROR_QUIET)
      if(import_result EQUAL 0)
        set(TAVRI_FONT_PYTHON "${python_path}")
      endif()
    endif()
    unset(python_path)
  endif()
endforeach()

set(TAVRI_REGULAR_FONT_COLLECTION "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
    CACHE FILEPATH "Noto Sans CJK Regular collection: the regular weight of the same face")
set(TAVRI_STAGED_REGULAR_FONT "${TAVRI_DATA_DIR}/resources/fonts/NotoSansCJKjp-Regular.otf")

set(font_dependencies "")
# The regular weight is optional: without it the program draws every text in the bold face.
if(EXISTS "${TAVRI_REGULAR_FONT_COLLECTION}")
  add_custom_command(
    OUTPUT "${TAVRI_STAGED_REGULAR_FONT}"
    COMMAND ${CMAKE_COMMAND}
            "-DSOURCE=${TAVRI_REGULAR_FONT_COLLECTION}" "-DFACE=${TAVRI_FONT_FACE}"
            "-DOUTPUT=${TAVRI_STAGED_REGULAR_FONT}" "-DPYTHON=${TAVRI_FONT_PYTHON}"
            "-DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/extract_font.py"
            -P "${CMAKE_CURRENT_LIST_DIR}/stage_font.cmake"
    DEPENDS "${TAVRI_REGULAR_FONT_COLLECTION}" "${CMAKE_CURRENT_LIST_DIR}/extract_font.py"
            "${CMAKE_CURRENT_LIST_DIR}/stage_font.cmake"
    COMMENT "Staging the font NotoSansCJKjp-Regular.otf"
    VERBATIM)
  list(APPEND font_dependencies "${TAVRI_STAGED_REGULAR_FONT}")
endif()
if(EXISTS "${TAVRI_FONT_COLLECTION}")
  if(NOT TAVRI_FONT_PYTHON)
    message(STATUS "fontTools not found: the font collection is staged whole under the font's name")
  endif()
  add_custom_command(
    OUTPUT "${TAVRI_STAGED_FONT}"
    COMMAND ${CMAKE_COMMAND}
            "-DSOURCE=${TAVRI_FONT_COLLECTION}" "-DFACE=${TAVRI_FONT_FACE}"
            "-DOUTPUT=${TAVRI_STAGED_FONT}" "-DPYTHON=${TAVRI_FONT_PYTHON}"
            "-DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/extract_font.py"
            -P "${CMAKE_CURRENT_LIST_DIR}/stage_font.cmake"
    DEPENDS "${TAVRI_FONT_COLLECTION}" "${CMAKE_CURRENT_LIST_DIR}/extract_font.py"
            "${CMAKE_CURRENT_LIST_DIR}/stage_font.cmake"
    COMMENT "Staging the font NotoSansCJKjp-Bold.otf"
    VERBATIM)
  list(APPEND font_dependencies "${TAVRI_STAGED_FONT}")
else()
  message(STATUS "${TAVRI_FONT_COLLECTION} not found: the program will report the missing font")
endif()

# Theme pictures: make_theme.py draws the PNG pictures of every theme and platform from the
# SVG templates with rsvg-convert (Debian librsvg2-bin), and writes the style sheets with the
# drawings of their url("svg:...") placeholders as data URIs, into ${TAVRI_THEME_DIR}/resources;
# the staging copies that folder over the staged resources. Nothing of it is kept in git.
find_program(TAVRI_RSVG_CONVERT rsvg-convert)
if(NOT TAVRI_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/install-deps.sh)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
cmake_host_system_information(RESULT theme_jobs QUERY NUMBER_OF_LOGICAL_CORES)
set(TAVRI_THEME_DIR "${CMAKE_BINARY_DIR}/theme")
file(GLOB theme_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/resources/svg/*/*.svg" "${CMAKE_SOURCE_DIR}/resources/css/*/*.css")
add_custom_command(
  OUTPUT "${TAVRI_THEME_DIR}/stamp"
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/make_theme.py"
          "${CMAKE_SOURCE_DIR}/resources" "${TAVRI_THEME_DIR}"
          "--rsvg=${TAVRI_RSVG_CONVERT}" "--jobs=${theme_jobs}"
  COMMAND ${CMAKE_COMMAND} -E touch "${TAVRI_THEME_DIR}/stamp"
  DEPENDS ${theme_sources} "${CMAKE_CURRENT_LIST_DIR}/make_theme.py"
  COMMENT "Drawing the theme pictures"
  VERBATIM)

add_custom_target(tavri_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVRI_DATA_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/langs" "${TAVRI_DATA_DIR}/langs"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/resources" "${TAVRI_DATA_DIR}/resources"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${TAVRI_THEME_DIR}/resources" "${TAVRI_DATA_DIR}/resources"
  DEPENDS ${font_dependencies} "${TAVRI_THEME_DIR}/stamp"
  COMMENT "Staging language files and resources"
  VERBATIM)
