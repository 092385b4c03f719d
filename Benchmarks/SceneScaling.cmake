# Scene load through the persistent manager and unloading of unused assets at
# 1k, 10k and 100k objects, each size paired with the one ten times smaller.
tevlo_benchmark(SceneScaling DEPS tevlo_databuilder tevlo_serialize tevlo_objects tevlo_core)
