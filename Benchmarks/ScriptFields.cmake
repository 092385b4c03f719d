tevlo_benchmark(ScriptFields DEPS tevlo_mono_fields tevlo_core)
target_sources(bench_ScriptFields PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.cpp)
