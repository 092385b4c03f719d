/*
 * Delivers an arriving remote call to the scripts of a game object. CallRPCOnScripts walks the
 * components, FindRPCMethod looks the name up and checks the attribute, and InvokeRPCWithArguments
 * has UnpackRPCArguments decode the stream before it runs the method. The decoder goes by the
 * method's own parameter types, so reads must follow the order and widths the sender wrote.
 * Argument memory and collector handles last for one call, while the stream is shared between
 * attempts and rewound before each.
 */
#include "Runtime/Network/RPCArguments.h"
#include <cmath>
#include <cstring>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LinearBlockAllocator.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// Borrowed, not copied: the pointed-to classes must stay alive until this is set to another set or
// back to null, which selects the engine's classes.
const RPCScriptClasses* g_TestClasses = nullptr;

// One call's argument storage: 1024-byte blocks, released when it ends.
constexpr size_t kArgumentBlockSize = 1024;

constexpr int kScriptComponentClassID = 114;

bool ReadFloats(StatePacker& packer, float* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        packer.Serialize(out[i]);
        if (!packer.IsOk())
            return false;
    }
    return true;
}

// Array elements are copied from the stream straight into the array's memory, so strings and
// nested arrays fall to the default and are refused. networkMessageInfo is refused here too,
// although it is accepted as a plain parameter.
bool IsArrayElementAccepted(const ScriptClass* element, const RPCScriptClasses& classes)
{
    if (element == nullptr)
        return false;
    switch (element->byValType.code)
    {
    case kScriptTypeBoolean:
    case kScriptTypeU1:
    case kScriptTypeI4:
    case kScriptTypeR4:
        return true;
    // Structs are told apart by class pointer. `element` is known to be non-null here, so an entry
    // left null in `classes` matches nothing.
    case kScriptTypeValueType:
        return element == classes.networkPlayer || element == classes.networkViewID || element == classes.vector3 ||
               element == classes.quaternion;
    default:
        return false;
    }
}

// Copies the value's bytes into the call's storage and returns their address, which stays valid as
// long as `storage` does. No destructor runs for the copy, so T must be plain data.
template<class T>
T* Store(LinearBlockAllocator& storage, const T& value)
{
    T* slot = storage.Allocate<T>();
    std::memcpy(static_cast<void*>(slot), &value, sizeof(T));
    return slot;
}
} // namespace

RPCScriptClasses GetRPCScriptClasses()
{
    if (g_TestClasses != nullptr)
        return *g_TestClasses;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    RPCScriptClasses classes;
    classes.rpcAttribute = common.rpc;
    classes.networkPlayer = common.networkPlayer;
    classes.networkViewID = common.networkViewID;
    classes.vector3 = common.vector3;
    classes.quaternion = common.quaternion;
    classes.networkMessageInfo = common.networkMessageInfo;
    return classes;
}

void SetRPCScriptClassesForTests(const RPCScriptClasses* classes)
{
    g_TestClasses = classes;
}

// `args` and `keep` need room for one entry per parameter; a parameter adds at most one handle, so
// (int, string, float[]) fills three args and two handles. When this returns false, the first
// `keptCount` handles may already be taken and still have to be freed by the caller.
bool UnpackRPCArguments(const ScriptMethod& method, const RPCScriptClasses& classes, NetKit::BitStream& stream,
                        const RPCCallInfo& call, LinearBlockAllocator& storage, void** args, uint32_t* keep,
                        int& keptCount)
{
    // Set before any return, so the caller's freeing loop has a valid count on failure as well.
    keptCount = 0;
    // No state record is given, so values are read whole, with no changed bit in front. The packer
    // and the direct reads below advance the same stream.
    StatePacker packer(stream, true);
    const size_t count = method.parameters.size();
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptType& type = method.parameters[i];
        if (type.byRef)
            return false;
        switch (type.code)
        {
        case kScriptTypeBoolean:
        {
            bool value = false;
            packer.Serialize(value);
            args[i] = Store<uint8_t>(storage, value ? 1 : 0);
            break;
        }
        // A failed read is not tested in this case; the check after the switch catches it before
        // the next parameter is decoded.
        case kScriptTypeI4:
        {
            int32_t value = 0;
            packer.Serialize(value);
            args[i] = Store(storage, value);
            break;
        }
        case kScriptTypeR4:
        {
            float value = 0;
            if (!ReadFloats(packer, &value, 1))
                return false;
            args[i] = Store(storage, value);
            break;
        }
        case kScriptTypeString:
        {
            // The string is read from the stream without the packer, so its failure must be tested
            // here: packer.IsOk() would not show it.
            ScriptString* text = nullptr;
            if (!ReadRPCString(stream, text))
                return false;
            // Taken at once, because a later string or array parameter allocates script memory
            // while this object is still needed.
            keep[keptCount++] = ScriptGCHandleNew(reinterpret_cast<ScriptObject*>(text), true);
            args[i] = text;
            break;
        }
        case kScriptTypeValueType:
        {
            const ScriptClass* klass = type.klass;
            // Must come before the comparisons: a null class would otherwise match an entry left
            // null in `classes`.
            if (klass == nullptr)
                return false;
            if (klass == classes.networkPlayer)
            {
                int32_t player = 0;
                packer.Serialize(player);
                args[i] = Store(storage, NetworkPlayer{player});
            }
            else if (klass == classes.networkViewID)
            {
                NetworkViewID viewID;
                packer.Serialize(viewID);
                args[i] = Store(storage, viewID);
            }
            else if (klass == classes.vector3)
            {
                float v[3] = {};
                if (!ReadFloats(packer, v, 3))
                    return false;
                float* slot = storage.Allocate<float>(3);
                std::memcpy(slot, v, sizeof(v));
                args[i] = slot;
            }
            else if (klass == classes.quaternion)
            {
                float q[4] = {};
                if (!ReadFloats(packer, q, 4))
                    return false;
                float* slot = storage.Allocate<float>(4);
                std::memcpy(slot, q, sizeof(q));
                args[i] = slot;
            }
            else if (klass == classes.networkMessageInfo)
            {
                // Takes no bits from the stream. The values come from `call`, so a method may
                // declare this parameter without the sender passing anything for it.
                NetworkMessageInfo info;
                info.timestamp = call.timestamp;
                info.sender = call.senderPlayerID;
                info.viewID = call.viewID;
                args[i] = Store(storage, info);
            }
            else
                return false;
            break;
        }
        case kScriptTypeSzArray:
        {
            const ScriptClass* arrayClass = type.klass;
            ScriptClass* element = arrayClass != nullptr ? arrayClass->elementClass : nullptr;
            // A null array class gives a null element, which the first test refuses, so
            // `elementSize` is not read through a null pointer.
            if (!IsArrayElementAccepted(element, classes) || arrayClass->elementSize <= 0)
                return false;
            int32_t n = 0;
            packer.Serialize(n);
            if (!packer.IsOk())
                return false;
            stream.AlignReadToByteBoundary();
            // A negative count is turned to 0 before the unsigned cast, which would make it huge,
            // and the product is taken in 64 bits. With n = 5 and 12-byte elements this is 60
            // bytes, so 480 unread bits are needed. Testing this before ScriptArrayNew keeps a
            // false count from causing a large allocation.
            const uint64_t bytes = uint64_t(n < 0 ? 0 : n) * uint64_t(arrayClass->elementSize);
            if (n < 0 || bytes > stream.GetNumberOfUnreadBits() / 8)
                return false;
            ScriptArray* array = ScriptArrayNew(element, n);
            if (array == nullptr)
                return false;
            keep[keptCount++] = ScriptGCHandleNew(reinterpret_cast<ScriptObject*>(array), true);
            char* data = ScriptArrayData(array);
            stream.ReadBytes(data, size_t(bytes));
            // Bytes from the stream can hold any value; a script boolean is stored as 0 or 1, so a
            // 7 becomes 1.
            if (element->byValType.code == kScriptTypeBoolean)
                for (uint64_t b = 0; b < bytes; ++b)
                    data[b] = data[b] != 0 ? 1 : 0;
            args[i] = array;
            break;
        }
        default:
            return false;
        }
        if (!packer.IsOk())
            return false;
    }
    return true;
}

// `method` is set only when 1 is returned. A return of 0 lets CallRPCOnScripts go on to the next
// component, while -1 ends its search.
int FindRPCMethod(Component& component, const char* name, ScriptMethod*& method, int logContext)
{
    method = nullptr;
    // The cast below is unchecked and relies on this test.
    if (component.GetClassID() != kScriptComponentClassID)
    {
        ErrorStringObject("RPC call failed because the observed object is not a script.", logContext);
        return -1;
    }
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    ScriptClass* klass = behaviour.GetClass();
    ScriptMethod* found = klass != nullptr ? FindMethodInClassHierarchy(klass, name) : nullptr;
    if (found != nullptr)
    {
        // A method with the right name but no attribute refuses the call outright; later
        // components are not tried.
        if (ScriptMethodHasAttribute(found, GetRPCScriptClasses().rpcAttribute))
        {
            method = found;
            return 1;
        }
        ErrorStringObject(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC "
                                       "attribute. You need to add the RPC attribute in front of the function "
                                       "declaration",
                                       name, behaviour.GetScriptClassName().c_str()),
                          logContext);
        return -1;
    }
    // With an instance the script did load and just lacks the method, which is no error yet:
    // another component may have it.
    if (behaviour.GetInstance() != nullptr)
        return 0;
    ErrorStringObject(FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name),
                      logContext);
    return -1;
}

int InvokeRPCWithArguments(MonoBehaviour& behaviour, ScriptMethod* method, NetKit::BitStream& stream,
                           const RPCCallInfo& call)
{
    ScriptObject* instance = behaviour.GetInstance();
    if (method == nullptr || instance == nullptr)
        return 0;
    // Holds the argument table, the handle table and the stored values, all released together on
    // return.
    LinearBlockAllocator storage(kArgumentBlockSize, kMemNetwork);
    const size_t count = method->parameters.size();
    // Asks for at least one entry, so a method without parameters does not request an empty block.
    void** args = storage.Allocate<void*>(count == 0 ? 1 : count);
    uint32_t* keep = storage.Allocate<uint32_t>(count == 0 ? 1 : count);
    int kept = 0;
    const bool unpacked = UnpackRPCArguments(*method, GetRPCScriptClasses(), stream, call, storage, args, keep, kept);
    int result = 0;
    if (!unpacked)
    {
        ErrorStringObject(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the "
                                       "function declaration. '%s' of '%s'.",
                                       method->name.c_str(), behaviour.GetScriptClassName().c_str()),
                          call.networkViewInstanceID);
    }
    else
    {
        ScriptObject* exception = nullptr;
        ScriptObject* returned = ScriptRuntimeInvoke(method, instance, args, &exception);
        if (exception != nullptr)
            LogScriptingException(exception, behaviour.GetInstanceID());
        else
        {
            behaviour.TryCreateAndRunCoroutine(returned, method);
            result = 1;
        }
    }
    // Reached after a failed unpack, an exception and a success alike, since handles may have been
    // taken in all three.
    for (int i = 0; i < kept; ++i)
        ScriptGCHandleFree(keep[i]);
    return result;
}

bool CallRPCOnScripts(GameObject& gameObject, const char* name, NetKit::BitStream& stream, const RPCCallInfo& call)
{
    const size_t start = stream.GetReadOffset();
    bool found = false;
    // The count is read again on each turn, as a method that ran and then threw may have changed
    // the component list.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || component->GetClassID() != kScriptComponentClassID)
            continue;
        ScriptMethod* method = nullptr;
        const int lookup = FindRPCMethod(*component, name, method, call.networkViewInstanceID);
        if (lookup == 0)
            continue;
        if (lookup < 0)
            return false;
        found = true;
        // An earlier attempt may have consumed bits; this method must decode the same arguments
        // from their start, by its own parameter types.
        stream.SetReadOffset(start);
        if (InvokeRPCWithArguments(static_cast<MonoBehaviour&>(*component), method, stream, call) == 1)
            return true;
    }
    // Reports just the name that no script had. After a failed attempt `found` is true and this
    // error is left out.
    if (!found)
        ErrorStringObject(FormatString("RPC call failed because the function '%s' does not exist in any script "
                                       "attached to'%s'",
                                       name, gameObject.GetName()),
                          call.networkViewInstanceID);
    return false;
}
