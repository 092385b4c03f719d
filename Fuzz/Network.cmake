# Responses from a web server are outside input: arbitrary statuses, header
# lines and body chunks through the connection delegate into a download,
# then through the script side's header parser and charset choice.
tevlo_fuzzer(WebResponse DEPS tevlo_shell tevlo_network tevlo_scriptapi tevlo_player tevlo_mono tevlo_objects tevlo_core)

# Streamed web archives: header, directory and LZMA data through the memory
# readers. The seeds are compressed with liblzma's encoder.
find_package(LibLZMA REQUIRED)
tevlo_fuzzer(WebArchive DEPS tevlo_network tevlo_core LibLZMA::LibLZMA)

# The disk-cache writer over hostile directories, in a scratch asset cache.
tevlo_fuzzer(WebArchiveCache DEPS tevlo_network tevlo_player tevlo_core LibLZMA::LibLZMA)
# Engine messages on the kit, into a server and a client network manager
# whose scenes hold views, RPC scripts and a prefab.
tevlo_fuzzer(NetworkPackets DEPS tevlo_network tevlo_network_kit tevlo_scripttestsupport tevlo_core)
target_sources(fuzz_NetworkPackets PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Network/Tests/RPC/RPCTestScripts.cpp)
# RPC parameter streams onto script methods of every parameter type.
tevlo_fuzzer(RPCArguments DEPS tevlo_network tevlo_scripttestsupport tevlo_core)
target_sources(fuzz_RPCArguments PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Network/Tests/RPC/RPCTestScripts.cpp)
# Master-server answers (host-list tables, identifiers, redirects, messages)
# into a hosting server's lobby and a client's.
tevlo_fuzzer(MasterServerReply DEPS tevlo_network tevlo_network_kit tevlo_core)
# Streamed web archives through a download object to the frame's web-stream
# step: every download ends, whatever its header says.
tevlo_fuzzer(WebArchiveDownload DEPS tevlo_network tevlo_player tevlo_core LibLZMA::LibLZMA)
