# Run with cmake -P. Writes face FACE of the collection SOURCE as OUTPUT with PYTHON and
# SCRIPT (extract_font.py); when that cannot be done, copies the collection itself under the
# output name (FreeType opens a collection's first face just the same).
#   -DSOURCE=... -DFACE=0 -DOUTPUT=... [-DPYTHON=...] -DSCRIPT=...
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
set(extracted FALSE)
if(PYTHON)
  execute_process(
    COMMAND "${PYTHON}" "${SCRIPT}" "${SOURCE}" "${FACE}" "${OUTPUT}.tmp"
    RESULT_VARIABLE result
    OUTPUT_QUIET ERROR_VARIABLE errors)
  if(result EQUAL 0)
    file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
    set(extracted TRUE)
  else()
    file(REMOVE "${OUTPUT}.tmp")
    message(WARNING "Could not extract face ${FACE} of ${SOURCE}: ${errors}")
  endif()
endif()
if(NOT extracted)
  file(COPY_FILE "${SOURCE}" "${OUTPUT}")
endif()
