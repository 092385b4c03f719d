// tevlo_item_screens <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process. On
// the base screen (levelSelect) the bag, the gambling table and the shop are
// opened: the bag brought to the camera and started, the table and the shop
// through the base screen's controller as their buttons open them. The bag
// lays out its equipment, the table rolls its two dice (the roll its chance
// button asks for), takes their landing and closes back into the base
// screen on its accept button, the shop shows its panel and closes on Back.
// Screenshots of the three are read back: the window, the landed dice faces
// and the shop's panel must be on the screen.
//   es3, es2: the ES 3.0 and ES 2.0 devices (es2 data allows no other);
//   es3_threaded: ES 3.0 behind the threaded client.
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Screens/BaseScreen.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
// The first scene is in after a few frames; the base screen loaded then fades in
// over 1.25 s, and the windows open once that is over.
constexpr long kLoadFrame = 10;
constexpr long kOpenFrame = 110;
// Frames the run may take at most before it gives up on a step.
constexpr long kLastFrame = 1200;

constexpr const char* kCheck = "item screens";

int Fail(const std::string& what) { return ReportCheckFailure(kCheck, what); }

ScriptString* S(const char* text) { return ScriptStringNew(text); }

template<class F>
bool Script(F&& code)
{
    return RunScript(kCheck, code);
}

class OpenTheScreens : public ShellFrameObserver
{
public:
    explicit OpenTheScreens(std::string prefix) : m_Prefix(std::move(prefix)) {}

    void AfterFrame(long frame) override
    {
        m_Frame = frame;
        if (frame == kLoadFrame)
            Load("levelSelect");
        if (frame >= kOpenFrame && !m_Failed && m_Stage != kDone)
            if (!Script([&] { Step(frame); }))
                m_Failed = true;
        if (frame == kLastFrame && m_Stage != kDone)
            std::printf("item screens: stalled at stage %d\n", int(m_Stage));
    }

    // A second of the base screen after the shop closed, for what it may
    // still log.
    bool Finished() const override { return m_Stage == kDone && m_Frame >= m_DoneFrame + 60; }

private:
    void Load(const char* scene)
    {
        if (!StartSceneLoad(scene))
            std::printf("item screens: no scene '%s' in the build\n", scene);
    }

    template<class T>
    T* On(const char* name)
    {
        TE::GameObject* object = TE::GameObject::Find(S(name));
        T* found = object != nullptr ? object->GetComponent<T>() : nullptr;
        if (found == nullptr)
        {
            std::printf("item screens: missing the script of %s\n", name);
            m_Failed = true;
        }
        return found;
    }

    // The window at the camera, as its button brings it in.
    static void ToCamera(TE::Component* window)
    {
        const TE::Vector3 camera = TE::Camera::get_main()->get_transform()->get_position();
        window->get_transform()->set_position(TE::Vector3{camera.x, camera.y, 0.0f});
    }
    static void Away(TE::Component* window) { window->get_transform()->set_position(TE::Vector3{0.0f, -5.0f, 0.0f}); }

    void Step(long frame)
    {
        switch (m_Stage)
        {
        case kOpening:
            std::printf("item screens: in '%s'\n", GetLoadedLevelName().c_str());
            m_Bag = On<inventory>("inventoryWindow");
            m_Table = On<gambleBehavior>("gambleWindow");
            m_Base = On<baseBehavior>("logicHolder");
            m_Shop = TE::GameObject::Find(S("shopWindow"));
            if (m_Failed)
                return;
            ToCamera(m_Bag);
            m_Bag->inventoryOpened();
            m_At = frame;
            m_Stage = kBagOpen;
            break;
        case kBagOpen:
            if (frame == m_At + 30)
            {
                Shot("inventory", frame);
                Report("bagPanel", m_Bag->get_gameObject(), 1.6f, -1.0f);
            }
            if (frame == m_At + 40)
            {
                m_Bag->inventoryClosed();
                Away(m_Bag);
                m_Base->clickDetected(m_Base->gambleBTN);
                m_At = frame;
                m_Stage = kTableOpening;
            }
            break;
        case kTableOpening:
            if (m_Table->readyToRoll && frame > m_At + 30)
            {
                m_Table->rollBTNpressed();
                m_At = frame;
                m_Stage = kRolling;
            }
            break;
        case kRolling:
            if (!m_Table->diceRolling && frame > m_At + 5)
            {
                std::printf("item screens: rolled %d against %d to %d\n", m_Table->playerRoll, m_Table->goalRollLow, m_Table->goalRollHigh);
                Shot("gamble", frame + 10);
                m_Stage = kTableShot;
                m_At = frame;
            }
            break;
        case kTableShot:
            if (frame == m_At + 10)
            {
                Report("gambleDie1", m_Table->die1, 0.0f, 0.0f);
                Report("gambleDie2", m_Table->die2, 0.0f, 0.0f);
            }
            if (frame == m_At + 20)
            {
                // Quit, or Claim after a win: either way the table closes
                // back into the base screen, which shows its buttons again.
                m_Table->acceptBTNpressed();
                std::printf("item screens: table closed %d, window at %g\n", int(!m_Base->gambleOpen),
                    m_Table->get_transform()->get_position().y);
                m_Base->clickDetected(m_Base->shopBTN);
                m_At = frame;
                m_Stage = kShopOpen;
            }
            break;
        case kShopOpen:
            if (frame == m_At + 30)
            {
                Shot("shop", frame);
                Report("shopPanel", m_Shop, -1.6f, -1.0f);
                std::printf("item screens: shop open %d\n", int(m_Base->shopOpen));
            }
            if (frame == m_At + 40)
            {
                m_Base->clickDetected(m_Base->backBTN);
                std::printf("item screens: shop closed %d\n", int(!m_Base->shopOpen));
                m_Stage = kDone;
                m_DoneFrame = frame;
            }
            break;
        default:
            break;
        }
    }

    // The screen point of a place beside an object, top row first.
    void Report(const char* what, TE::GameObject* object, float dx, float dy)
    {
        TE::Vector3 world = object->get_transform()->get_position();
        world.x += dx;
        world.y += dy;
        ReportScreenPoint(kCheck, what, world);
    }
    void Shot(const char* name, long frame) { TakeShot(kCheck, m_Prefix, name, frame); }

    enum Stage
    {
        kOpening,
        kBagOpen,
        kTableOpening,
        kRolling,
        kTableShot,
        kShopOpen,
        kDone
    };
    std::string m_Prefix;
    inventory* m_Bag = nullptr;
    gambleBehavior* m_Table = nullptr;
    baseBehavior* m_Base = nullptr;
    TE::GameObject* m_Shop = nullptr;
    Stage m_Stage = kOpening;
    bool m_Failed = false;
    long m_At = 0;
    long m_Frame = 0;
    long m_DoneFrame = 0;
};

int RunChild(const std::string& work, const std::string& prefix, const std::string& which)
{
    OpenTheScreens observer(prefix);
    return RunGamePlayer(work, which, kLastFrame + 1, &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], argv[4]);
    std::string which, work;
    const std::string start = StartDeviceCheck(argc, argv, "usage: tevlo_item_screens es3|es2|es3_threaded", "item_screens", which, work);
    if (!start.empty())
        return Fail(start);
    const std::string root = CheckRootFolder();
    const std::string prefix = root + "/items-" + which + "-";
    std::string output;
    const int status = RunChildShowingOutput({argv[0], "--child", work, prefix, which}, {}, output);
    if (const std::string failure = ChildRunFailure(status, output, "the screens reported: ", {"stalled"}); !failure.empty())
        return Fail(failure);
    for (const char* line : {"item screens: in 'levelSelect'", "item screens: rolled ", "item screens: table closed 1, window at -5",
             "item screens: shop open 1", "item screens: shop closed 1"})
        if (OutputLinesContaining(output, {line}).empty())
            return Fail(std::string("no line \"") + line + "\"");
    RgbImage shots[3];
    const char* names[3] = {"inventory", "gamble", "shop"};
    for (int i = 0; i < 3; ++i)
        if (!ReadScreenShot(prefix + names[i] + ".png", shots[i]))
            return Fail(std::string("no screenshot of the ") + names[i]);
    // The bag's panel beside its slots, a landed die's pale face between its
    // middle and its top row (no face has a pip there), the shop's panel.
    const Rgb panel{70, 60, 100}, face{250, 220, 150}, shop{110, 80, 50};
    const std::string checks[] = {
        ExpectPixel(kCheck, output, "inventory", shots[0], "bagPanel", 0, 0, panel, true),
        ExpectPixel(kCheck, output, "gamble", shots[1], "gambleDie1", 0, -6, face, true),
        ExpectPixel(kCheck, output, "gamble", shots[1], "gambleDie2", 0, -6, face, true),
        ExpectPixel(kCheck, output, "shop", shots[2], "shopPanel", 0, 0, shop, true),
    };
    for (const std::string& failed : checks)
        if (!failed.empty())
            return Fail(failed);
    std::printf("item screens: %s: the bag, the gambling table and the shop opened, rolled and read back\n", which.c_str());
    return 0;
}
