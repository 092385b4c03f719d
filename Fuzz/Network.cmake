# Responses from a web server are outside input: arbitrary statuses, header
# lines and body chunks through the connection delegate into a download,
# then through the script side's header parser and charset choice.
tevlo_fuzzer(WebResponse DEPS tevlo_shell tevlo_network tevlo_scriptapi tevlo_player tevlo_mono tevlo_objects tevlo_core)
