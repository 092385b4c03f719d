#pragma once
#include <cstdint>

class WWW;

// What engine parts beside the web requests (the audio module's clips made
// from downloads) may do with a download they were handed: hold it, read
// the bytes received so far under its data lock, and ask how far it is.
// The web requests fill the table when they start; without them every
// entry is null and such parts make nothing of a download.
struct WebDownloadAccess
{
    void (*retain)(WWW* download) = nullptr;
    void (*release)(WWW* download) = nullptr;
    void (*lockData)(WWW* download) = nullptr;
    void (*unlockData)(WWW* download) = nullptr;
    // Under the data lock: the bytes received so far and their count.
    const uint8_t* (*data)(WWW* download) = nullptr;
    uint64_t (*size)(WWW* download) = nullptr;
    // The length the response declared; 0 when it declared none.
    uint64_t (*expectedSize)(WWW* download) = nullptr;
    // The transfer has ended, done or failed.
    bool (*isDownloadingDone)(WWW* download) = nullptr;
    const char* (*url)(WWW* download) = nullptr;

    bool IsInstalled() const { return retain != nullptr; }
};
void SetWebDownloadAccess(const WebDownloadAccess& access);
const WebDownloadAccess& GetWebDownloadAccess();
