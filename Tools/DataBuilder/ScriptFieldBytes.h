#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

// Writing a script object's serialized fields by hand, as the bytes that
// follow its own transfer: values in the machine's order, strings as a
// length and their bytes padded to 4, references as (file, local identifier).
namespace ScriptFieldBytes
{
template<class T>
void Append(ByteVector& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

inline void Align(ByteVector& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

inline void AppendString(ByteVector& bytes, const std::string& text)
{
    Append<int32_t>(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    Align(bytes);
}

// The object's local identifier in the file the builder put it in; 0 for
// null or an object the builder does not hold.
inline int32_t LocalIdentifierOf(const DataFolderBuilder& builder, const Object* object)
{
    std::string file;
    int32_t local = 0;
    if (object == nullptr || !builder.GetLocation(object->GetInstanceID(), file, local))
        return 0;
    return local;
}

// A reference into the same file: file 0 and the local identifier.
inline void AppendReference(ByteVector& bytes, int32_t localIdentifier)
{
    Append<int32_t>(bytes, 0);
    Append<int32_t>(bytes, localIdentifier);
}

inline void AppendReference(ByteVector& bytes, const DataFolderBuilder& builder, const Object* object)
{
    AppendReference(bytes, LocalIdentifierOf(builder, object));
}

// A reference from an object placed in `fromFile` to `object`, in whichever
// file that is (the other file joins fromFile's externals); a null
// reference for null or an object in no file.
inline void AppendReferenceFrom(ByteVector& bytes, DataFolderBuilder& builder, const std::string& fromFile, const Object* object)
{
    std::string file;
    int32_t local = 0;
    if (object == nullptr || !builder.GetLocation(object->GetInstanceID(), file, local))
    {
        AppendReference(bytes, 0);
        return;
    }
    Append<int32_t>(bytes, builder.ReferenceFileID(fromFile, file));
    Append<int32_t>(bytes, local);
}
}
