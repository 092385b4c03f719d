#pragma once
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptFields.h"

// The library's entry writer and reader as script code holds them: each
// managed object owns one native Vx2Writer or Vx2Reader, made by its
// constructor or Create and let go by Dispose (or, when the script never
// disposes it, by its finalizer). A disposed object raises
// System.InvalidOperationException ("Cannot access a disposed object.") on
// every later call but Dispose.

// `Vx2Type`: one registered serializer, as the serializer lookups return it
// and the header writes and checks take it.
struct Vx2ScriptType : ScriptObject
{
    // The native serializer; registered serializers stay valid for the life
    // of the process.
    void* native;

    static Vx2ScriptType* New(const Vx2Type* type);
};
// The native serializer of `type`; null for a null object.
const Vx2Type* Vx2ScriptTypeNative(const Vx2ScriptType* type);

// `Vx2Header`, the value ReadHeader returns: the entry's collection key, the
// hashes of its key and value serializers, and default settings that say
// whether (and how) its body is encrypted.
struct Vx2ScriptHeader
{
    Vx2Keys::Key collectionType;
    int32_t keyType;
    int32_t valueType;
    Vx2ScriptSettings* settings;
};

struct Vx2ScriptWriter : ScriptObject
{
    void* native;
    Vx2ScriptWriterFields fields;
    void Finalize();
};

struct Vx2ScriptReader : ScriptObject
{
    void* native;
    Vx2ScriptReaderFields fields;
    void Finalize();
};

// The native writer behind a managed one; null or disposed raises.
Vx2Writer& Vx2ScriptWriterNative(Vx2ScriptWriter* writer);
Vx2Reader& Vx2ScriptReaderNative(Vx2ScriptReader* reader);

// Registers `Vx2Keys` with its `Key` enumeration, `Vx2TypeManager`'s
// lookups, `Vx2Writer` and `Vx2Reader` into "Vaultkeep.dll". `Vx2Type`
// itself is registered with its GetOrCreate (Vx2ScriptApi.cpp).
void RegisterVx2WriterReaderClasses(ScriptImage* image);
