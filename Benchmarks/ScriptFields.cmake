tevlo_benchmark(ScriptFields DEPS tevlo_mono tevlo_core)
target_sources(bench_ScriptFields PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Mono/Tests/ScriptFieldTestHost.cpp)
