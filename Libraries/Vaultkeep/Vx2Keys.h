#pragma once
#include <cstdint>
#include <string>
#include "Libraries/Vaultkeep/Vx2Settings.h"

// One-byte markers of the tagged format.
namespace Vx2Keys
{
enum Key : uint8_t
{
    _NativeArray = 81,
    _Dictionary = 82,
    _List = 83,
    _HashSet = 84,
    _Queue = 85,
    _Stack = 86,
    _Obfuscate = 121,
    _Size = 122,
    _Terminator = 123,
    _Null = 124,
    _Settings = 125,
    _Tag = 126,
    _Encrypt = 127,
};
constexpr uint8_t kTypeMarker = 255;
// Header bytes 83 to this one name a collection; those above the stack's
// have no reader of their own and loading everything passes them over.
constexpr uint8_t kLastCollectionKey = 100;
}

// Where one entry lies in its content.
struct Vx2Tag
{
    std::string tag;
    int64_t position = 0;
    int64_t settingsPosition = 0;
    int64_t nextTagPosition = 0;
    bool isNull = true;
};

// A parsed entry header.
struct Vx2Header
{
    Vx2Keys::Key collectionType = Vx2Keys::_Null;
    int32_t keyType = 0;
    int32_t valueType = 0;
    // Set by the entry's encryption marker; the cipher of the body follows it.
    bool encrypt = false;
    Vx2Settings::EncryptionType encryptionType = Vx2Settings::AES128;
};
