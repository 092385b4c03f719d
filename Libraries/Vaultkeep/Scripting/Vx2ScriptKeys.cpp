// `Vx2Keys`' static helpers: the three one-byte keys of a header's kinds and
// types, and a readable type name made from them.
#include <string>
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptGenericForms.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWriter.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
namespace Vx2KeysDetail
{
using Keys = ScriptArrayOf<Vx2Keys::Key>;

Keys* KeyArray(Vx2Keys::Key collection, Vx2Keys::Key value, Vx2Keys::Key key)
{
    ScriptArray* a = ScriptArrayNew(ScriptClassSlot<Vx2Keys::Key>::klass, 3);
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the keys do not fit into an array");
    auto* keys = static_cast<Keys*>(a);
    keys->Data()[0] = collection;
    keys->Data()[1] = value;
    keys->Data()[2] = key;
    return keys;
}

Keys* KeysFromType(Vx2Keys::Key collection, Vx2Keys::Key value, Vx2Keys::Key key) { return KeyArray(collection, value, key); }

// The serializer's one-byte key; none stands for no type.
Vx2Keys::Key KeyFromVx2Type(Vx2ScriptType* type)
{
    const Vx2Type* native = Vx2ScriptTypeNative(type);
    return native != nullptr ? Vx2Keys::Key(native->key) : Vx2Keys::_Null;
}

Keys* KeysFromValueType(Vx2ScriptType* value) { return KeyArray(Vx2Keys::_Null, KeyFromVx2Type(value), Vx2Keys::_Null); }
Keys* KeysFromCollection(Vx2ScriptType* value, Vx2Keys::Key collection)
{
    return KeyArray(collection, KeyFromVx2Type(value), Vx2Keys::_Null);
}
Keys* KeysFromDictionary(Vx2ScriptType* key, Vx2ScriptType* value, Vx2Keys::Key collection)
{
    return KeyArray(collection, KeyFromVx2Type(value), KeyFromVx2Type(key));
}

// The member's name as the enumeration prints it (its named value as the
// key enumeration was registered), or its number.
std::string KeyName(Vx2Keys::Key key)
{
    for (const ScriptField* f : ScriptClassSlot<Vx2Keys::Key>::klass->fields)
        if ((f->flags & kScriptFieldLiteral) != 0 && f->staticAddress != nullptr && *static_cast<const Vx2Keys::Key*>(f->staticAddress) == key)
            return f->name.c_str();
    return std::to_string(int(key));
}

// The type names of the serializers with the value's and the key's keys (of
// those sharing a key, the one registered last), framed by the kind.
ScriptString* TypeFromKeys(Vx2Keys::Key collection, Vx2Keys::Key value, Vx2Keys::Key key)
{
    std::string valueName;
    std::string keyName;
    for (const Vx2Type& type : Vx2TypeManager::Types())
    {
        if (type.key == uint8_t(value))
            valueName = type.typeName;
        if (type.key == uint8_t(key))
            keyName = type.typeName;
    }
    std::string name;
    if (collection == Vx2Keys::_Null)
        name = valueName;
    else if (!keyName.empty())
        name = "Dictionary<" + keyName + "," + valueName + ">";
    else if (collection == Vx2Keys::_NativeArray)
        name = valueName + "[ ]";
    else
        name = KeyName(collection) + "<" + valueName + ">";
    return ScriptStringNewWithLength(name.data(), name.size());
}
} // namespace Vx2KeysDetail
} // namespace

void RegisterVx2KeysHelpers(ScriptImage* image)
{
    using namespace Vx2KeysDetail;
    ScriptClassBuilder<ScriptObject>(ScriptClassFromName(image, "", "Vx2Keys"))
        .Method<&KeysFromType>("KeysFromType")
        .Method<&KeyFromVx2Type>("KeyFromVx2Type")
        .Method<&KeysFromValueType>("KeysFromVx2Type")
        .Method<&KeysFromCollection>("KeysFromVx2Type")
        .Method<&KeysFromDictionary>("KeysFromVx2Type")
        .Method<&TypeFromKeys>("TypeFromKeys");
}
