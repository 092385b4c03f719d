tevlo_fuzzer(CoreText DEPS tevlo_core)
