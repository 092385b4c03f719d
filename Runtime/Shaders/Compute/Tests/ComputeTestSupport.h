#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/ByteVector.h"

class DataFolderBuilder;

// Reads back the one object a single-file build holds (through the
// serialized-file reader, as the player loads it); null when it did not load.
Object* ReadBuiltObject(const DataFolderBuilder& builder, const std::string& fileName);
