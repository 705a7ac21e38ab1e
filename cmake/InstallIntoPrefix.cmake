# For the install checks (run with cmake -P): installs the build in BUILD_DIR into the fresh
# prefix PREFIX, stopping with an error when that fails.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

# Checks that PROGRAM was installed in bin/ and answers --help there with its usage, and that its
# manual page was installed where man finds it.
function(check_installed_help program)
  set(path ${PREFIX}/bin/${program})
  execute_process(COMMAND ${path} --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
  if(NOT result EQUAL 0 OR NOT help MATCHES "^Usage: ${program}")
    message(FATAL_ERROR "${path} --help gave ${result}: ${help}")
  endif()
  if(NOT EXISTS ${PREFIX}/share/man/man1/${program}.1)
    message(FATAL_ERROR "no manual page installed: ${PREFIX}/share/man/man1/${program}.1")
  endif()
endfunction()
