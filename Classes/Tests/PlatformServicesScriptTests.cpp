// The keyboard and the device generation as scripts reach them.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Classes/KeyboardDelegate.h"
#include "Classes/NotificationStore.h"
#include "Classes/OnScreenKeyboard.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Services/PlatformServicesApi.h"

namespace
{
// As the player does, before the script runtime starts.
const bool g_Installed = (InstallPlatformServicesInternalCalls(), true);
namespace TE = TevloEngine;

// A null string becomes "<null>", so a missing string and an empty one compare differently: below,
// a destroyed keyboard's text reads "" while a destroyed notification's alert body reads "<null>".
std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "<null>"; }

// One keyboard object goes through its whole life here, and each step starts from the state the
// last one left, so the order of the calls matters. The text moves from "hi" to "hi there", back
// to "hi" on a cancel, then to "set", and finally to "".
TEST(KeyboardScripts, AKeyboardOpensKeepsItsTextAcrossHidingAndAnswersNothingOnceDestroyed)
{
    ASSERT_TRUE(g_Installed);
    HeadlessHostDriver driver(320, 480);
    // The delegate gets a pointer to a local driver, so the pointer has to be taken back before
    // the function returns, as the last lines do.
    KeyboardDelegate::SetDriver(&driver);
    EXPECT_TRUE(TE::TouchScreenKeyboard::get_isSupported());
    TE::TouchScreenKeyboard* keyboard =
        TE::TouchScreenKeyboard::OpenMultiline(ScriptStringNew("hi"), TE::TouchScreenKeyboardType::Default, true, false);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_EQ(Text(keyboard->get_text()), "hi");
    // What opening has deferred is run before any text is typed; the same is done again after the
    // keyboard is shown a second time and before the escape.
    KeyboardDelegate::Instance().RunDeferred();
    KeyboardDelegate::Instance().OnTextTyped(" there");
    // Hiding counts as done but not as a cancel: the typed text stays, and showing the keyboard
    // again clears the done state.
    keyboard->set_active(false);
    EXPECT_TRUE(keyboard->get_done());
    keyboard->set_active(true);
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_EQ(Text(keyboard->get_text()), "hi there") << "shown again, the text typed so far stays";
    // Shown again with no new text, it still was opened with "hi": a cancel
    // now gives that back.
    KeyboardDelegate::Instance().RunDeferred();
    KeyboardDelegate::Instance().OnEscape();
    EXPECT_TRUE(keyboard->get_wasCanceled());
    EXPECT_EQ(Text(keyboard->get_text()), "hi");
    keyboard->set_active(true);
    EXPECT_EQ(Text(keyboard->get_text()), "hi") << "a cancelled text is the one shown again";
    EXPECT_STREQ(KeyboardDelegate::Instance().GetPlaceholder(), "") << "the short form opens without a placeholder";
    keyboard->set_text(ScriptStringNew("set"));
    EXPECT_EQ(Text(keyboard->get_text()), "set");

    // Destroy clears m_Ptr but leaves the script object usable: the getters then answer an empty
    // text or false instead of raising, and a further Destroy or set_text has no effect.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(Text(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->Destroy();
    keyboard->set_text(ScriptStringNew("ignored"));
    // The driver is detached first, while it is still alive on this stack frame, and then the
    // shared instance goes, so the next test starts with neither.
    KeyboardDelegate::SetDriver(nullptr);
    KeyboardDelegate::DestroyInstance();
}

// The exception a call raised, as "class: message"; empty when none.
std::string Raised(const std::function<void()>& call)
{
    // Only script exceptions are turned into text; a C++ exception of another type passes through
    // to the test framework. A bad index gives "TevloEngine.TevloException: Index out of bounds."
    try
    {
        call();
    }
    catch (const ScriptException& e)
    {
        ScriptObject* exception = e.Get();
        return std::string(exception->klass->fullName.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str();
    }
    return "";
}

TEST(NotificationScripts, RemoteNotificationsAreCopiesThatOutliveTheQueue)
{
    // The store is shared by the whole process, so it is emptied on entry and again at the end;
    // the counts below are exact and rely on that.
    ResetNotificationStore();
    using V = NotificationValue;
    // Nothing queued, nothing registered.
    EXPECT_EQ(TE::NotificationServices::get_remoteNotificationCount(), 0);
    // An empty queue gives a real array of length 0, whereas a token that was never set gives
    // null, so callers have to tell the two apart.
    EXPECT_EQ(ScriptArrayLength(TE::NotificationServices::get_remoteNotifications()), 0u);
    EXPECT_EQ(TE::NotificationServices::get_deviceToken(), nullptr);
    EXPECT_EQ(Raised([] { TE::NotificationServices::GetRemoteNotification(0); }), "TevloEngine.TevloException: Index out of bounds.");

    // The two entries differ on purpose: the first has only an alert and the second only a badge,
    // so the alert body of the second must come back as null.
    QueueRemoteNotification({{"aps", V::Dictionary({{"alert", V::String("one")}})}});
    QueueRemoteNotification({{"aps", V::Dictionary({{"badge", V::Integer(3)}})}});
    ASSERT_EQ(TE::NotificationServices::get_remoteNotificationCount(), 2);
    auto* all = TE::NotificationServices::get_remoteNotifications();
    ASSERT_EQ(ScriptArrayLength(all), 2u);
    // The array holds object references, so the element address is that of a pointer-sized slot,
    // which is read once to get the object and then cast down.
    auto* first = static_cast<TE::RemoteNotification*>(*static_cast<ScriptObject**>(ScriptArrayElementAddress(all, 0, sizeof(void*))));
    auto* second = TE::NotificationServices::GetRemoteNotification(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first->get_alertBody()), "one");
    EXPECT_EQ(Text(second->get_alertBody()), "<null>") << "no alert text";
    // With two queued, the valid indices are 0 and 1; both the count itself and a negative index
    // raise.
    EXPECT_EQ(Raised([] { TE::NotificationServices::GetRemoteNotification(2); }), "TevloEngine.TevloException: Index out of bounds.");
    EXPECT_EQ(Raised([] { TE::NotificationServices::GetRemoteNotification(-1); }), "TevloEngine.TevloException: Index out of bounds.");
    // Clearing the queue leaves the fetched copies whole.
    TE::NotificationServices::ClearRemoteNotifications();
    EXPECT_EQ(TE::NotificationServices::get_remoteNotificationCount(), 0);
    EXPECT_EQ(Text(first->get_alertBody()), "one");
    first->Destroy();
    EXPECT_EQ(first->m_Ptr, nullptr);
    EXPECT_EQ(Text(first->get_alertBody()), "<null>");
    first->Destroy();
    second->Destroy();

    // A registration's token comes back as a copy of its bytes.
    TE::NotificationServices::RegisterForRemoteNotificationTypes(TE::RemoteNotificationType::Alert);
    const uint8_t token[] = {7, 8, 9};
    SetDeviceToken(token, 3);
    ScriptArray* bytes = TE::NotificationServices::get_deviceToken();
    ASSERT_EQ(ScriptArrayLength(bytes), 3u);
    // Elements are single bytes, hence the element size of 1; index 2 holds the last of 7, 8, 9.
    EXPECT_EQ(*static_cast<uint8_t*>(ScriptArrayElementAddress(bytes, 2, 1)), 9);
    ResetNotificationStore();
}

TEST(DeviceScripts, TheGenerationFollowsTheModelSetting)
{
    HostDeviceSettings settings = GetHostDeviceSettings();
    // The settings are process-wide, so a full copy is kept and written back at the end; otherwise
    // later tests would see the iPad model.
    const HostDeviceSettings saved = settings;
    // The script side and the native side use different enum types, so both are compared as int.
    EXPECT_EQ(int(TE::iPhone::get_generation()), int(kGeniPhone6)) << "the default model";
    settings.model = "iPad4,4";
    SetHostDeviceSettings(settings);
    EXPECT_EQ(int(TE::iPhone::get_generation()), int(kGeniPadMini2Gen));
    SetHostDeviceSettings(saved);
}
} // namespace
