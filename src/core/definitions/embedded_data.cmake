# Data files compiled into segvane_definitions: for each, a small host tool in codegen/ checks the data
# and writes it out as constant rows, regenerated whenever the data file or the tool changes.
#   segvane_embed_data(<tool> <data file> <generated source> <comment>)
function(segvane_embed_data tool data source comment)
  add_executable(${tool} ${CMAKE_CURRENT_SOURCE_DIR}/codegen/${tool}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${tool} ${data} ${source}
    DEPENDS ${tool} ${data}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(segvane_definitions PRIVATE ${source})
endfunction()

# The field-name table, from data/field-names.txt.
segvane_embed_data(embed_field_names ${PROJECT_SOURCE_DIR}/data/field-names.txt
                   ${CMAKE_CURRENT_BINARY_DIR}/field_names_data.cpp "Embedding the field-name table")
# The HL7 definitions, from data/hl7-definitions.txt.
segvane_embed_data(embed_hl7_definitions ${PROJECT_SOURCE_DIR}/data/hl7-definitions.txt
                   ${CMAKE_CURRENT_BINARY_DIR}/hl7_definitions_data.cpp "Embedding the HL7 definitions")
# The generated rows of the definitions include the core's private header that describes them.
target_include_directories(segvane_definitions PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
