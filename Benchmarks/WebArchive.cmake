# Streamed web archives: the readers beside liblzma, memcpy and zlib.
find_package(LibLZMA REQUIRED)
find_package(ZLIB REQUIRED)
tevlo_benchmark(WebArchive DEPS tevlo_network tevlo_core LibLZMA::LibLZMA ZLIB::ZLIB)
