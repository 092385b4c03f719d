tevlo_benchmark(InputQueries DEPS tevlo_player)
