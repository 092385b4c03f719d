/*
 * Downloads a fixed set of things from a web server inside the player and prints what came of
 * each, as one coroutine that goes through the requests, the archives and then a streamed sound.
 * The component's start creates the coroutine object and hands it to the engine, which drives it
 * through MoveNext. Each step does a little work, leaves in `current` what to wait for (a
 * download, or null for a frame) and returns true until the tour is over. All progress between
 * steps is kept in the coroutine's own fields.
 */
#include "Tools/DefaultScripts/WebTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Core/WWWForm.h"

namespace
{
using namespace TevloEngine;

// A null string becomes "none", so the report lines need no null checks of their own; an empty
// string stays empty.
std::string Utf8(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string("none"); }

// One request of the tour: a path below the base address and, for a POST,
// the form's fields.
struct TourRequest
{
    const char* name;
    const char* path;
    const char* const* fields; // name, value, ..., null; null for a GET
};
const char* const kFormFields[] = {"player", "tevlo one", "score", "10", nullptr};
const TourRequest kRequests[] = {
    {"get", "/echo?tour=get", nullptr},
    {"post", "/echo?tour=post", kFormFields},
    {"missing", "/status/404", nullptr},
};
// Sizes the request array and also marks the end of the request phase in MoveNext, so both follow
// the table when a row is added.
constexpr int kRequestCount = int(sizeof(kRequests) / sizeof(kRequests[0]));

struct WebTour;

// The tour's coroutine: starts every request, then yields each until done;
// then the archives, one at a time.
struct WebTourRoutine : ScriptObject
{
    WebTour* owner;
    ScriptArrayOf<WWW*>* requests;
    ScriptObject* current;
    // -1 before the first step, then the index of the request to yield next; kRequestCount when
    // all are yielded but not yet reported, and one more once they are.
    int32_t next;
    // The archive fetched now (null between two), its index, and whether the
    // coroutine has resumed from it yet.
    WWW* archive;
    int32_t archiveIndex;
    int32_t resumed;
    // The sound fetched last, its streamed clip and the source that plays
    // it, and how far its step has come (0: not asked for, 1: arriving, the
    // stream not started yet, 2: yielded, 3: done).
    WWW* sound;
    AudioClip* streamed;
    AudioSource* speaker;
    int32_t soundStep;

    bool MoveNext();
    // Both steps return true when the coroutine should pause on `current`, and false when their
    // phase has nothing left to do.
    bool NextArchiveStep();
    bool SoundStep();
    ScriptObject* get_Current() { return current; }
    void Reset() {}
};

struct WebTour : MonoBehaviour
{
    ScriptString* baseUrl;

    void Start()
    {
        auto* r = static_cast<WebTourRoutine*>(ScriptObjectNew(ScriptClassSlot<WebTourRoutine>::klass));
        r->owner = this;
        // The negative value makes the first MoveNext create the requests; from 0 it would index
        // an array that was never made.
        r->next = -1;
        // WebTourRoutine does not derive from IEnumeratorObject in C++; it counts as an enumerator
        // through the interface RegisterClasses declares for it.
        StartCoroutine(reinterpret_cast<IEnumeratorObject*>(r));
    }

    WWW* Request(const TourRequest& request)
    {
        const std::string url = Utf8(baseUrl) + request.path;
        auto* www = static_cast<WWW*>(ScriptObjectNew(ScriptClassSlot<WWW>::klass));
        if (request.fields == nullptr)
        {
            www->Construct(ScriptStringNew(url.c_str()));
            return www;
        }
        WWWForm* form = WWWForm::New();
        // Name and value are stepped over together, so the closing null must stand where a name
        // would: kFormFields gives "player" and "score" their values, then stops at index 4.
        for (const char* const* f = request.fields; *f != nullptr; f += 2)
            form->AddField(ScriptStringNew(f[0]), ScriptStringNew(f[1]));
        www->ConstructWithForm(ScriptStringNew(url.c_str()), form);
        return www;
    }

    static void Report(const TourRequest& request, WWW* www)
    {
        std::string text = Utf8(www->get_text());
        // Keeps the report on one line. Each character is replaced on its own, so a CR LF pair
        // prints as "||".
        for (char& c : text)
            if (c == '\n' || c == '\r')
                c = '|';
        ScriptString* key = ScriptStringNew("CONTENT-TYPE");
        WWWHeaderDictionary* headers = www->get_responseHeaders();
        const int32_t entry = ScriptHashedFind(headers, &key);
        const std::string type = entry >= 0 ? Utf8(*static_cast<ScriptString**>(ScriptHashedValueAt(headers, entry))) : "none";
        ConsolePrintf("WebTour: %s text=%s bytes=%u type=%s error=%s\n", request.name, text.c_str(),
            unsigned(ScriptArrayLength(www->get_bytes())), type.c_str(), Utf8(www->get_error()).c_str());
    }
};

// Takes one archive through several calls: the first creates and yields it, the next reports the
// resumption, and later ones poll a frame apart until there are bytes. A finished archive loops
// straight round to start its successor in the same call. Once the index reaches the count, every
// further call returns false at once, which lets MoveNext go on to the sound.
bool WebTourRoutine::NextArchiveStep()
{
    for (;;)
    {
        if (archive == nullptr)
        {
            if (archiveIndex >= kWebTourArchiveCount)
                return false;
            // new WWW(url), yielded: the coroutine resumes once it is done.
            const std::string url = Utf8(owner->baseUrl) + WebTourArchivePath(kWebTourArchives[archiveIndex]);
            // For archiveIndex 1 the part after the base address is
            // "/archive/stored?split=13&hold=2000".
            archive = static_cast<WWW*>(ScriptObjectNew(ScriptClassSlot<WWW>::klass));
            archive->Construct(ScriptStringNew(url.c_str()));
            resumed = 0;
            current = archive;
            return true;
        }
        const char* name = kWebTourArchives[archiveIndex].name;
        if (resumed == 0)
        {
            // Polling passes through here again on later frames; the flag keeps the resumed line
            // to one per archive.
            resumed = 1;
            ConsolePrintf("WebTour: %s resumed isDone=%s error=%s\n", name, archive->get_isDone() ? "true" : "false",
                Utf8(archive->get_error()).c_str());
        }
        // The bytes are there once the whole body is.
        const uintptr_t bytes = ScriptArrayLength(archive->get_bytes());
        if (bytes == 0)
        {
            current = nullptr;
            return true;
        }
        ConsolePrintf("WebTour: %s whole bytes=%u error=%s\n", name, unsigned(bytes), Utf8(archive->get_error()).c_str());
        archive->Dispose();
        // The null sends the loop back to its creating branch, and the raised index picks the
        // archive made there.
        archive = nullptr;
        ++archiveIndex;
    }
}

bool WebTourRoutine::SoundStep()
{
    if (soundStep == 0)
    {
        // The streamed 2D clip is asked for at once, before any byte has
        // come; its source tries to play it every frame until it starts.
        const std::string url = Utf8(owner->baseUrl) + kWebTourSoundPath;
        sound = static_cast<WWW*>(ScriptObjectNew(ScriptClassSlot<WWW>::klass));
        sound->Construct(ScriptStringNew(url.c_str()));
        streamed = sound->GetAudioClip(false, true);
        // Without a clip no audio source is added; the next step then skips playing and prints
        // clip=no.
        if (streamed != nullptr)
        {
            streamed->set_name(ScriptStringNew(kWebTourSoundClipName));
            speaker = owner->get_gameObject()->AddComponent<AudioSource>();
            speaker->set_clip(streamed);
        }
        soundStep = 1;
        current = nullptr;
        return true;
    }
    if (soundStep == 1)
    {
        current = nullptr;
        // A stream has a sound once it plays: its length is known then.
        if (streamed != nullptr && !sound->get_isDone())
        {
            speaker->Play();
            // A zero length leaves soundStep at 1, so the next frame tries again. The retries also
            // end once the download is done, whatever length the clip has by then.
            if (streamed->get_length() == 0.0f)
                return true;
        }
        ConsolePrintf("WebTour: sound streamed isDone=%s clip=%s length=%.3f\n", sound->get_isDone() ? "true" : "false",
            streamed != nullptr ? "yes" : "no", streamed != nullptr ? double(streamed->get_length()) : 0.0);
        // Then the whole download, yielded.
        soundStep = 2;
        current = sound;
        return true;
    }
    if (soundStep != 2)
        return false;
    // Set before `sound` is disposed and cleared, so that the next call returns false ahead of any
    // use of it.
    soundStep = 3;
    current = nullptr;
    AudioClip* whole = sound->get_audioClip();
    ConsolePrintf("WebTour: sound whole isDone=%s error=%s clip=%s length=%.3f\n", sound->get_isDone() ? "true" : "false",
        Utf8(sound->get_error()).c_str(), whole != nullptr ? "yes" : "no", whole != nullptr ? double(whole->get_length()) : 0.0);
    sound->Dispose();
    sound = nullptr;
    return true;
}

// With three requests, the first three calls yield requests 0, 1 and 2 and leave `next` at 1, 2
// and 3. The fourth reports them all, sets `next` to 4 and starts the first archive; from then on
// calls go directly to the archive and sound steps.
bool WebTourRoutine::MoveNext()
{
    if (next < 0)
    {
        requests = static_cast<ScriptArrayOf<WWW*>*>(ScriptArrayNew(ScriptClassSlot<WWW>::klass, kRequestCount));
        // All requests are created before the first is yielded, so one may finish while another is
        // waited for; the reports still come in table order.
        for (int i = 0; i < kRequestCount; ++i)
            ScriptArraySetReference(requests, uintptr_t(i), owner->Request(kRequests[i]));
        next = 0;
    }
    // Resumed once the yielded download is done: the next one, or the report.
    if (next < kRequestCount)
    {
        current = requests->Data()[next++];
        return true;
    }
    current = nullptr;
    if (next == kRequestCount)
    {
        for (int i = 0; i < kRequestCount; ++i)
        {
            WebTour::Report(kRequests[i], requests->Data()[i]);
            // Comes after the report, which still reads the text, headers, bytes and error.
            requests->Data()[i]->Dispose();
        }
        // Moving past kRequestCount keeps later calls from reporting disposed downloads again. The
        // fields below get their starting values here, before the archive and sound steps first
        // read them.
        ++next;
        archive = nullptr;
        archiveIndex = 0;
        sound = nullptr;
        streamed = nullptr;
        speaker = nullptr;
        soundStep = 0;
    }
    if (NextArchiveStep())
        return true;
    if (SoundStep())
        return true;
    current = nullptr;
    ConsolePrintf("WebTour: done\n");
    // Without an input manager the tour still ends, only without asking the player to quit.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
    return false;
}

void RegisterClasses(ScriptImage* image)
{
    // MoveNext, get_Current and Reset are the enumerator interface's members, marked virtual so
    // that calls through the interface reach them.
    ScriptClassBuilder<WebTourRoutine>(image, "", "WebTour/TourIterator", ScriptGetCorlib().objectClass)
        .Field("owner", &WebTourRoutine::owner, kScriptFieldPrivate)
        .Field("requests", &WebTourRoutine::requests, kScriptFieldPrivate)
        .Field("current", &WebTourRoutine::current, kScriptFieldPrivate)
        .Field("next", &WebTourRoutine::next, kScriptFieldPrivate)
        .Field("archive", &WebTourRoutine::archive, kScriptFieldPrivate)
        .Field("archiveIndex", &WebTourRoutine::archiveIndex, kScriptFieldPrivate)
        .Field("resumed", &WebTourRoutine::resumed, kScriptFieldPrivate)
        .Field("sound", &WebTourRoutine::sound, kScriptFieldPrivate)
        .Field("streamed", &WebTourRoutine::streamed, kScriptFieldPrivate)
        .Field("speaker", &WebTourRoutine::speaker, kScriptFieldPrivate)
        .Field("soundStep", &WebTourRoutine::soundStep, kScriptFieldPrivate)
        .Method<&WebTourRoutine::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&WebTourRoutine::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&WebTourRoutine::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(ScriptGetCorlib().enumeratorInterface);
    ScriptClassBuilder<WebTour>(image, "", kWebTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("baseUrl", &WebTour::baseUrl)
        .Method<&WebTour::Start>("Start", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterWebTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    // A failure leaves g_Image null, so a later call tries to register again; only a success is
    // kept.
    g_Image = ScriptRegisterAssembly(kWebTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kWebTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
