# Responses from a web server are outside input: arbitrary statuses, header
# lines and body chunks through the connection delegate into a download.
tevlo_fuzzer(WebResponse DEPS tevlo_shell tevlo_network tevlo_core)
# Engine messages on the kit, into a server and a client network manager.
tevlo_fuzzer(NetworkPackets DEPS tevlo_network tevlo_network_kit tevlo_core)
# RPC parameter streams onto script methods of every parameter type.
tevlo_fuzzer(RPCArguments DEPS tevlo_network tevlo_scripttestsupport tevlo_core)
target_sources(fuzz_RPCArguments PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Network/Tests/RPC/RPCTestScripts.cpp)
