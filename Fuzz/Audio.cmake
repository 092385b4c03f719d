# Arbitrary bytes opened as a clip in every load mode and mixed.
tevlo_fuzzer(AudioClipDecode DEPS tevlo_audio_kit)
