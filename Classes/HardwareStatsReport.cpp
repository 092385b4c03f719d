#include "Classes/HardwareStatsReport.h"
#include <cstdio>
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/MD5.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
const char* const kDoneKey = "StatsDone";
const char* const kEngineVersion = "4.6.6f2";

HardwareReportSettings& Settings()
{
    static HardwareReportSettings settings;
    return settings;
}

// The report's request from the moment it is made until clean-up.
WWW*& PendingReport()
{
    static WWW* report = nullptr;
    return report;
}
} // namespace

void SetHardwareReportSettings(const HardwareReportSettings& settings) { Settings() = settings; }
const HardwareReportSettings& GetHardwareReportSettings() { return Settings(); }

std::string UrlEncodeFormValue(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    static const std::string kEscaped = "@&;:<>=?\"'/\\!#%+";
    std::string out;
    for (char c : text)
    {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == ' ')
            out += '+';
        else if (b < 32 || b > 126 || kEscaped.find(c) != std::string::npos)
        {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        else
            out += c;
    }
    return out;
}

std::string TrimGraphicsVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string trimmed = version;
    trimmed.erase(at - 1, driver.size() + 1);
    return trimmed;
}

uint32_t ComputeHardwareReportFlags(bool depthTextures, bool shadowMaps, bool hasBuildSettings, bool developmentBuild)
{
    uint32_t flags = (1u << 30) | (1u << 6) | (1u << 7) | (1u << 11);
    if (depthTextures)
        flags |= 1u << 24;
    if (shadowMaps)
        flags |= 1u << 25;
    if (hasBuildSettings && developmentBuild)
        flags |= 1u;
    return flags;
}

std::string ComputeHardwareReportDigest(const std::string& salt, const HardwareReportValues& v)
{
    const std::string text = salt + v.uuid + v.os + v.cpu + v.gfxName + v.gfxVendor + TrimGraphicsVersion(v.gfxVersion, v.gfxDriver);
    MD5Digest digest;
    ComputeMD5(text.data(), text.size(), digest);
    return MD5ToHex(digest);
}

std::string BuildHardwareReportForm(const HardwareReportValues& v, const std::string& salt)
{
    char screen[64];
    std::snprintf(screen, sizeof(screen), "%u x %u", v.screenWidth, v.screenHeight);
    std::string form = "os=" + UrlEncodeFormValue(v.os);
    auto add = [&](const char* name, const std::string& value) { form += std::string("&") + name + "=" + value; };
    add("cpu", UrlEncodeFormValue(v.cpu));
    add("gfxname", UrlEncodeFormValue(v.gfxName));
    add("gfxvendor", UrlEncodeFormValue(v.gfxVendor));
    add("gfxversion", UrlEncodeFormValue(TrimGraphicsVersion(v.gfxVersion, v.gfxDriver)));
    add("gfxdriver", UrlEncodeFormValue(v.gfxDriver));
    add("cpucount", std::to_string(v.cpuCount));
    add("ram", std::to_string(v.ramMB));
    add("vram", std::to_string(v.vramMB));
    add("screen", UrlEncodeFormValue(screen));
    add("platform", std::to_string(v.platform));
    add("flags", std::to_string(v.flags));
    add("hash", ComputeHardwareReportDigest(salt, v));
    add("appId", UrlEncodeFormValue(v.appId));
    add("uuid", v.uuid);
    add("model", v.model);
    add("tevlo", v.engineVersion);
    add("build", v.build);
    return form;
}

HardwareReportValues CollectHardwareReportValues()
{
    HardwareReportValues v;
    GetOSVersionString(v.os);
    GetProcessorTypeString(v.cpu);
    v.gfxName = gGraphicsCaps.rendererName;
    v.gfxVendor = gGraphicsCaps.vendorName;
    v.gfxVersion = gGraphicsCaps.fullVersion;
    v.gfxDriver = gGraphicsCaps.driverVersion;
    v.cpuCount = QueryHardwareCPUCount();
    v.ramMB = GetPhysicalMemoryMB();
    v.vramMB = int(gGraphicsCaps.videoMemoryMB);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        v.screenWidth = unsigned(screen->GetWidth());
        v.screenHeight = unsigned(screen->GetHeight());
    }
    v.platform = GetRuntimePlatform();
    const BuildSettings* build = GetBuildSettingsPtr();
    v.flags = ComputeHardwareReportFlags(gGraphicsCaps.hasNativeDepthTexture, gGraphicsCaps.hasNativeShadowMap, build != nullptr,
        build != nullptr && build->isDebugBuild);
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        v.appId = settings->iPhoneBundleIdentifier;
    v.uuid = GetDeviceUniqueIdentifier();
    v.model = GetDeviceModel();
    v.engineVersion = kEngineVersion;
    v.build = build != nullptr ? build->GetVersion() : std::string("0.0.0");
    return v;
}

bool SendHardwareStatsReport()
{
    const HardwareReportSettings& settings = Settings();
    const PlayerSettings* player = GetPlayerSettingsPtr();
    if (settings.endpoint.empty() || settings.salt.empty() || !IsInteractiveSession() || player == nullptr || !player->enableHWStatistics)
        return false;
    if (GetPlayerPrefsBool(kDoneKey, false))
        return false;
    // Marked before anything is sent: a report is tried once per
    // installation, whatever becomes of it.
    SetPlayerPrefsBool(kDoneKey, true);
    const std::string form = BuildHardwareReportForm(CollectHardwareReportValues(), settings.salt);
    // Nothing waits for the answer or reads it; the request obeys the
    // network policy like every other.
    ReleaseHardwareStatsReport();
    PendingReport() = WWW::Create(settings.endpoint.c_str(), form.data(), int(form.size()),
        {{"Content-Type", "application/x-www-form-urlencoded"}});
    return PendingReport() != nullptr;
}

void ReleaseHardwareStatsReport()
{
    if (WWW* report = PendingReport())
    {
        PendingReport() = nullptr;
        report->Release();
    }
}

WWW* GetPendingHardwareStatsReport() { return PendingReport(); }
