# Serialized meshes read, awoken and drawn on the null device.
tevlo_fuzzer(MeshRead DEPS tevlo_meshes tevlo_serialize tevlo_objects tevlo_core)
