# Media files, as the shell's video and movie players read them.
tevlo_fuzzer(MediaFile DEPS tevlo_video_kit tevlo_core)
