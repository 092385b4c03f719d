/*
 * Runs GameObjectSpawner through real frames and checks its paging, sorting, description text, key
 * handling and camera colour. Most scene tests build the holder inactive, fill the script's public
 * fields, then activate it and run frames, so the script starts with its fields already in place.
 * Keys go in through the shared InputManager, and results are read back from the script's fields
 * and from the camera. The text helpers are checked on their own, without a scene.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/GameObjectSpawner.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
class Browser : public SampleTestScene
{
protected:
    // Prefabs by name: "ps:" makes a particle system, anything else an
    // object with an empty mesh filter.
    ScriptArrayOf<TE::GameObject*>* Prefabs(const std::vector<std::string>& names)
    {
        // No names give an array of length 0, not null; the zero-prefab case below passes null
        // instead.
        auto* list = static_cast<ScriptArrayOf<TE::GameObject*>*>(ScriptArrayNew(ScriptClassSlot<TE::GameObject>::klass, intptr_t(names.size())));
        for (size_t i = 0; i < names.size(); ++i)
        {
            // A search from position 0 can match only at the start, so this is a prefix test:
            // "ps:a" makes a particle system named plain "a".
            const bool system = names[i].rfind("ps:", 0) == 0;
            TE::GameObject* prefab = Make(system ? names[i].substr(3).c_str() : names[i].c_str());
            AddEngine(prefab, system ? "ParticleSystem" : "MeshFilter");
            list->Data()[i] = prefab;
        }
        return list;
    }
    std::string Text(ScriptString* s) { return ScriptStringToUtf8(s).c_str(); }
    // One frame with the key down and one with it up, so pressing the same key again is a new
    // press and not a longer hold.
    void Press(int code)
    {
        Input().SetKeyState(code, true);
        Frames(1);
        Input().SetKeyState(code, false);
        Frames(1);
    }
};
} // namespace

TEST(BrowserTexts, DescriptionsAndPaging)
{
    EXPECT_EQ(BrowserText("Fire_Ball(Clone)", true), "Fire Ball");
    EXPECT_EQ(BrowserText("Fire_Ball(Clone)", false), "Fire Ball(Clone)");
    // Both arguments count from 0 and the second is the last page, so (0, 2) reads as page 1 of 3.
    EXPECT_EQ(BrowserPageLabel(0, 2), "Page1 / 3");
    EXPECT_EQ(BrowserPageLabel(2, 2), "Page3 / 3");
}

// Pages for 25, 10 and 0 prefabs at 10 and 0 buttons a page, the names in
// their order, and the first description.
TEST_F(Browser, PagesSortAndDescribe)
{
    struct Case
    {
        int prefabs, maxButtons, pages;
    };
    // The expected value is the index of the last page: (25 - 1) / 10 = 2 and (10 - 1) / 10 = 0.
    // No buttons a page counts as one, which gives 24 for 25 prefabs.
    const Case cases[] = {{25, 10, 2}, {10, 10, 0}, {0, 10, 0}, {25, 0, 24}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        // The letters run backwards, from "item_y0" to "item_a24" for 25 prefabs, so the list
        // never arrives already sorted when it has several entries.
        for (int i = 0; i < c.prefabs; ++i)
            names.push_back((i % 2 == 0 ? "ps:" : "") + std::string("item_") + char('a' + (c.prefabs - 1 - i) % 26) + std::to_string(i));
        TE::GameObject* holder = Make("browser");
        holder->SetActive(false);
        auto* browser = Add<GameObjectSpawner>(holder);
        browser->particles = c.prefabs > 0 ? Prefabs(names) : nullptr;
        browser->maxButtons = c.maxButtons;
        holder->SetActive(true);
        Frames(2);
        EXPECT_EQ(browser->pages, c.pages) << c.prefabs << " at " << c.maxButtons;
        if (c.prefabs == 0)
        {
            EXPECT_FALSE(TE::Object::op_Implicit(browser->currentGO));
        }
        // Removed now so the next case's frames do not run this browser too; TearDown skips
        // handles whose object is already dead.
        TE::Object::DestroyImmediateNow(holder);
    }

    // The order of "b", "B", "a", "A10", "A9".
    TE::GameObject* holder = Make("browser");
    holder->SetActive(false);
    auto* browser = Add<GameObjectSpawner>(holder);
    browser->particles = Prefabs({"b", "B", "ps:a", "A10", "A9"});
    holder->SetActive(true);
    Frames(1);
    std::vector<std::string> order;
    for (uintptr_t i = 0; i < ScriptArrayLength(browser->particles); ++i)
        order.push_back(Text(browser->particles->Data()[i]->get_name()));
    // Case matters only to break a tie, with "b" before "B". Digits compare one by one, so "A10"
    // comes before "A9".
    EXPECT_EQ(order, (std::vector<std::string>{"a", "A10", "A9", "b", "B"}));
    EXPECT_EQ(Text(browser->currentGOInfo), "System: 0/5\na\n\n");
    Press(275);
    EXPECT_EQ(Text(browser->currentGOInfo), "2/5\nA10\n0 Tris");
    // From index 1 two steps back go to 0 and then wrap to 4, the last of five; one step forward
    // wraps to 0 again.
    Press(276);
    Press(276);
    EXPECT_EQ(browser->counter, 4);
    Press(275);
    EXPECT_EQ(browser->counter, 0);
}

// B moves the background towards the next colour; without colours the
// camera keeps its own and the keys do nothing.
TEST_F(Browser, BackgroundColoursAndEmptyLists)
{
    TE::GameObject* camera = MakeMainCamera(TE::Vector3{0.0f, 0.0f, -10.0f});
    auto* cam = camera->GetComponent<TE::Camera>();
    cam->set_backgroundColor(TE::Color{0.0f, 0.0f, 0.0f, 1.0f});
    TE::GameObject* holder = Make("browser");
    holder->SetActive(false);
    auto* browser = Add<GameObjectSpawner>(holder);
    auto* colors = static_cast<ScriptArrayOf<TE::Color>*>(ScriptArrayNew(ScriptClassSlot<TE::Color>::klass, 2));
    colors->Data()[0] = TE::Color{0.0f, 0.0f, 0.0f, 1.0f};
    colors->Data()[1] = TE::Color{1.0f, 1.0f, 1.0f, 1.0f};
    browser->cameraColors = colors;
    holder->SetActive(true);
    Frames(5);
    EXPECT_EQ(cam->get_backgroundColor().r, 0.0f);
    Press(98);
    EXPECT_EQ(browser->colorCounter, 1);
    // The press already ran two frames, so the colour is on its way; the later, larger value shows
    // a gradual move and not a jump.
    const float r = cam->get_backgroundColor().r;
    EXPECT_GT(r, 0.0f);
    Frames(5);
    EXPECT_GT(cam->get_backgroundColor().r, r);
    // Left alive, this browser would keep pulling the camera towards white and spoil the check on
    // green below.
    TE::Object::DestroyImmediateNow(holder);

    LogCapture log;
    cam->set_backgroundColor(TE::Color{0.25f, 0.5f, 0.75f, 1.0f});
    TE::GameObject* empty = Make("empty browser");
    Add<GameObjectSpawner>(empty);
    Frames(2);
    for (int key : {275, 276, 273, 274, 98, 32})
        Press(key);
    EXPECT_EQ(cam->get_backgroundColor().g, 0.5f);
    EXPECT_FALSE(log.Contains("Exception")) << log.AllText();
}
