// tevlo_player_broken_resources <case>: the default data with objects linked
// wrongly in the resource folder (the data builder's -brokenLinks <kind>
// -brokenLinksIn resourcefolder.assets, every kind in turn), each run by the whole
// player in a child process. A few frames in, the child loads every object
// of "broken/" by path, as a script's load does (the object and what it
// names are read then, not as a scene), makes a copy of each game object,
// lets the copies wake, draw and hear for some frames, takes them away and
// shuts down. The child must end with status 0 and the run must log the
// kind's repair line.
//   es3, es2, es3_threaded: the device the player draws with.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
constexpr long kLoadFrame = 3;
constexpr long kRemoveFrame = kLoadFrame + 4;
constexpr long kFrames = 10;

struct Kind
{
    const char* name;
    // A line the repair logs; null when the load repairs silently.
    const char* logged;
};
const Kind kKinds[] = {
    {"unlisted-component", "A loaded component (MeshRenderer) names a game object that does not list it; the component was destroyed"},
    {"foreign-component", "Failed to load component (MeshRenderer)! Removing it!"},
    {"listed-non-component", "Failed to load component (MeshRenderer)! Removing it!"},
    {"missing-transform", "Transform component could not be found on game object. Adding one!"},
    {"parent-cycle", "A loaded transform is its own ancestor; its parent link was removed"},
    {"foreign-child", "A loaded transform lists a child that is not its own; the entry was removed"},
    {"wrong-class-reference", nullptr},
};

int Fail(const std::string& what) { return ReportCheckFailure("broken resources", what); }

class CopyBrokenResources : public ShellFrameObserver
{
public:
    void AfterFrame(long frame) override
    {
        if (frame == kLoadFrame)
            Load();
        if (frame == kRemoveFrame)
        {
            for (int id : m_Copies)
                if (Object* copy = Object::FindObjectByInstanceID(id))
                    DestroyObjectChecked(copy, false);
            std::printf("broken resources: copies removed\n");
        }
    }

private:
    void Load()
    {
        ResourceManager* resources = GetResourceManagerPtr();
        if (resources == nullptr)
        {
            std::printf("broken resources: no resource folder\n");
            return;
        }
        std::vector<std::string> paths;
        for (const auto& [path, asset] : resources->GetContainer())
            if (path.rfind("broken/", 0) == 0)
                paths.push_back(path);
        for (const std::string& path : paths)
        {
            // A component's path reads the component first; only game
            // objects are copied.
            Object* prefab = resources->FindResourceOfClass(path, GameObject::kClassID);
            if (prefab == nullptr || !prefab->IsDerivedFromClassID(GameObject::kClassID))
            {
                std::printf("broken resources: no game object at '%s'\n", path.c_str());
                continue;
            }
            Object* copy = InstantiateObject(*prefab);
            if (copy != nullptr)
                m_Copies.push_back(copy->GetInstanceID());
            std::printf("broken resources: %s '%s'\n", copy != nullptr ? "copied" : "could not copy", path.c_str());
        }
    }

    std::vector<int> m_Copies;
};

int RunChild(const std::string& work, const std::string& device)
{
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", std::to_string(kFrames), "-fixed-delta", "1/60"};
    if (device == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    CopyBrokenResources observer;
    return RunPlayer(std::move(args), &observer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return RunChild(argv[2], argv[3]);
    const std::string device = argc == 2 ? argv[1] : "";
    if (device != "es3" && device != "es2" && device != "es3_threaded")
        return Fail("usage: tevlo_player_broken_resources es3|es2|es3_threaded");
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string root = std::string(tmp != nullptr ? tmp : "/tmp") + "/broken_resources_" + device;
    int failures = 0;
    for (const Kind& kind : kKinds)
    {
        const std::string work = root + "/" + kind.name;
        std::string output;
        RunCapturingOutput({"/bin/rm", "-rf", work}, {}, output);
        std::vector<std::string> build = {TEVLO_DATABUILDER_PATH, "-brokenLinks", kind.name, "-brokenLinksIn", "resourcefolder.assets"};
        if (device == "es2")
            build.insert(build.end(), {"-targetIOSGraphics", "2"});
        build.push_back(work + "/Data");
        if (RunCapturingOutput(build, {}, output) != 0)
        {
            failures += Fail(std::string(kind.name) + ": the data builder failed\n" + output);
            continue;
        }
        const int status = RunCapturingOutput({argv[0], "--child", work, device}, {}, output);
        std::string failure;
        if (status != 0)
            failure = "the player ended with status " + std::to_string(status);
        else if (OutputLinesContaining(output, {"broken resources: copied '"}).empty())
            failure = "no copy was made";
        else if (!OutputHasLine(output, "broken resources: copies removed"))
            failure = "the copies were not removed";
        else if (kind.logged != nullptr && OutputLinesContaining(output, {kind.logged}).empty())
            failure = std::string("the run did not log: ") + kind.logged;
        if (!failure.empty())
        {
            failures += Fail(std::string(kind.name) + ": " + failure + "\n" + output);
            continue;
        }
        std::printf("broken resources: %s: ok\n", kind.name);
    }
    return failures == 0 ? 0 : 1;
}
