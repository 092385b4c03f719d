// tevlo_game_prefabs <case>: the dice game's data, written by the data
// builder (-game), run by the whole player headless in a child process: a
// few frames into the first scene the check makes a copy of every prefab of
// the resource folder, lets the copies wake and start, and takes them away
// two frames later (before any of their timed calls, which wait for a room
// this scene does not have). No line may tell of a script exception, a
// missing reference or a failed load. The pictures the scripts load by path
// must be in the folder under their exact paths.
// Before that, the first save of the run starts the save library: it makes
// a copy of the registration prefab "Vx2/Vx2Init", whose waking fills the
// type registry in the registered order, and the copy is gone once it has
// started.
//   es3: the ES 3.0 device.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Classes/PlayerRun.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Type.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
constexpr long kSaveFrame = 3;
constexpr long kStartedFrame = kSaveFrame + 2;
constexpr long kMakeFrame = 10;
constexpr long kRemoveFrame = kMakeFrame + 2;
constexpr long kDoneFrame = kRemoveFrame + 2;
// Copies the enemies, the effects and the flashes are among them.
// (Resource paths are kept in lower case.)
const char* const kRequired[] = {"vx2/vx2init", "selector", "screenflash", "blackscreenflash", "skeleton", "ghostboss", "demon", "demonboss", "dofboss", "bossdeathexplosion", "dicewinexplosion", "bloodobject",
    "projectile", "charactercallout", "shield", "spriteeffect", "spellcallout"};
// Pictures by path, among them names with a space and an apostrophe.
const char* const kRequiredPictures[] = {"sprites/commonitembg", "sprites/relicitembg", "sprites/hiddenitembg", "sprites/bookhidden",
    "sprites/attacker", "sprites/medicrobe", "sprites/deflecterstaff", "sprites/spellbooks/mage's", "sprites/spellbooks/lightning knight",
    "sprites/spellbooks/slar", "sprites/spells/rollup", "sprites/spells/none"};
// The items' 49 and the spell book panel's eleven face pictures.
constexpr int kPictureCount = 60;

int Fail(const std::string& what) { return ReportCheckFailure("game prefabs", what); }

// The save library's type registry in its registered order: type name and
// one-byte key (255: none); each hash is that of the name.
const std::pair<const char*, int> kRegistry[] = {{"TevloEngine.Vector2", 10}, {"TevloEngine.Vector3", 11}, {"TevloEngine.Vector4", 12},
    {"TevloEngine.Texture2D", 17}, {"TevloEngine.Quaternion", 14}, {"TevloEngine.Mesh", 15}, {"TevloEngine.Color", 13},
    {"TevloEngine.Color32", 26}, {"TevloEngine.Material", 27}, {"TevloEngine.Rect", 29}, {"TevloEngine.Bounds", 30},
    {"TevloEngine.Transform", 16}, {"TevloEngine.BoxCollider", 22}, {"TevloEngine.CapsuleCollider", 23},
    {"TevloEngine.SphereCollider", 21}, {"TevloEngine.MeshCollider", 24}, {"System.Boolean", 9}, {"System.Byte", 0}, {"System.Char", 19},
    {"System.Decimal", 34}, {"System.Double", 8}, {"System.Single", 6}, {"System.Int32", 2}, {"System.Int64", 7}, {"System.Int16", 4},
    {"System.String", 1}, {"System.UInt32", 3}, {"System.UInt64", 20}, {"System.UInt16", 5}, {"System.Enum", 32},
    {"TevloEngine.Matrix4x4", 32}, {"TevloEngine.BoneWeight", 33}, {"TevloEngine.SkinnedMeshRenderer", 34}, {"System.SByte", 32},
    {"TevloEngine.Sprite", 31}, {"item", 255}};

// The scene objects named as a copy of the registration prefab.
int RegistrationCopies()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &ids, false);
    int copies = 0;
    for (int id : ids)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (!go->IsPersistent() && std::string(go->GetName()) == "Vx2Init(Clone)")
                ++copies;
    return copies;
}

// The first save of the run, as the game's saves are made, and what it
// leaves: the registry and the registration object.
void SaveFirst()
{
    std::printf("game prefabs: registry %s before the first save\n", Vx2TypeManager::IsFilled() ? "filled" : "empty");
    const std::vector<std::string> saved = {"first", "save"};
    std::vector<std::string> loaded;
    const bool ok = Vx2::SaveList(saved, "registrationCheck") == kVx2Ok && Vx2::LoadList("registrationCheck", loaded) == kVx2Ok && loaded == saved;
    std::printf("game prefabs: the first save %s\n", ok ? "reads back" : "fails");
    std::printf("game prefabs: %d registration objects after the first save\n", RegistrationCopies());
    const std::vector<Vx2Type> types = Vx2TypeManager::Types();
    std::string differs;
    if (types.size() != std::size(kRegistry))
        differs = std::to_string(types.size()) + " serializers";
    for (size_t i = 0; differs.empty() && i < types.size(); ++i)
        if (std::string(types[i].typeName) != kRegistry[i].first || types[i].key != kRegistry[i].second ||
            types[i].hash != Vx2Type::GetHash(kRegistry[i].first))
            differs = "row " + std::to_string(i + 1) + " is " + types[i].typeName + " key " + std::to_string(types[i].key);
    std::printf("game prefabs: registry %s\n", differs.empty() ? "in the registered order" : ("differs: " + differs).c_str());
}

class MakeEveryPrefab : public ShellFrameObserver
{
public:
    void AfterFrame(long frame) override
    {
        if (frame == kSaveFrame)
            SaveFirst();
        if (frame == kStartedFrame)
            std::printf("game prefabs: %d registration objects once started\n", RegistrationCopies());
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
    MakeEveryPrefab observer;
    return RunGamePlayer(work, "es3", kDoneFrame + 2, &observer);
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
    if (const std::string failure = ChildRunFailure(status, output, "a prefab reported: ", {"registered from code"}); !failure.empty())
        return Fail(failure);
    for (const char* line : {"game prefabs: registry empty before the first save", "game prefabs: the first save reads back",
             "game prefabs: 1 registration objects after the first save", "game prefabs: registry in the registered order",
             "game prefabs: 0 registration objects once started"})
        if (!OutputHasLine(output, line))
            return Fail(std::string("no line \"") + line + "\"");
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
