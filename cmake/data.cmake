# Stages langs/ and resources/ into ${TAVRI_DATA_DIR} on every build.
add_custom_target(tavri_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${TAVRI_DATA_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/langs" "${TAVRI_DATA_DIR}/langs"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/resources" "${TAVRI_DATA_DIR}/resources"
  COMMENT "Staging language files and resources"
  VERBATIM)
