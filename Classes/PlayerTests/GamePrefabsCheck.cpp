// tevlo_game_prefabs <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process: a
// few frames into the first scene the check makes a copy of every prefab of
// the resource folder, lets the copies wake and start, and takes them away
// two frames later (before any of their timed calls, which wait for a room
// this scene does not have). No line may tell of a script exception, a
// missing reference or a failed load. The pictures the scripts load by path
// must be in the folder under their exact paths.
//   es3: the ES 3.0 device.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/GameChecks/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
constexpr long kMakeFrame = 10;
constexpr long kRemoveFrame = kMakeFrame + 2;
constexpr long kDoneFrame = kRemoveFrame + 2;
// Copies the enemies, the effects and the flashes are among them.
// (Resource paths are kept in lower case.)
const char* const kRequired[] = {"selector", "screenflash", "blackscreenflash", "skeleton", "ghostboss", "demon", "demonboss", "dofboss", "bossdeathexplosion", "dicewinexplosion", "bloodobject",
    "projectile", "charactercallout", "shield", "spriteeffect", "spellcallout"};
// Pictures by path, among them names with a space and an apostrophe.
const char* const kRequiredPictures[] = {"sprites/commonitembg", "sprites/relicitembg", "sprites/hiddenitembg", "sprites/bookhidden",
    "sprites/attacker", "sprites/medicrobe", "sprites/deflecterstaff", "sprites/spellbooks/mage's", "sprites/spellbooks/lightning knight",
    "sprites/spellbooks/slar"};
constexpr int kPictureCount = 49;

int Fail(const std::string& what) { return ReportCheckFailure("game prefabs", what); }

class MakeEveryPrefab : public ShellFrameObserver
{
public:
    void AfterFrame(long frame) override
    {
        if (frame == kMakeFrame)
        {
            ResourceManager* resources = GetResourceManagerPtr();
            if (resources == nullptr)
            {
                std::printf("game prefabs: no resource folder\n");
                return;
            }
            int pictures = 0;
            for (const auto& [path, asset] : resources->GetContainer())
            {
                Object* picture = asset;
                if (picture != nullptr && picture->IsDerivedFromClassID(Sprite::kClassID))
                {
                    ++pictures;
                    std::printf("game prefabs: picture '%s'\n", path.c_str());
                }
            }
            std::printf("game prefabs: %d pictures\n", pictures);
            for (const auto& [path, asset] : resources->GetContainer())
            {
                Object* object = asset;
                if (object == nullptr || !object->IsDerivedFromClassID(GameObject::kClassID))
                    continue;
                Object* copy = InstantiateObject(*object);
                if (copy == nullptr)
                {
                    std::printf("game prefabs: could not copy '%s'\n", path.c_str());
                    continue;
                }
                m_Copies.push_back(copy->GetInstanceID());
                std::printf("game prefabs: made '%s'\n", path.c_str());
            }
        }
        if (frame == kRemoveFrame)
            for (int id : m_Copies)
                if (Object* copy = Object::FindObjectByInstanceID(id))
                    DestroyObjectChecked(copy, false);
        if (frame == kDoneFrame)
            std::printf("game prefabs: ran\n");
    }

private:
    std::vector<int> m_Copies;
};

int RunChild(const std::string& work)
{
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", std::to_string(kDoneFrame + 2)};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    MakeEveryPrefab observer;
    return RunPlayer(int(argv.size() - 1), argv.data(), &observer);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return RunChild(argv[2]);
    if (argc != 2 || std::string(argv[1]) != "es3")
        return Fail("usage: tevlo_game_prefabs es3");
    const std::string work = CheckRootFolder() + "/game_prefabs_es3";
    if (const std::string failure = BuildGameData(work, "es3"); !failure.empty())
        return Fail(failure);
    std::string output;
    const int status = RunChildShowingOutput({argv[0], "--child", work}, {}, output);
    if (const std::string failure = ChildRunFailure(status, output, "a prefab reported: "); !failure.empty())
        return Fail(failure);
    for (const char* name : kRequired)
        if (!OutputHasLine(output, std::string("game prefabs: made '") + name + "'"))
            return Fail(std::string("no copy of '") + name + "'");
    for (const char* path : kRequiredPictures)
        if (!OutputHasLine(output, std::string("game prefabs: picture '") + path + "'"))
            return Fail(std::string("no picture '") + path + "'");
    if (!OutputHasLine(output, "game prefabs: " + std::to_string(kPictureCount) + " pictures"))
        return Fail("the resource folder does not hold the " + std::to_string(kPictureCount) + " pictures");
    if (!OutputHasLine(output, "game prefabs: ran"))
        return Fail("the copies did not start");
    std::printf("game prefabs: every prefab made and run\n");
    return 0;
}
