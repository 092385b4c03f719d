tevlo_fuzzer(PlayerManagers DEPS tevlo_player tevlo_serialize tevlo_objects tevlo_core)
# The whole player over a damaged "mainData" or "level0" of the default data:
# loaded, awoken, run for a few frames on the null device and shut down.
tevlo_fuzzer(PlayerLoad DEPS tevlo_shell tevlo_core)
target_compile_definitions(fuzz_PlayerLoad PRIVATE "TEVLO_DATABUILDER_PATH=\"$<TARGET_FILE:databuilder>\"")
add_dependencies(fuzz_PlayerLoad databuilder)
