# Compiles data/field-names.txt into segvane_core: a small host tool checks the table and writes it
# out as a constant array, regenerated whenever the data file or the tool changes.
add_executable(embed_field_names ${CMAKE_CURRENT_LIST_DIR}/codegen/embed_field_names.cpp)

set(SEGVANE_FIELD_NAMES_DATA ${PROJECT_SOURCE_DIR}/data/field-names.txt)
set(SEGVANE_FIELD_NAMES_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/field_names_data.cpp)
add_custom_command(
  OUTPUT ${SEGVANE_FIELD_NAMES_SOURCE}
  COMMAND embed_field_names ${SEGVANE_FIELD_NAMES_DATA} ${SEGVANE_FIELD_NAMES_SOURCE}
  DEPENDS embed_field_names ${SEGVANE_FIELD_NAMES_DATA}
  COMMENT "Embedding the field-name table"
  VERBATIM)
target_sources(segvane_core PRIVATE ${SEGVANE_FIELD_NAMES_SOURCE})
