/*
 * Answers what the program asks about its device, partly from settings and partly from the host.
 * The model text in the settings decides the generation, and the generation decides the screen
 * density and the scaled resolutions; the version text is compared piece by piece for range
 * checks. The device identifier is kept in a file in the library folder and cached in memory, so a
 * change of that folder also drops the cached value. One mutex guards the shared state, and
 * getters hand out copies.
 */
#include "Platform/Host/DeviceInfo.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
// Guards the three globals below. It is not recursive, so a function must let go of it before
// calling another one here that locks.
std::mutex g_Mutex;
HostDeviceSettings g_Settings;
std::string g_LibraryOverride;
std::string g_DeviceID;

// The number after the comma of "Name<major>,<minor>"; -1 when absent.
int MinorNumber(const char* model)
{
    // "iPad2,5" gives 5; "iPad2," and "iPad" both give -1.
    const char* comma = std::strchr(model, ',');
    if (comma == nullptr || !std::isdigit(static_cast<unsigned char>(comma[1])))
        return -1;
    return std::atoi(comma + 1);
}

bool ReadWholeSmallFile(const std::string& path, std::string& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // Longer than the 36 characters of an identifier on purpose: a file with anything after them,
    // even a newline, reads as 37 or more and fails IsUUIDText.
    char buffer[64];
    const size_t read = std::fread(buffer, 1, sizeof(buffer), file);
    std::fclose(file);
    out.assign(buffer, read);
    return true;
}

// The canonical text form of a version-4 UUID.
bool MakeRandomUUID(std::string& out)
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes)))
        return false;
    // The high four bits of byte 6 hold the version and the top two of byte 8 the variant: 0xAB
    // becomes 0x4B, and 0xFF becomes 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    // 32 hex digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1],
        bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13],
        bytes[14], bytes[15]);
    out = text;
    return true;
}

bool IsUUIDText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Written to a temporary name and renamed, so a crash never leaves half an
// identifier behind.
void StoreIdentifier(const std::string& path, const std::string& id)
{
    const std::string temporary = path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // empty file. A failure is not reported: the caller still has its identifier, and a file
    // already at the path stays as it was.
    const bool written = write(fd, id.data(), id.size()) == ssize_t(id.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}
} // namespace

void SetHostDeviceSettings(const HostDeviceSettings& settings)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Settings = settings;
}

HostDeviceSettings GetHostDeviceSettings()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Settings;
}

DeviceGeneration DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return kGenUnknown;
    // -1 when no digit follows the comma, which the "less than" tests below take as the lowest
    // variant.
    const int n = MinorNumber(model);
    if (std::strcmp(model, "iPhone2,1") == 0)
        return kGeniPhone3GS;
    if (StartsWith(model, "iPhone3,"))
        return kGeniPhone4;
    if (StartsWith(model, "iPhone4,"))
        return kGeniPhone4S;
    // "iPhone5,2" is a 5 and "iPhone5,3" a 5C.
    if (StartsWith(model, "iPhone5,"))
        return n < 3 ? kGeniPhone5 : kGeniPhone5C;
    if (StartsWith(model, "iPhone6,"))
        return kGeniPhone5S;
    if (StartsWith(model, "iPhone7,2"))
        return kGeniPhone6;
    if (StartsWith(model, "iPhone7,1"))
        return kGeniPhone6Plus;
    static const char* const kPods[] = {"iPod1,1", "iPod2,1", "iPod3,1", "iPod4,1"};
    static const DeviceGeneration kPodGenerations[] = {kGeniPodTouch1Gen, kGeniPodTouch2Gen, kGeniPodTouch3Gen, kGeniPodTouch4Gen};
    for (int i = 0; i < 4; ++i)
    {
        if (std::strcmp(model, kPods[i]) == 0)
            return kPodGenerations[i];
    }
    if (StartsWith(model, "iPod5,"))
        return kGeniPodTouch5Gen;
    if (std::strcmp(model, "iPad1,1") == 0)
        return kGeniPad1Gen;
    if (StartsWith(model, "iPad2,"))
        return n < 5 ? kGeniPad2Gen : kGeniPadMini1Gen;
    if (StartsWith(model, "iPad3,"))
        return n < 4 ? kGeniPad3Gen : kGeniPad4Gen;
    // Minor numbers up to 3 are the full-size iPad, 4 to 6 the second mini, and 7 upwards the
    // third.
    if (StartsWith(model, "iPad4,"))
        return n < 4 ? kGeniPad5Gen : (n <= 6 ? kGeniPadMini2Gen : kGeniPadMini3Gen);
    if (StartsWith(model, "iPad5,") && n >= 3)
        return kGeniPadAir2;
    // The bare family names must come after the exact models, since they match those too.
    // "iPhone9,1" ends here as an unknown iPhone.
    if (StartsWith(model, "iPhone"))
        return kGeniPhoneUnknown;
    if (StartsWith(model, "iPad"))
        return kGeniPadUnknown;
    if (StartsWith(model, "iPod"))
        return kGeniPodTouchUnknown;
    return kGenUnknown;
}

float ScreenDPIForGeneration(int generation)
{
    // An unknown member of a known family still gets a usual density for it; a generation not
    // listed gives -1.
    switch (generation)
    {
    case kGeniPhone:
    case kGeniPhone3G:
    case kGeniPhone3GS:
    case kGeniPodTouch1Gen:
    case kGeniPodTouch2Gen:
    case kGeniPodTouch3Gen:
    case kGeniPadMini1Gen:
        return 163.0f;
    case kGeniPad1Gen:
    case kGeniPad2Gen:
        return 132.0f;
    case kGeniPhone4:
    case kGeniPodTouch4Gen:
    case kGeniPhone4S:
    case kGeniPhone5:
    case kGeniPodTouch5Gen:
    case kGeniPhone5C:
    case kGeniPhone5S:
    case kGeniPadMini2Gen:
    case kGeniPhone6:
    case kGeniPadMini3Gen:
    case kGeniPhoneUnknown:
    case kGeniPodTouchUnknown:
        return 326.0f;
    case kGeniPad3Gen:
    case kGeniPad4Gen:
    case kGeniPad5Gen:
    case kGeniPadAir2:
    case kGeniPadUnknown:
        return 264.0f;
    case kGeniPhone6Plus:
        return 401.0f;
    default:
        return -1.0f;
    }
}

std::string GetDeviceModel()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Settings.model;
}

// The temporary string lives until the end of the full expression, so its pointer holds for the
// whole call.
DeviceGeneration GetHostDeviceGeneration() { return DeviceGenerationForModel(GetDeviceModel().c_str()); }
float GetScreenDPI() { return ScreenDPIForGeneration(GetHostDeviceGeneration()); }

std::string GetDeviceSystemName()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Settings.systemName;
}

std::string GetDeviceSystemVersion()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Settings.systemVersion;
}

void GetOSVersionString(std::string& text) { text = GetDeviceSystemName() + " " + GetDeviceSystemVersion(); }

void GetProcessorTypeString(std::string& text)
{
    utsname name{};
    text = ::uname(&name) == 0 && name.machine[0] != '\0' ? std::string(name.machine) : std::string("UNKNOWN");
}

// Answers -1, 0 or 1. "8.10" is above "8.9" because 10 and 9 compare as numbers, and a null text
// counts as empty, which equals "0".
int CompareVersionText(const char* a, const char* b)
{
    // Each dotted piece compares as a number; a missing or non-numeric piece
    // counts as 0, so "8" equals "8.0".
    const char* pa = a != nullptr ? a : "";
    const char* pb = b != nullptr ? b : "";
    while (*pa != '\0' || *pb != '\0')
    {
        // An end that stays at the start marks a piece without a number, and the step below then
        // skips the rest of that text.
        char* endA = const_cast<char*>(pa);
        char* endB = const_cast<char*>(pb);
        const unsigned long pieceA = std::isdigit(static_cast<unsigned char>(*pa)) ? std::strtoul(pa, &endA, 10) : 0;
        const unsigned long pieceB = std::isdigit(static_cast<unsigned char>(*pb)) ? std::strtoul(pb, &endB, 10) : 0;
        if (pieceA != pieceB)
            return pieceA < pieceB ? -1 : 1;
        // On to the next piece: past the number and its dot, or to the end.
        pa = *endA == '.' ? endA + 1 : (endA == pa ? pa + std::strlen(pa) : endA);
        pb = *endB == '.' ? endB + 1 : (endB == pb ? pb + std::strlen(pb) : endB);
        // A suffix ends the comparison for its text: "8.0b2" stops at the b and so equals "8.0".
        if (*pa != '\0' && !std::isdigit(static_cast<unsigned char>(*pa)))
            pa += std::strlen(pa);
        if (*pb != '\0' && !std::isdigit(static_cast<unsigned char>(*pb)))
            pb += std::strlen(pb);
    }
    return 0;
}

bool IsEmulatedVersionInRange(const char* minimum, const char* maximum)
{
    // The minimum is included and the maximum is not: from "8.0" to "9.0", version 8.4 is inside
    // and 9.0 outside.
    const std::string version = GetDeviceSystemVersion();
    return CompareVersionText(version.c_str(), minimum) >= 0 && CompareVersionText(version.c_str(), maximum) < 0;
}

bool IsEmulatedVersionAtLeast(const char* version) { return CompareVersionText(GetDeviceSystemVersion().c_str(), version) >= 0; }

void TargetResolutionFor(int targetResolution, int generation, int screenWidth, int screenHeight, int& width, int& height)
{
    float scale = 1.0f;
    // 5, 6 and 7 are fixed sizes that ignore the screen; 3 and 4 scale it by generation, and other
    // values keep it as it is. For 3, a first iPad of 768 x 1024 gives 384 x 512.
    switch (targetResolution)
    {
    case 5:
        width = 320;
        height = 480;
        return;
    case 6:
        width = 640;
        height = 960;
        return;
    case 7:
        width = 768;
        height = 1024;
        return;
    case 3:
        scale = generation == kGeniPhone4 ? 0.6f : (generation == kGeniPad1Gen ? 0.5f : 0.75f);
        break;
    case 4:
        scale = generation == kGeniPhone4 ? 0.8f : (generation == kGeniPad1Gen ? 0.75f : 1.0f);
        break;
    default:
        break;
    }
    // The cast drops the fraction: 1334 * 0.75 = 1000.5 becomes 1000.
    width = int(float(screenWidth) * scale);
    height = int(float(screenHeight) * scale);
}

std::string GetSearchPathFolder(int directoryKind)
{
    switch (directoryKind)
    {
    case 9: return GetDocumentsFolder();
    case 5: return GetLibraryFolder();
    case 13: return GetCachesFolder();
    default: return std::string();
    }
}

std::string GetDocumentsFolder() { return GetPersistentDataPath(); }
std::string GetCachesFolder() { return GetTemporaryCachePath(); }

std::string GetLibraryFolder()
{
    std::string folder;
    {
        // Held just for the copy, so that no directory is created under the lock.
        std::lock_guard<std::mutex> lock(g_Mutex);
        folder = g_LibraryOverride;
    }
    if (folder.empty())
    {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // A relative value is passed over in favour of HOME. An override, by contrast, is used as
        // given, with no subfolder added.
        if (config != nullptr && config[0] == '/')
            folder = JoinPath(config, "tevlo");
        else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
            folder = JoinPath(JoinPath(home, ".config"), "tevlo");
        else
            return std::string();
    }
    // Created on demand; an empty answer means there is no usable folder.
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

void OverrideLibraryFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_LibraryOverride = folder;
    // The cached identifier came from the former folder; the next request reads or makes one in
    // the new folder.
    g_DeviceID.clear();
}

void ResetDeviceIdentifierCache()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_DeviceID.clear();
}

std::string GetDeviceUniqueIdentifier()
{
    {
        // Released before GetLibraryFolder is called, which locks the same mutex and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (!g_DeviceID.empty())
            return g_DeviceID;
    }
    std::string id;
    const std::string folder = GetLibraryFolder();
    const std::string path = folder.empty() ? std::string() : JoinPath(folder, "device-id");
    std::string stored;
    // A missing or malformed file leads to a new identifier that replaces it. Without a folder the
    // new one is kept in memory alone and lasts until the cache is cleared or the process ends.
    if (!path.empty() && ReadWholeSmallFile(path, stored) && IsUUIDText(stored))
        id = stored;
    else if (MakeRandomUUID(id) && !path.empty())
        StoreIdentifier(path, id);
    std::lock_guard<std::mutex> lock(g_Mutex);
    // If no random bytes could be had this is empty, which counts as not cached, so the next call
    // tries again.
    g_DeviceID = id;
    return id;
}

bool ExcludePathFromBackup(const char* path)
{
    // True when stat can reach the path, false for null; the file itself is not changed.
    struct stat info;
    return path != nullptr && stat(path, &info) == 0;
}

int QueryHardwareCPUCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, so callers get at least 1.
    return count > 0 ? int(count) : 1;
}
