# Pages, style sheets and images a server sends the shell's web view.
tevlo_fuzzer(WebPage DEPS tevlo_shell tevlo_core)
