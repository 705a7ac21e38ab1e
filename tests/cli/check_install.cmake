# Installs the build in BUILD_DIR into the fresh prefix PREFIX and checks that segvane-query
# and segvane-diff land in bin/ and answer --help there.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/InstallIntoPrefix.cmake)
check_installed_help(segvane-query)
check_installed_help(segvane-diff)
