find_package(CURL REQUIRED)
if(TEVLO_BUILD_TESTS)
  tevlo_benchmark(WebRequest DEPS tevlo_shell tevlo_testhttpserver CURL::libcurl)
endif()
