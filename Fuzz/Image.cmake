# Software decoding of arbitrary bytes as every compressed format and size.
tevlo_fuzzer(ImageDecompression DEPS tevlo_image)
