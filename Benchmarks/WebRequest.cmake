find_package(CURL REQUIRED)
if(TARGET tevlo_testhttpserver)
  tevlo_benchmark(WebRequest DEPS tevlo_shell tevlo_testhttpserver CURL::libcurl)
endif()
