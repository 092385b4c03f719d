#pragma once
#include <string>

// The device the game believes it runs on, and the host's folders. A desktop
// has no hardware model of the original devices, so the model, the OS text
// and the emulated OS version are settings (HostDeviceSettings); the tables
// that turn a model into a generation and a screen density are the device's
// own.

// The engine's device generations.
enum DeviceGeneration : int
{
    kGenUnknown = 0,
    kGeniPhone = 1,
    kGeniPhone3G = 2,
    kGeniPhone3GS = 3,
    kGeniPodTouch1Gen = 4,
    kGeniPodTouch2Gen = 5,
    kGeniPodTouch3Gen = 6,
    kGeniPad1Gen = 7,
    kGeniPhone4 = 8,
    kGeniPodTouch4Gen = 9,
    kGeniPad2Gen = 10,
    kGeniPhone4S = 11,
    kGeniPad3Gen = 12,
    kGeniPhone5 = 13,
    kGeniPodTouch5Gen = 14,
    kGeniPadMini1Gen = 15,
    kGeniPad4Gen = 16,
    kGeniPhone5C = 17,
    kGeniPhone5S = 18,
    kGeniPad5Gen = 19,
    kGeniPadMini2Gen = 20,
    kGeniPhone6 = 21,
    kGeniPhone6Plus = 22,
    kGeniPadMini3Gen = 23,
    kGeniPadAir2 = 24,
    kGeniPhoneUnknown = 10001,
    kGeniPadUnknown = 10002,
    kGeniPodTouchUnknown = 10003,
};

struct HostDeviceSettings
{
    // The hardware model string the device would report.
    std::string model = "iPhone7,2";
    std::string systemName = "iPhone OS";
    // The emulated OS version: it steers the rendering-API choice, the launch
    // image names and the keyboard's workaround.
    std::string systemVersion = "8.2";
};
// Replaces the settings; the device identifier is kept.
void SetHostDeviceSettings(const HostDeviceSettings& settings);
HostDeviceSettings GetHostDeviceSettings();

DeviceGeneration DeviceGenerationForModel(const char* model);
// Dots per inch of a generation; -1 for kGenUnknown.
float ScreenDPIForGeneration(int generation);

std::string GetDeviceModel();
DeviceGeneration GetHostDeviceGeneration();
// -1 for a model the table does not know.
float GetScreenDPI();
std::string GetDeviceSystemName();
std::string GetDeviceSystemVersion();
// "name version" of the device's system: one text for scripts and for the
// hardware report alike.
void GetOSVersionString(std::string& text);
// The machine's architecture name, or "UNKNOWN" when the system gives none.
void GetProcessorTypeString(std::string& text);

// Numeric comparison of dotted versions ("8.10" after "8.9"): <0, 0, >0.
int CompareVersionText(const char* a, const char* b);
// True when minimum <= the emulated version < maximum.
bool IsEmulatedVersionInRange(const char* minimum, const char* maximum);
bool IsEmulatedVersionAtLeast(const char* version);

// The rendering size for the player settings' target resolution on a screen
// of the given size (pixels).
void TargetResolutionFor(int targetResolution, int generation, int screenWidth, int screenHeight, int& width, int& height);

// A random identifier made on first use and kept in the library folder, so
// it lasts as long as the installation; nothing of the hardware goes into it.
std::string GetDeviceUniqueIdentifier();
// Forgets the identifier read (tests that move the library folder).
void ResetDeviceIdentifierCache();

// Documents and caches are the engine's user folders; the library folder
// ($XDG_CONFIG_HOME/tevlo) keeps what the player owns apart from the game's
// files: the preferences and the device identifier. Empty when there is no
// home.
std::string GetDocumentsFolder();
std::string GetCachesFolder();
std::string GetLibraryFolder();
// Tests point the library folder into a scratch directory; empty restores it.
void OverrideLibraryFolder(const std::string& folder);
// Backups do not exist here: every path may stay as it is.
bool ExcludePathFromBackup(const char* path);

int QueryHardwareCPUCount();

// The device queries under their own names, beside the Get forms the
// engine calls. The vendor identifier is the installation's identifier
// above (nothing of a vendor account exists here).
inline std::string QueryHardwareModel() { return GetDeviceModel(); }
inline DeviceGeneration QueryDeviceGeneration() { return GetHostDeviceGeneration(); }
inline std::string QueryDeviceID() { return GetDeviceUniqueIdentifier(); }
inline std::string QueryVendorID() { return GetDeviceUniqueIdentifier(); }
inline std::string QuerySystemName() { return GetDeviceSystemName(); }
inline std::string QuerySystemVersion() { return GetDeviceSystemVersion(); }
// The user folder of a directory kind: 9 documents, 5 library, 13 caches;
// empty for any other kind.
std::string GetSearchPathFolder(int directoryKind);
