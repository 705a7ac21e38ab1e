# Installs the build in BUILD_DIR into the fresh prefix PREFIX and checks that segvane-mllp lands
# in bin/ and answers --help there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(program ${PREFIX}/bin/segvane-mllp)
execute_process(COMMAND ${program} --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "^Usage: segvane-mllp")
  message(FATAL_ERROR "${program} --help gave ${result}: ${help}")
endif()
