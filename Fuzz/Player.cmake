tevlo_fuzzer(PlayerManagers DEPS tevlo_player tevlo_serialize tevlo_objects tevlo_core)
# The whole player over a damaged "mainData" or "level0" of the default data:
# loaded, awoken, run for a few frames on the null device and shut down. The
# default data comes from this tree's data builder, or from the one named by
# TEVLO_FUZZ_DATABUILDER (a plain build's: it writes the same bytes, and the
# fuzzing tree then does not compile the builder's content).
set(TEVLO_FUZZ_DATABUILDER "" CACHE FILEPATH "The data builder that writes the player fuzzer's default data (empty: this tree's)")
tevlo_fuzzer(PlayerLoad DEPS tevlo_shell tevlo_core)
if(TEVLO_FUZZ_DATABUILDER)
  target_compile_definitions(fuzz_PlayerLoad PRIVATE "TEVLO_DATABUILDER_PATH=\"${TEVLO_FUZZ_DATABUILDER}\"")
else()
  target_compile_definitions(fuzz_PlayerLoad PRIVATE "TEVLO_DATABUILDER_PATH=\"$<TARGET_FILE:databuilder>\"")
  add_dependencies(fuzz_PlayerLoad databuilder)
endif()
