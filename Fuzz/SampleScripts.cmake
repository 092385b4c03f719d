# The sample scripts' components from fuzzed script-field bytes on a small
# scene, woken, then ten frames of fuzzed input; every transform stays finite.
tevlo_fuzzer(SampleScripts DEPS tevlo_samples tevlo_scriptapi tevlo_monobindings tevlo_physics tevlo_animation tevlo_particles tevlo_text tevlo_camera tevlo_imgui
  tevlo_meshes tevlo_player tevlo_core)
target_include_directories(fuzz_SampleScripts PRIVATE ${PROJECT_SOURCE_DIR})
