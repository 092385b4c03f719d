# The legacy network: delta packing of transform views beside raw float
# writes, a script RPC received beside the method invoked directly, and kit
# messages over ENet on 127.0.0.1 beside raw ENet.
tevlo_benchmark(Network DEPS tevlo_network tevlo_network_kit tevlo_scripttestsupport tevlo_core PkgConfig::TEVLO_ENET)
target_sources(bench_Network PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Network/Tests/RPC/RPCTestScripts.cpp)
