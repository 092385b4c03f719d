// The keyboard and the device generation as scripts reach them.
#include <gtest/gtest.h>
#include "Classes/KeyboardDelegate.h"
#include "Classes/OnScreenKeyboard.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/PlatformServicesApi.h"

namespace
{
// As the player does, before the script runtime starts.
const bool g_Installed = (InstallPlatformServicesInternalCalls(), true);
namespace TE = TevloEngine;

std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "<null>"; }

TEST(KeyboardScripts, AKeyboardOpensKeepsItsTextAcrossHidingAndAnswersNothingOnceDestroyed)
{
    ASSERT_TRUE(g_Installed);
    HeadlessHostDriver driver(320, 480);
    KeyboardDelegate::SetDriver(&driver);
    EXPECT_TRUE(TE::TouchScreenKeyboard::get_isSupported());
    TE::TouchScreenKeyboard* keyboard =
        TE::TouchScreenKeyboard::OpenMultiline(ScriptStringNew("hi"), TE::TouchScreenKeyboardType::Default, true, false);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_EQ(Text(keyboard->get_text()), "hi");
    KeyboardDelegate::Instance().RunDeferred();
    KeyboardDelegate::Instance().OnTextTyped(" there");
    keyboard->set_active(false);
    EXPECT_TRUE(keyboard->get_done());
    keyboard->set_active(true);
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_EQ(Text(keyboard->get_text()), "hi there") << "shown again, the text typed so far stays";
    EXPECT_STREQ(KeyboardDelegate::Instance().GetPlaceholder(), "") << "the short form opens without a placeholder";
    keyboard->set_text(ScriptStringNew("set"));
    EXPECT_EQ(Text(keyboard->get_text()), "set");

    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(Text(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->Destroy();
    keyboard->set_text(ScriptStringNew("ignored"));
    KeyboardDelegate::SetDriver(nullptr);
    KeyboardDelegate::DestroyInstance();
}

TEST(DeviceScripts, TheGenerationFollowsTheModelSetting)
{
    HostDeviceSettings settings = GetHostDeviceSettings();
    const HostDeviceSettings saved = settings;
    EXPECT_EQ(int(TE::iPhone::get_generation()), int(kGeniPhone6)) << "the default model";
    settings.model = "iPad4,4";
    SetHostDeviceSettings(settings);
    EXPECT_EQ(int(TE::iPhone::get_generation()), int(kGeniPadMini2Gen));
    SetHostDeviceSettings(saved);
}
} // namespace
