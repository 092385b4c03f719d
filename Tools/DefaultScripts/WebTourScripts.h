#pragma once
#include <string>

struct ScriptImage;

// Registers "WebTourScripts.dll": the game script `WebTour`, whose
// serialized field `baseUrl` names a web server. At its start it makes the
// requests of its table against that server (a GET, a form POST, a missing
// page) and waits for each in a coroutine; then it prints, per request,
// "WebTour: <name> text=<text, line ends as '|'> bytes=<count>
// type=<CONTENT-TYPE> error=<error or none>".
// Then it fetches the streamed archives of kWebTourArchives, one after the
// other: it yields each download and, once resumed, prints
// "WebTour: <name> resumed isDone=<true|false> error=<error or none>"; it
// waits a frame at a time until the whole body is there and prints
// "WebTour: <name> whole bytes=<count> error=<error or none>". Then it
// fetches the sound at kWebTourSoundPath (served like an archive, its tail
// held), asks at once for its streamed 2D clip (GetAudioClip(false, true)),
// named kWebTourSoundClipName, and has an audio source on its own game
// object try to play it every frame until it starts, then prints
// "WebTour: sound streamed isDone=<true|false> clip=<yes|no>
// length=<seconds>"; it yields the download and prints "WebTour: sound whole
// isDone=<true|false> error=<error or none> clip=<yes|no> length=<seconds>"
// for its WWW.audioClip. Last it prints "WebTour: done" and asks the player
// to quit.
// Registers once; later calls return the same image.
ScriptImage* RegisterWebTourScriptsAssembly();
constexpr const char* kWebTourScriptsAssembly = "WebTourScripts.dll";
constexpr const char* kWebTourClassName = "WebTour";

// The sound's path below the base address: the server's archive "tour.wav",
// sent 4,096 bytes at a time, its last 2,000 held back like an archive's.
constexpr const char* kWebTourSoundArchive = "tour.wav";
constexpr const char* kWebTourSoundPath = "/archive/tour.wav?split=4096&hold=2000";
constexpr const char* kWebTourSoundClipName = "web tour sound";

// One archive of the tour: the server's archive of that name, sent in
// deliveries of `split` bytes, its last kWebTourHeldBytes held back until
// whoever runs the server lets them go. The next archive is fetched only
// once the whole body of this one has come, so one tail waits at a time.
struct WebTourArchive
{
    const char* name;
    const char* archive;
    unsigned split;
};
constexpr unsigned kWebTourHeldBytes = 2000;
constexpr WebTourArchive kWebTourArchives[] = {
    {"stored-1", "stored", 1},
    {"stored-13", "stored", 13},
    {"stored-4096", "stored", 4096},
    {"stored-131071", "stored", 131071},
    {"lzma-1", "lzma", 1},
    {"lzma-13", "lzma", 13},
    {"lzma-4096", "lzma", 4096},
    {"lzma-131071", "lzma", 131071},
    {"damaged-1", "damaged", 1},
    {"damaged-13", "damaged", 13},
    {"damaged-4096", "damaged", 4096},
    {"damaged-131071", "damaged", 131071},
};
constexpr int kWebTourArchiveCount = int(sizeof(kWebTourArchives) / sizeof(kWebTourArchives[0]));

// The archive's path below the base address.
inline std::string WebTourArchivePath(const WebTourArchive& archive)
{
    return std::string("/archive/") + archive.archive + "?split=" + std::to_string(archive.split) + "&hold=" +
        std::to_string(kWebTourHeldBytes);
}
