#pragma once
#include <cstdint>
#include <string>

// The one-time report of the hardware the player runs on: a form posted to
// the statistics service with a salted digest the service checks. Both the
// address and the salt are settings that are empty here, which keeps the
// report off; tests set them to a server of their own.
struct HardwareReportSettings
{
    std::string endpoint;
    std::string salt;
};
void SetHardwareReportSettings(const HardwareReportSettings& settings);
const HardwareReportSettings& GetHardwareReportSettings();

// What the report tells, in the form's order.
struct HardwareReportValues
{
    std::string os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    unsigned screenWidth = 0, screenHeight = 0;
    int platform = 0;
    uint32_t flags = 0;
    std::string appId, uuid, model, engineVersion, build;
};

// A form value: spaces as "+", control bytes, bytes above 126 and the
// punctuation that has a meaning in forms and addresses as "%xx".
std::string UrlEncodeFormValue(const std::string& text);
// The version text without the driver text and the character before it,
// when the driver text is found at index 2 or later.
std::string TrimGraphicsVersion(const std::string& version, const std::string& driver);
// Bits 6, 7, 11 and 30 always; 24 with depth textures, 25 with shadow-map
// comparison; bits 0 to 3 from the build (bit 0: a development build).
uint32_t ComputeHardwareReportFlags(bool depthTextures, bool shadowMaps, bool hasBuildSettings, bool developmentBuild);
// MD5 of the salt, the device identifier, the system, the processor and the
// graphics renderer, vendor and trimmed version, in that order.
std::string ComputeHardwareReportDigest(const std::string& salt, const HardwareReportValues& values);
// The form text; `values.gfxVersion` is trimmed here.
std::string BuildHardwareReportForm(const HardwareReportValues& values, const std::string& salt);

// The values of this machine, the graphics device and the player's data.
HardwareReportValues CollectHardwareReportValues();

// Once per installation, during graphics start-up: when the session is
// interactive, the player settings allow it, the settings name a service
// and "StatsDone" is not "yes", marks it "yes" first and posts the report
// through the web request layer. True when a report was started.
bool SendHardwareStatsReport();
// At player clean-up: drops the report's request, finished or not.
void ReleaseHardwareStatsReport();
// The report's request until clean-up; null when none was made (tests).
class WWW;
WWW* GetPendingHardwareStatsReport();
