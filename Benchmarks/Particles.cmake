# 100,000 live particles simulated and turned into billboard quads per frame, beside a plain integrate-and-write loop over the same particles.
tevlo_benchmark(ParticleUpdate DEPS tevlo_particles)
