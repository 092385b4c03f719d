# The canvas layer's four classes read from fuzzed serialized bytes into a
# small canvas, then one update and one batch on the null device.
tevlo_fuzzer(UIClasses DEPS tevlo_ui tevlo_misc tevlo_player tevlo_camera tevlo_core)
# The UI library's components from fuzzed script-field bytes, then stepped
# frames with touches and typed text (the input fields type into the shell's
# on-screen keyboard, hence the shell), canvas updates (no vertex that is not
# finite) and one batch on the null device.
tevlo_fuzzer(UIScriptFields DEPS tevlo_shell tevlo_ui_library tevlo_text tevlo_mono tevlo_player tevlo_scriptapi tevlo_ui tevlo_objects tevlo_core)
# Key and text sequences through an input field edited in place.
tevlo_fuzzer(InputFieldEditing DEPS tevlo_ui_library tevlo_text tevlo_mono tevlo_player tevlo_scriptapi tevlo_ui tevlo_objects tevlo_core)
