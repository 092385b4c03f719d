# The bundle's launch nib, as the launch screen reads it.
tevlo_fuzzer(LaunchNib DEPS tevlo_shell tevlo_core)
