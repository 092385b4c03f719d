# The canvas layer's four classes read from fuzzed serialized bytes into a
# small canvas, then one update and one batch on the null device.
tevlo_fuzzer(UIClasses DEPS tevlo_ui tevlo_misc tevlo_player tevlo_camera tevlo_core)
# The UI library's components from fuzzed script-field bytes, then one canvas
# update (no vertex that is not finite) and one batch on the null device.
# Built on its own (`fuzz_UIScriptFields`), not yet with fuzz_all: at exit the
# leak check still finds the natives of texts and layout paddings the last
# inputs made (run it with ASAN_OPTIONS=detect_leaks=0 until that is mended).
add_executable(fuzz_UIScriptFields EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/UIScriptFields.cpp)
target_link_libraries(fuzz_UIScriptFields PRIVATE tevlo_ui_library tevlo_text tevlo_mono tevlo_player tevlo_scriptapi tevlo_ui tevlo_objects tevlo_core)
target_compile_options(fuzz_UIScriptFields PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_UIScriptFields PRIVATE -fsanitize=fuzzer,address,undefined)
