# PNG and JPEG bytes loaded into a Texture2D on the null device.
tevlo_fuzzer(ImageLoad DEPS tevlo_textures tevlo_image tevlo_serialize tevlo_objects tevlo_core)
target_sources(fuzz_ImageLoad PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/TextureFuzzClasses.cpp)
