# 10,000 ray casts against 1,000 static boxes through the physics manager beside the same casts on the rigid-body library directly.
tevlo_benchmark(PhysicsRaycast DEPS tevlo_physics ${TEVLO_BULLET_DYNAMICS} ${TEVLO_BULLET_COLLISION} ${TEVLO_BULLET_MATH})
target_include_directories(bench_PhysicsRaycast SYSTEM PRIVATE ${TEVLO_BULLET_INCLUDE})
# 1,000 falling boxes stepped through the physics manager beside the same world stepped by the rigid-body library directly.
tevlo_benchmark(Physics3DStep DEPS tevlo_physics ${TEVLO_BULLET_DYNAMICS} ${TEVLO_BULLET_COLLISION} ${TEVLO_BULLET_MATH})
target_include_directories(bench_Physics3DStep SYSTEM PRIVATE ${TEVLO_BULLET_INCLUDE})
