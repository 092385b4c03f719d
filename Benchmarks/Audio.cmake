# 100 playing 3D sources mixed for one second of audio through the audio manager and the kit, beside a plain resampling loop over the same voices.
tevlo_benchmark(AudioMix DEPS tevlo_audio tevlo_databuilder)
