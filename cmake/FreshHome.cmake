# ctest fixture: empties a process test's home folder before the test runs,
# so every run of the test starts as a first installation.
#   cmake -DHOME=<folder> -P FreshHome.cmake
if(NOT HOME)
  message(FATAL_ERROR "FreshHome.cmake needs -DHOME=<folder>")
endif()
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}/config" "${HOME}/data")
