# Random bytes as the script-field data of a class with every field kind.
tevlo_fuzzer(ScriptFields DEPS tevlo_mono_fields tevlo_core)
target_sources(fuzz_ScriptFields PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.cpp)
