// tevlo_battle_room <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process. The
// map scene is loaded, its room screen opened on a mystery-room node, and a
// player's taps go through the engine's input: the roll button pressed and
// released over its collider, then, once the dice have landed, the accept
// button. Screenshots of the open room, the landed dice and the opened chest
// are read back: the room's backdrop and the landed dice faces must be on
// the screen where the scene puts them, and so must the roll and accept
// buttons once they have grown from nothing; exactly one chest opens and the
// room closes after the accept.
//   es3, es2: the ES 3.0 and ES 2.0 devices (es2 data allows no other);
//   es3_threaded: ES 3.0 behind the threaded client.
#include <cstdio>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/dialogBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ScreenShot.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace TE = TevloEngine;

namespace
{
// The first scene is in after a few frames; the map loaded then fades in
// over 1.25 s, and the room opens once that is over.
constexpr long kLoadFrame = 10;
constexpr long kOpenFrame = 110;
// Frames the run may take at most before it gives up on a step.
constexpr long kLastFrame = 1200;

constexpr const char* kCheck = "battle room";

int Fail(const std::string& what) { return ReportCheckFailure(kCheck, what); }

ScriptString* S(const char* text) { return ScriptStringNew(text); }

template<class F>
bool Script(F&& code)
{
    return RunScript(kCheck, code);
}


bool Shown(TE::GameObject* button)
{
    return button->get_transform()->get_position().y < 3.0f && button->get_transform()->get_localScale().x >= 0.99f;
}

class PlayTheRoom : public ShellFrameObserver
{
public:
    explicit PlayTheRoom(std::string prefix) : m_Prefix(std::move(prefix)) {}

    void AfterFrame(long frame) override
    {
        m_Frame = frame;
        if (frame == kLoadFrame)
            Load("map");
        if (frame == kOpenFrame)
            Script([&] { Open(); });
        if (m_Room == nullptr || m_Failed)
            return;
        Script([&] { Step(frame); });
    }

    // A second of the map after the room closed, for what it may still log.
    bool Finished() const override { return m_Stage == kDone && m_Frame >= m_DoneFrame + 60; }

private:
    void Load(const char* scene)
    {
        if (!StartSceneLoad(scene))
            std::printf("battle room: no scene '%s' in the build\n", scene);
    }

    // A mystery-room node beside the map's figure, entered as the map
    // enters a node.
    void Open()
    {
        std::printf("battle room: in '%s'\n", GetLoadedLevelName().c_str());
        TE::GameObject* screen = TE::GameObject::Find(S("eventScreen"));
        m_Room = screen != nullptr ? screen->GetComponent<eventBehavior>() : nullptr;
        if (m_Room == nullptr)
        {
            std::printf("battle room: missing the room controller\n");
            m_Failed = true;
            return;
        }
        auto* node = static_cast<TE::GameObject*>(ScriptObjectNew(ScriptClassSlot<TE::GameObject>::klass));
        node->ConstructWithName(S("mysteryNode"));
        m_Node = ScriptGCHandleNew(node, true);
        nodeBehavior* kind = node->AddComponent<nodeBehavior>();
        kind->whatAmI = S("event");
        if (mapScreenBehavior* map = m_Room->theMapScript; map != nullptr && map->playerNodeLocation == nullptr)
            map->playerNodeLocation = node;
        m_Room->eventTriggered(node);
        m_Stage = kWaitForRoll;
    }

    void Step(long frame)
    {
        switch (m_Stage)
        {
        case kWaitForRoll:
            if (Shown(m_Room->rollBTN))
            {
                Shot("open", frame);
                Report("rollBTN", m_Room->rollBTN);
                // A stretch of the backdrop's wall between two pillars,
                // below the plate of the story's line.
                const TE::Vector3 camera = TE::Camera::get_main()->get_transform()->get_position();
                ReportPoint("backdrop", TE::Vector3{camera.x - 1.0f, camera.y + 0.75f, 0.0f});
                m_Stage = kTapRoll;
            }
            break;
        case kTapRoll:
            // The picture is of the next presented frame: a tap sent with
            // the request would hide the button before it is taken.
            if (!IsScreenShotRequested())
            {
                Tap(m_Room->rollBTN, frame);
                m_Stage = kWaitForLanding;
            }
            break;
        case kWaitForLanding:
            Release(frame);
            if (m_Room->rollsLeftBeforeCalc == 0 && Shown(m_Room->acceptBTN) && m_Pressed < 0)
            {
                dialogBehavior* dialog = m_Room->dialogScript;
                std::printf("battle room: landed %d + %d = %d, result %d\n", dialogDieValue(dialog->die1), dialogDieValue(dialog->die2),
                    m_Room->dialogRoll, dialog->currentResult);
                Shot("landed", frame);
                Report("acceptBTN", m_Room->acceptBTN);
                Report("dialogDie1", dialog->die1);
                Report("dialogDie2", dialog->die2);
                m_Stage = kTapAccept;
            }
            break;
        case kTapAccept:
            if (!IsScreenShotRequested())
            {
                Tap(m_Room->acceptBTN, frame);
                m_Stage = kWaitForChest;
            }
            break;
        case kWaitForChest:
            Release(frame);
            if (m_Pressed < 0 && ++m_Waited == 40)
            {
                Shot("accepted", frame);
                dialogBehavior* dialog = m_Room->dialogScript;
                int opened = 0;
                for (TE::GameObject* chest : {dialog->evilTreasure, dialog->basicTreasure, dialog->bestTreasure})
                    if (TE::Object::op_Implicit(chest))
                        if (awardBehavior* award = chest->GetComponent<awardBehavior>(); award != nullptr && award->opened)
                            ++opened;
                std::printf("battle room: chests opened %d of result %d\n", opened, dialog->currentResult);
                m_Stage = kWaitForClose;
            }
            break;
        case kWaitForClose:
            // The room closes two seconds after the accept and the node is
            // captured: the room screen goes back above the map.
            if (!m_Room->eventActive && m_Room->get_transform()->get_position().y > 4.0f)
            {
                std::printf("battle room: closed at frame %ld\n", frame);
                m_Stage = kDone;
                m_DoneFrame = frame;
            }
            break;
        default:
            break;
        }
        if (frame == kLastFrame && m_Stage != kDone)
            std::printf("battle room: stalled at stage %d\n", int(m_Stage));
    }

    static int dialogDieValue(TE::GameObject* die)
    {
        auto* d = die != nullptr ? die->GetComponent<dialogDieBehavior>() : nullptr;
        return d != nullptr ? d->rollValue : -1;
    }

    void ReportPoint(const char* what, TE::Vector3 world) { ReportScreenPoint(kCheck, what, world); }
    void Report(const char* what, TE::GameObject* object) { ReportPoint(what, object->get_transform()->get_position()); }

    // Down over the object now, up over it the next frame: the engine's
    // mouse step sends the messages to the collider under the pointer.
    void Tap(TE::GameObject* target, long frame)
    {
        const TE::Vector3 world = target->get_transform()->get_position();
        const Vector3f point = ScreenPointOf(world);
        GetInputManager().SetMousePosition(Vector2f(point.x, point.y));
        GetInputManager().SetKeyState(kMouseButtonKeyCode, true);
        m_Pressed = frame;
    }
    void Release(long frame)
    {
        if (m_Pressed >= 0 && frame > m_Pressed)
        {
            GetInputManager().SetKeyState(kMouseButtonKeyCode, false);
            m_Pressed = -1;
        }
    }

    void Shot(const char* name, long frame) { TakeShot(kCheck, m_Prefix, name, frame); }

    enum Stage
    {
        kOpening,
        kWaitForRoll,
        kTapRoll,
        kWaitForLanding,
        kTapAccept,
        kWaitForChest,
        kWaitForClose,
        kDone
    };
    std::string m_Prefix;
    eventBehavior* m_Room = nullptr;
    uint32_t m_Node = 0;
    Stage m_Stage = kOpening;
    bool m_Failed = false;
    long m_Pressed = -1;
    int m_Waited = 0;
    long m_Frame = 0;
    long m_DoneFrame = 0;
};

int RunChild(const std::string& work, const std::string& prefix, const std::string& which)
{
    PlayTheRoom observer(prefix);
    return RunGamePlayer(work, which, kLastFrame + 1, &observer);
}

// The picture `shot` must show `expected` a few pixels off the reported
// point of `what` (away from the plate's printed label).
std::string Expect(const std::string& output, const std::string& shot, const RgbImage& image, const std::string& what, int dx, int dy,
    Rgb expected, bool equal)
{
    return ExpectPixel(kCheck, output, shot, image, what, dx, dy, expected, equal);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3], argv[4]);
    std::string which, work;
    const std::string start = StartDeviceCheck(argc, argv, "usage: tevlo_battle_room es3|es2|es3_threaded", "battle_room", which, work);
    if (!start.empty())
        return Fail(start);
    const std::string root = CheckRootFolder();
    const std::string prefix = root + "/room-" + which + "-";
    std::string output;
    const int status = RunChildShowingOutput({argv[0], "--child", work, prefix, which}, {}, output);
    if (const std::string failure = ChildRunFailure(status, output, "the room reported: ", {"stalled"}); !failure.empty())
        return Fail(failure);
    for (const char* line : {"battle room: in 'map'", "battle room: chests opened 1 of result"})
        if (OutputLinesContaining(output, {line}).empty())
            return Fail(std::string("no line \"") + line + "\"");
    if (OutputLinesContaining(output, {"battle room: closed at frame"}).empty())
        return Fail("the room did not close after the accept");
    RgbImage shots[3];
    const char* names[3] = {"open", "landed", "accepted"};
    for (int i = 0; i < 3; ++i)
        if (!ReadScreenShot(prefix + names[i] + ".png", shots[i]))
            return Fail(std::string("no screenshot of the ") + names[i] + " room");
    // The first backdrop's wall where no part of the room covers it, and a
    // landed dialog die's pale face between its middle and its top row,
    // where no face has a pip.
    // The roll and accept plates once grown, left of their printed word and
    // inside their edge on the game's own 1136x640 screen (a plate 0.48
    // wide is 96 pixels there);
    // the roll button flashes between its plate and the darker pressed one.
    const Rgb wall{100, 40, 40}, face{250, 220, 150}, rollPlate{240, 170, 60}, rollPressed{168, 119, 42}, acceptPlate{80, 190, 100};
    std::string rollShown = Expect(output, "open", shots[0], "rollBTN", -40, 0, rollPlate, true);
    if (!rollShown.empty() && Expect(output, "open", shots[0], "rollBTN", -40, 0, rollPressed, true).empty())
        rollShown.clear();
    const std::string checks[] = {
        Expect(output, "open", shots[0], "backdrop", 0, 0, wall, true),
        rollShown,
        Expect(output, "landed", shots[1], "acceptBTN", -40, 0, acceptPlate, true),
        Expect(output, "landed", shots[1], "dialogDie1", 0, -8, face, true),
        Expect(output, "landed", shots[1], "dialogDie2", 0, -8, face, true),
        Expect(output, "accepted", shots[2], "backdrop", 0, 0, wall, true),
    };
    for (const std::string& failed : checks)
        if (!failed.empty())
            return Fail(failed);
    std::printf("battle room: %s: the room opened, rolled and accepted through taps, its screens read back\n", which.c_str());
    return 0;
}
