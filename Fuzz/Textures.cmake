# Serialized textures (2D, cube, 3D) read, awoken and worked on the null device.
tevlo_fuzzer(TextureRead DEPS tevlo_textures tevlo_serialize tevlo_objects tevlo_core)
target_sources(fuzz_TextureRead PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/TextureFuzzClasses.cpp)
