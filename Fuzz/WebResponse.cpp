// A server's response is outside input: any status, any header lines, any
// declared length and body chunks of any size, in any order with the ends of
// a transfer, go through the connection delegate's events into a download.
// Nothing may crash, progress stays within [0, 1], the bytes kept are the
// bytes delivered (never past the size cap), and a download ends once. A
// finished download then goes through the script side: the header parser,
// the charset choice and the text decoding, and the bytes as a header block
// of their own through the parser.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Fuzz/FuzzRuntime.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Player/PlayerBindings.h"

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Number() { return uint32_t(Byte()) | uint32_t(Byte()) << 8; }
    std::string Text()
    {
        const size_t length = Byte() % 64;
        std::string text;
        for (size_t i = 0; i < length && More(); ++i)
            text += char(Byte());
        return text;
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    InstallScriptingBridge();
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallPlayerInternalCalls();
    GetMessageDispatcher().Initialize();
    InitializeScriptingRuntime();
    if (RegisterTevloEngineAssembly() == nullptr)
        abort();
    InstallWebRequests();
    // Small enough that inputs reach it.
    SetMaxDownloadSize(4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    // The download's transfer is never pumped: its delegate gets the events
    // the connection would deliver.
    WWW* download = WWW::Create("http://u:p@127.0.0.1:9/x?y#z", nullptr, -1, {});
    auto* host = static_cast<iPhoneWWW*>(download);
    if (host->GetHostDelegate() == nullptr)
        abort();
    TevloWWWConnectionDelegate& delegate = *static_cast<TevloWWWConnectionDelegate*>(host->GetHostDelegate());
    uint64_t delivered = 0;
    bool ended = false;
    while (in.More() && !ended && !download->IsDone())
    {
        switch (in.Byte() % 6)
        {
        case 0:
        {
            std::vector<std::pair<std::string, std::string>> headers;
            for (int n = in.Byte() % 8; n > 0; --n)
                headers.emplace_back(in.Text(), in.Text());
            const int64_t declared = int64_t(in.Number()) * int64_t(in.Number()) - 1;
            delegate.OnResponse(in.Byte() & 1, int(in.Number()) - 100, headers, declared);
            break;
        }
        case 1:
        {
            const std::string chunk = in.Text();
            delegate.OnData(chunk.data(), chunk.size());
            delivered += chunk.size();
            break;
        }
        case 2: delegate.OnUploadProgress(int64_t(in.Number()) - 5, int64_t(in.Number()) - 5); break;
        case 3:
        {
            std::string user, password;
            delegate.OnCredentialChallenge(in.Text(), user, password);
            break;
        }
        case 4: delegate.OnFailure(in.Text()); ended = true; break;
        default: delegate.OnFinished(); ended = true; break;
        }
        const float progress = download->GetProgress();
        const float upload = download->GetUploadProgress();
        if (!(progress >= 0.0f && progress <= 1.0f) || !(upload >= 0.0f && upload <= 1.0f))
            abort();
        if (download->GetSize() > GetMaxDownloadSize() || download->GetSize() > delivered)
            abort();
        (void)download->GetError();
        (void)download->GetResponseHeaders();
        (void)download->GetTimeRemaining();
        (void)download->GetExpectedSize();
    }
    // The script side reads what the download kept; what it raises (a
    // download that is not done) stays in script code.
    namespace TE = TevloEngine;
    auto* script = static_cast<TE::WWW*>(ScriptObjectNew(ScriptClassSlot<TE::WWW>::klass));
    download->Retain();
    SetScriptingPointerField(script, download);
    try
    {
        TE::WWWHeaderDictionary* headers = script->get_responseHeaders();
        if (headers == nullptr)
            abort();
        ScriptString* text = script->get_text();
        if (text == nullptr)
            abort();
    }
    catch (const ScriptException&)
    {
    }
    script->DestroyWWW(false);
    ScriptString* block = ScriptStringNewWithLength(reinterpret_cast<const char*>(data), size);
    try
    {
        if (TE::WWW::ParseHTTPHeaderString(block) == nullptr)
            abort();
    }
    catch (const ScriptException&)
    {
        abort();
    }
    download->Release();
    return 0;
}
