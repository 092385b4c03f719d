/*
 * Shows one prefab instance at a time and lets keys, on-screen buttons or a repeating timer pick
 * the next. Start sorts the prefab and material arrays by name, and the counters and button
 * indexes used afterwards refer to that sorted order. A pick destroys currentGO, instantiates the
 * new prefab, reapplies the chosen material and rebuilds currentGOInfo, which OnGUI draws while
 * showInfo is on. The chosen material is kept in a field, so it carries over from one instance to
 * the next.
 */
#include "Samples/GameObjectSpawner.h"
#include "Samples/SampleMath.h"
#include <algorithm>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptStringCompare.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"

using namespace TevloEngine;

namespace
{
std::string NameOf(Object* object) { return ScriptStringToUtf8(ScriptNullCheck(object)->get_name()).c_str(); }

// Replaces each occurrence in place, from left to right.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // An empty search text matches at any position, so with an empty replacement the loop below
    // would never end.
    if (what.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // search text is not replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The names in the runtime's text order (String.Compare).
template<class T>
void SortByName(ScriptArrayOf<T*>* list)
{
    if (list == nullptr)
        return;
    // Sorts the array itself, not a copy, so indexes taken before the sort no longer fit. The
    // stable sort keeps entries of equal name in the order they were set.
    std::stable_sort(list->Data(), list->Data() + ScriptArrayLength(list),
        [](T* a, T* b) { return ScriptStringCompare(ScriptNullCheck(a)->get_name(), ScriptNullCheck(b)->get_name()) < 0; });
}

bool KeyDown(int32_t code) { return Input::GetKeyDown(KeyCode(code)); }

void ApplyMaterial(GameObject* shown, Material* material)
{
    // Until a material has been picked the instance keeps the one its prefab came with.
    if (!Object::op_Implicit(shown) || material == nullptr)
        return;
    auto* renderer = static_cast<Renderer*>(shown->get_renderer());
    ScriptNullCheck(renderer)->set_sharedMaterial(material);
}
} // namespace

// Works on its own copy of the text. With removeClone set, "Fire_Big(Clone)" becomes "Fire Big";
// without it, "Fire Big(Clone)".
std::string BrowserText(std::string text, bool removeClone)
{
    ReplaceAll(text, "_", " ");
    if (removeClone)
        ReplaceAll(text, "(Clone)", "");
    return text;
}

// Both arguments count from zero and pages is the index of the last page, not the number of pages:
// page 0 with pages 2 reads "Page1 / 3".
std::string BrowserPageLabel(int32_t page, int32_t pages) { return "Page" + std::to_string(page + 1) + " / " + std::to_string(pages + 1); }

void GameObjectSpawner::Construct()
{
    MonoBehaviour::Construct();
    maxButtons = 10;
    spawnOnAwake = true;
    _active = true;
    // With -1 the first step forward lands on index 0, and the first step back wraps to the last
    // entry.
    counter = -1;
    matCounter = -1;
}

int32_t GameObjectSpawner::ParticleCount() { return int32_t(ScriptArrayLength(particles)); }

int32_t GameObjectSpawner::ButtonsPerPage() { return maxButtons < 1 ? 1 : maxButtons; }

void GameObjectSpawner::Start()
{
    // Sorting comes before the first spawn, so that entry 0 is the first by name.
    SortByName(particles);
    SortByName(materials);
    // Integer division, as the page count always was; a page holds at
    // least one button, so no setting divides by zero.
    const int32_t count = ParticleCount();
    // The index of the last page: 25 prefabs at 10 per page give 24 / 10 = 2, so pages 0 to 2.
    // Taking one off first keeps exactly 20 prefabs at pages 0 and 1 instead of adding an empty
    // third.
    pages = count > 0 ? (count - 1) / ButtonsPerPage() : 0;
    if (spawnOnAwake && count > 0)
    {
        counter = 0;
        ReplaceGO(particles->Data()[0]);
        Info(particles->Data()[counter], counter);
    }
    // The method is looked up by its name, so this text must match the name it is registered under
    // below. A delay of 0 or less leaves the timer off.
    if (autoChangeDelay > 0.0f)
        InvokeRepeating(ScriptStringNew("NextModel"), autoChangeDelay, autoChangeDelay);
}

// Serves both the timer and the key in Update. The step wraps past the end: with 10 prefabs, index
// 9 goes to 0. The description gets counter + 1 because it counts from one.
void GameObjectSpawner::NextModel()
{
    const int32_t count = ParticleCount();
    if (count == 0)
        return;
    counter = counter + 1 >= count ? 0 : counter + 1;
    ReplaceGO(particles->Data()[counter]);
    Info(particles->Data()[counter], counter + 1);
}

void GameObjectSpawner::Update()
{
    if (KeyDown(32))
    {
        _active = !_active;
        if (Object::op_Implicit(image))
            // The image is an engine behaviour; its script class names it
            // a component.
            reinterpret_cast<Behaviour*>(image)->set_enabled(_active);
    }
    if (KeyDown(275))
        NextModel();
    const int32_t count = ParticleCount();
    if (KeyDown(276) && count > 0)
    {
        // Wraps the other way, to the last prefab. A counter still at -1, when nothing was spawned
        // at the start, ends up there too.
        counter = counter - 1 < 0 ? count - 1 : counter - 1;
        ReplaceGO(particles->Data()[counter]);
        Info(particles->Data()[counter], counter + 1);
    }
    const int32_t materialCount = int32_t(ScriptArrayLength(materials));
    if (KeyDown(273) && materialCount > 0)
    {
        matCounter = matCounter + 1 >= materialCount ? 0 : matCounter + 1;
        // Kept in the field as well as applied, so that later spawns get the same material.
        material = materials->Data()[matCounter];
        ApplyMaterial(currentGO, material);
    }
    if (KeyDown(274) && materialCount > 0)
    {
        matCounter = matCounter - 1 < 0 ? materialCount - 1 : matCounter - 1;
        material = materials->Data()[matCounter];
        ApplyMaterial(currentGO, material);
    }
    const int32_t colorCount = int32_t(ScriptArrayLength(cameraColors));
    // The key only moves the index; the fade further down brings the camera to the new colour over
    // the next frames.
    if (KeyDown(98) && colorCount > 0)
        colorCounter = colorCounter + 1 >= colorCount ? 0 : colorCounter + 1;
    // Without colours the camera keeps its own.
    Camera* camera = Camera::get_main();
    if (colorCount > 0 && Object::op_Implicit(camera))
    {
        // Keeps the index inside the array even if colorCounter does not fit the number of
        // colours.
        const int32_t wanted = std::clamp(colorCounter, 0, colorCount - 1);
        // Each frame covers a share of what is left, not a fixed step: at 0.02 s per frame that is
        // 0.06 of the remaining difference, so the fade starts fast and slows down.
        camera->set_backgroundColor(Color::Lerp(camera->get_backgroundColor(), cameraColors->Data()[wanted], 3.0f * Time::get_deltaTime()));
    }
}

void GameObjectSpawner::OnGUI()
{
    // Stands outside the _active test, so the description stays on screen while the menu is
    // hidden. Half the screen width minus 250 centres the 500 wide box.
    if (showInfo)
        GUI::LabelStyled(Rect{float(Screen::get_width()) * 0.5f - 250.0f, 20.0f, 500.0f, 500.0f}, currentGOInfo, bigStyle);
    if (_active)
    {
        const int32_t count = ParticleCount();
        const int32_t perPage = ButtonsPerPage();
        if (count > perPage)
        {
            // The row right below a full page: with 10 buttons the last one spans 180 to 198, and
            // this row starts at 11 * 18 = 198. It stays there on a shorter last page.
            const float row = float(perPage + 1) * 18.0f;
            // Both buttons wrap: back from page 0 goes to the last page, and on from the last page
            // goes to 0.
            if (GUI::Button(Rect{20.0f, row, 75.0f, 18.0f}, ScriptStringNew("Prev")))
                page = page > 0 ? page - 1 : pages;
            if (GUI::Button(Rect{95.0f, row, 75.0f, 18.0f}, ScriptStringNew("Next")))
                page = page < pages ? page + 1 : 0;
            GUI::Label(Rect{60.0f, float(perPage + 2) * 18.0f, 150.0f, 22.0f}, ScriptStringNew(BrowserPageLabel(page, pages).c_str()));
        }
        showInfo = GUI::Toggle(Rect{185.0f, 20.0f, 75.0f, 25.0f}, showInfo, ScriptStringNew("Info"));
        const std::string removed = ScriptStringToUtf8(removeTextFromButton).c_str();
        // The last page may be short: with 25 prefabs, 10 per page and page 2, min(10, 25 - 20)
        // draws 5 buttons.
        for (int32_t i = 0; i < std::min(perPage, count - page * perPage); ++i)
        {
            const int32_t index = i + page * perPage;
            std::string caption = NameOf(particles->Data()[index]);
            ReplaceAll(caption, removed, "");
            if (GUI::Button(Rect{20.0f, float(i) * 18.0f + 18.0f, 150.0f, 18.0f}, ScriptStringNew(caption.c_str())))
            {
                // The old instance goes before the new one is made, as in ReplaceGO, so two are
                // never shown together.
                if (Object::op_Implicit(currentGO))
                    Object::DestroyNow(currentGO);
                currentGO = static_cast<GameObject*>(AsClassChecked(Object::Instantiate(particles->Data()[index]), ScriptClassSlot<GameObject>::klass));
                // Lets the keys and the timer carry on from the clicked prefab.
                counter = index;
                ApplyMaterial(currentGO, material);
                Info(currentGO, counter + 1);
            }
        }
        const std::string removedFromMaterial = ScriptStringToUtf8(removeTextFromMaterialButton).c_str();
        for (int32_t i = 0; i < int32_t(ScriptArrayLength(materials)); ++i)
        {
            std::string caption = NameOf(materials->Data()[i]);
            ReplaceAll(caption, removedFromMaterial, "");
            // The list starts below the paging label: with 10 buttons per page the label spans 216
            // to 238 and the first material sits at 10 * 18 + 72 = 252.
            if (GUI::Button(Rect{20.0f, float(i + perPage) * 18.0f + 72.0f, 150.0f, 18.0f}, ScriptStringNew(caption.c_str())))
            {
                material = materials->Data()[i];
                ApplyMaterial(currentGO, material);
            }
        }
    }
    if (Object::op_Implicit(image))
    {
        Rect inset = image->get_pixelInset();
        // Puts the left edge one texture width from the right side of the screen, such as 800 -
        // 128 = 672. Doing it on each call follows a change of screen size.
        inset.m_XMin = float(Screen::get_width()) - float(ScriptNullCheck(image->get_texture())->get_width());
        image->set_pixelInset(inset);
    }
}

// Chooses the description by what the object carries: a particle system is also started, anything
// else is described by its triangle count.
void GameObjectSpawner::Info(GameObject* go, int32_t i)
{
    auto* system = static_cast<ParticleSystem*>(AsClassOrNull(ScriptNullCheck(go)->GetComponent<ParticleSystem>(), ScriptClassSlot<ParticleSystem>::klass));
    if (Object::op_Implicit(system))
    {
        PlayPS(system, i);
        InfoPS(system, i);
    }
    else
        InfoGO(go, i);
}

// Accepts a missing currentGO, as on the first spawn. The new instance starts with its prefab's
// material, so the chosen one has to be applied again each time.
void GameObjectSpawner::ReplaceGO(GameObject* _go)
{
    if (Object::op_Implicit(currentGO))
        Object::DestroyNow(currentGO);
    currentGO = static_cast<GameObject*>(AsClassChecked(Object::Instantiate(_go), ScriptClassSlot<GameObject>::klass));
    ApplyMaterial(currentGO, material);
}

void GameObjectSpawner::PlayPS(ParticleSystem* _ps, int32_t)
{
    // This sets the clock of the whole game, not just of this system, so a slowed or stopped time
    // scale does not carry over into the effect.
    Time::set_timeScale(1.0f);
    ScriptNullCheck(_ps)->Play();
}

void GameObjectSpawner::InfoGO(GameObject* _ps, int32_t _nr)
{
    // A prefab without a mesh has no triangles.
    int32_t triangles = 0;
    auto* filter = static_cast<MeshFilter*>(AsClassOrNull(ScriptNullCheck(_ps)->GetComponent<MeshFilter>(), ScriptClassSlot<MeshFilter>::klass));
    if (Object::op_Implicit(filter))
    {
        Mesh* mesh = filter->get_sharedMesh();
        // The index array holds three entries per triangle, so 36 indices count as 12.
        if (Object::op_Implicit(mesh))
            triangles = int32_t(ScriptArrayLength(mesh->get_triangles())) / 3;
    }
    const std::string text = std::to_string(_nr) + "/" + std::to_string(ParticleCount()) + "\n" + NameOf(_ps) + "\n" +
                             std::to_string(triangles) + " Tris";
    currentGOInfo = ScriptStringNew(BrowserText(text, false).c_str());
}

// Adds the key help to whatever description is there. The next InfoGO or InfoPS call builds the
// text anew and so drops it.
void GameObjectSpawner::Instructions()
{
    std::string text = ScriptStringToUtf8(currentGOInfo).c_str();
    text += "\n\nUse mouse wheel to zoom \nClick and hold to rotate\nPress Space to show or hide menu\n"
            "Press Up and Down arrows to cycle materials\nPress B to cycle background colors";
    ReplaceAll(text, "(Clone)", "");
    currentGOInfo = ScriptStringNew(text.c_str());
}

void GameObjectSpawner::InfoPS(ParticleSystem* _ps, int32_t _nr)
{
    // The name is taken from the object that owns the system. The third of 25 reads "System:
    // 3/25", then the name on the next line.
    const std::string text = "System: " + std::to_string(_nr) + "/" + std::to_string(ParticleCount()) + "\n" +
                             NameOf(ScriptNullCheck(_ps)->get_gameObject()) + "\n\n";
    currentGOInfo = ScriptStringNew(BrowserText(text, true).c_str());
}

void RegisterGameObjectSpawner(ScriptImage* image)
{
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;
    // The base class slot is read right here, so MonoBehaviour must have been registered before
    // this runs.
    ScriptClassBuilder<GameObjectSpawner>(image, "", "GameObjectSpawner", ScriptClassSlot<MonoBehaviour>::klass)
        .Field("particles", &GameObjectSpawner::particles)
        .Field("materials", &GameObjectSpawner::materials)
        .Field("cameraColors", &GameObjectSpawner::cameraColors)
        .Field("maxButtons", &GameObjectSpawner::maxButtons)
        .Field("spawnOnAwake", &GameObjectSpawner::spawnOnAwake)
        .Field("showInfo", &GameObjectSpawner::showInfo)
        .Field("removeTextFromButton", &GameObjectSpawner::removeTextFromButton)
        .Field("removeTextFromMaterialButton", &GameObjectSpawner::removeTextFromMaterialButton)
        .Field("autoChangeDelay", &GameObjectSpawner::autoChangeDelay)
        .Field("image", &GameObjectSpawner::image)
        .Field("page", &GameObjectSpawner::page, kHidden)
        .Field("pages", &GameObjectSpawner::pages, kHidden)
        .Field("currentGOInfo", &GameObjectSpawner::currentGOInfo, kHidden)
        .Field("currentGO", &GameObjectSpawner::currentGO, kHidden)
        .Field("currentColor", &GameObjectSpawner::currentColor, kHidden)
        .Field("isPS", &GameObjectSpawner::isPS, kHidden)
        .Field("material", &GameObjectSpawner::material, kHidden)
        .Field("_active", &GameObjectSpawner::_active, kHidden)
        .Field("counter", &GameObjectSpawner::counter, kHidden)
        .Field("matCounter", &GameObjectSpawner::matCounter, kHidden)
        .Field("colorCounter", &GameObjectSpawner::colorCounter, kHidden)
        .Field("bigStyle", &GameObjectSpawner::bigStyle)
        .Method<&GameObjectSpawner::Construct>(".ctor")
        .Method<&GameObjectSpawner::Start>("Start", kOverridable)
        .Method<&GameObjectSpawner::Update>("Update", kOverridable)
        .Method<&GameObjectSpawner::NextModel>("NextModel", kOverridable)
        .Method<&GameObjectSpawner::OnGUI>("OnGUI", kOverridable)
        .Method<&GameObjectSpawner::Info>("Info", kOverridable)
        .Method<&GameObjectSpawner::ReplaceGO>("ReplaceGO", kOverridable)
        .Method<&GameObjectSpawner::PlayPS>("PlayPS", kOverridable)
        .Method<&GameObjectSpawner::InfoGO>("InfoGO", kOverridable)
        .Method<&GameObjectSpawner::Instructions>("Instructions", kOverridable)
        .Method<&GameObjectSpawner::InfoPS>("InfoPS", kOverridable)
        .Method<&GameObjectSpawner::Main>("Main", kOverridable);
}
