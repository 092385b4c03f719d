tevlo_benchmark(ImageDecode DEPS tevlo_image)
