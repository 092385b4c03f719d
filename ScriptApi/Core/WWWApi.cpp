// The native side of the internal calls of TevloEngine.WWW, which are
// declared in the class's member list and expanded here.
#include "ScriptApi/Core/WWWApi.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Network/WWW.h"

namespace
{
constexpr const char* kDisposed = "WWW class has already been disposed.";
constexpr const char* kCachedData = "WWWCached data can only be accessed using the assetBundle property!";

::WWW& HeldDownload(ScriptingObjectPtr self)
{
    void* download = self != nullptr ? GetScriptingPointerField(self) : nullptr;
    if (download == nullptr)
        RaiseNullExceptionFormatted("%s", kDisposed);
    return *static_cast<::WWW*>(download);
}

ScriptingArrayPtr NewByteArray(const uint8_t* bytes, uint64_t size)
{
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptGetCorlib().byteClass, 1, int(size));
    if (array == nullptr)
        RaiseTevloException("WWW.bytes: no array of %llu bytes could be made", static_cast<unsigned long long>(size));
    if (size > 0 && bytes != nullptr)
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 1), bytes, size_t(size));
    return array;
}
} // namespace

WWWHeaders PairScriptHeaders(ScriptArray* headers)
{
    WWWHeaders map;
    const uintptr_t count = ScriptArrayLength(headers);
    auto* names = static_cast<ScriptArrayOf<ScriptString*>*>(headers);
    // Name at an even index, its value after it; a later pair replaces an
    // earlier one, and a last name without a value is left out.
    for (uintptr_t i = 0; i + 1 < count; i += 2)
        map[ScriptingStringArgToCpp(names->Data()[i])] = ScriptingStringArgToCpp(names->Data()[i + 1]);
    return map;
}

void NativeWWWInit(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptArray* postData, ScriptArray* headers)
{
    ScriptingNullCheck(self);
    const WWWHeaders map = PairScriptHeaders(headers);
    const std::string text = ScriptingStringArgToCpp(url);
    const char* body = nullptr;
    int length = -1;
    if (postData != nullptr)
    {
        length = int(ScriptArrayLength(postData));
        body = reinterpret_cast<const char*>(static_cast<ScriptArrayOf<uint8_t>*>(postData)->Data());
    }
    // A second InitWWW lets the first download go rather than losing it.
    if (auto* previous = static_cast<::WWW*>(GetScriptingPointerField(self)))
        previous->Release();
    SetScriptingPointerField(self, ::WWW::Create(text.c_str(), body, length, map));
}

void NativeWWWDestroy(ScriptingObjectPtr self, bool cancel)
{
    if (self == nullptr)
        return;
    auto* download = static_cast<::WWW*>(GetScriptingPointerField(self));
    SetScriptingPointerField(self, nullptr);
    if (download == nullptr)
        return;
    if (cancel)
        download->Cancel();
    download->Release();
}

bool NativeWWWIsDone(ScriptingObjectPtr self) { return HeldDownload(self).IsDone(); }

ScriptingStringPtr NativeWWWError(ScriptingObjectPtr self)
{
    const char* error = HeldDownload(self).GetError();
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

ScriptingStringPtr NativeWWWResponseHeaders(ScriptingObjectPtr self) { return ScriptingStringNew(HeldDownload(self).GetResponseHeaders().c_str()); }

ScriptingArrayPtr NativeWWWBytes(ScriptingObjectPtr self)
{
    ::WWW& download = HeldDownload(self);
    if (download.GetType() == 2)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    if (download.GetSecurityPolicy() != 1)
        RaiseSecurityException("No valid crossdomain policy available to allow access");
    if (!download.IsDataComplete())
        return NewByteArray(nullptr, 0);
    // Done: the bytes no longer move.
    return NewByteArray(download.GetData(), download.GetData() != nullptr ? download.GetSize() : 0);
}

ScriptingObjectPtr NativeWWWAudioClip(ScriptingObjectPtr self, bool threeD, bool stream, bool compressed, int32_t audioType)
{
    ::WWW& download = HeldDownload(self);
    IAudio* audio = GetAudioInterface();
    if (audio == nullptr)
        return nullptr;
    if (download.GetType() == 2)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    return ObjectToScriptingObject(static_cast<Object*>(audio->CreateAudioClip(&download, threeD, stream, compressed, audioType)));
}

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_WWW_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetWWWBindings, TEVLO_WWW_MEMBERS)
} // namespace TevloEngine
