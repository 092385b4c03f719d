tevlo_benchmark(JobScheduler DEPS tevlo_core)
