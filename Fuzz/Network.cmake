# Responses from a web server are outside input: arbitrary statuses, header
# lines and body chunks through the connection delegate into a download.
tevlo_fuzzer(WebResponse DEPS tevlo_shell tevlo_network tevlo_core)
# Engine messages on the kit, into a server and a client network manager.
tevlo_fuzzer(NetworkPackets DEPS tevlo_network tevlo_network_kit tevlo_core)
