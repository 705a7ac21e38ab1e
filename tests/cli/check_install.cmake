# Installs the build in BUILD_DIR into the fresh prefix PREFIX and checks that segvane-query
# lands in bin/ and answers --help there.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/InstallIntoPrefix.cmake)
check_installed_help(segvane-query)
