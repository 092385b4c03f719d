find_package(PNG REQUIRED)
tevlo_benchmark(ImageEncode DEPS tevlo_image PNG::PNG)
