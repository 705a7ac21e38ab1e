# Compiles data/hl7-definitions.txt into segvane_core: a small host tool checks the data and writes
# it out as constant rows, regenerated whenever the data file or the tool changes.
add_executable(embed_hl7_definitions ${CMAKE_CURRENT_LIST_DIR}/codegen/embed_hl7_definitions.cpp)

set(SEGVANE_HL7_DEFINITIONS_DATA ${PROJECT_SOURCE_DIR}/data/hl7-definitions.txt)
set(SEGVANE_HL7_DEFINITIONS_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/hl7_definitions_data.cpp)
add_custom_command(
  OUTPUT ${SEGVANE_HL7_DEFINITIONS_SOURCE}
  COMMAND embed_hl7_definitions ${SEGVANE_HL7_DEFINITIONS_DATA} ${SEGVANE_HL7_DEFINITIONS_SOURCE}
  DEPENDS embed_hl7_definitions ${SEGVANE_HL7_DEFINITIONS_DATA}
  COMMENT "Embedding the HL7 definitions"
  VERBATIM)
target_sources(segvane_core PRIVATE ${SEGVANE_HL7_DEFINITIONS_SOURCE})
# The generated rows include the core's private header that describes them.
target_include_directories(segvane_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
