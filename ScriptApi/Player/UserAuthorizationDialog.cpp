/*
 * Keeps one permission dialog in step with the pending request mask. The GUI manager is given
 * GetUserAuthorizationDialog as its source; a call returns the component of a game object made on
 * demand, or, with nothing pending, tears down that object and the skin and returns null. On the
 * component, Start loads the icon and places the window, OnGUI opens the window under the dialog's
 * own skin, and the window function draws the text and passes the clicked answer to Application.
 * The class pointer, skin handle and object id live in static variables between calls, and the
 * class must be registered before a dialog can appear.
 */
#include "ScriptApi/Player/UserAuthorizationDialog.h"

#include <string>
#include "Platform/Host/UserAuthorization.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"

namespace TevloEngine
{
namespace
{
// Null until RegisterUserAuthorizationDialogClass has run; GetUserAuthorizationDialog treats null
// like having no request, and FindDialogComponent compares against it.
ScriptClass* g_DialogClass = nullptr;
::MonoBehaviour* GetUserAuthorizationDialog();
const Color kGrey{0.9f, 0.9f, 0.9f, 1.0f};
// Also the neutral background tint that the window function sets again before it draws the
// buttons.
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A built-in texture; null when the resource is not a Texture2D.
Texture2D* BuiltinTexture(const char* name)
{
    ScriptClass* texture2D = ScriptClassSlot<Texture2D>::klass;
    auto* type = static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(texture2D));
    // The lookup returns a general object, so the cast is checked against the same class that was
    // asked for.
    return static_cast<Texture2D*>(ScriptCastOrNull(Resources::GetBuiltinResource(type, ScriptStringNew(name)), texture2D));
}

// The order is left, right, top, bottom, so 8, 8, 18, 8 means a top edge of 18 and 8 on the other
// three sides.
void SetOffset(RectOffset* offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}

void SetState(GUIStyleState* state, const char* background, const Color& text)
{
    // A null name leaves the state's background as the new skin came with it; the label uses this
    // to change its text colour alone.
    if (background != nullptr)
        state->set_background(BuiltinTexture(background));
    state->set_textColor(text);
}

// The dialog's own skin: its box, button, label and window.
GUISkin* MakeDialogSkin()
{
    // Made from the class: the engine's own classes have no script assets
    // to be found by name.
    auto* type = static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(ScriptClassSlot<GUISkin>::klass));
    auto* skin = static_cast<GUISkin*>(ScriptableObject::CreateInstanceFromType(type));
    // The caller must cope with null: DialogSkin then stores no handle and tries again on its next
    // call.
    if (skin == nullptr)
        return nullptr;
    GUIStyle* box = skin->get_box();
    SetState(box->get_normal(), "GameSkin/box.png", kGrey);
    SetOffset(box->get_padding(), 6, 6, 4, 4);
    SetOffset(box->get_border(), 6, 6, 6, 6);
    SetOffset(box->get_margin(), 4, 4, 4, 4);
    GUIStyle* button = skin->get_button();
    SetState(button->get_normal(), "GameSkin/button.png", kGrey);
    SetState(button->get_hover(), "GameSkin/button hover.png", kWhite);
    SetState(button->get_active(), "GameSkin/button active.png", kGrey);
    SetOffset(button->get_border(), 6, 6, 6, 6);
    SetOffset(button->get_padding(), 8, 8, 4, 4);
    SetOffset(button->get_margin(), 4, 4, 4, 4);
    GUIStyle* label = skin->get_label();
    SetState(label->get_normal(), nullptr, kGrey);
    SetOffset(label->get_padding(), 6, 6, 4, 4);
    SetOffset(label->get_margin(), 4, 4, 4, 4);
    label->set_alignment(TextAnchor::UpperLeft);
    GUIStyle* window = skin->get_window();
    SetState(window->get_normal(), "GameSkin/window.png", kWhite);
    SetOffset(window->get_border(), 8, 8, 18, 8);
    SetOffset(window->get_padding(), 8, 8, 20, 5);
    window->set_alignment(TextAnchor::UpperCenter);
    // The top padding of 20 keeps the body below the title strip. The title would start there too,
    // so it is moved up by 18 and lands about 2 pixels below the window's top edge. Change the two
    // numbers together.
    window->set_contentOffset(Vector2{0, -18});
    return skin;
}

// One dialog skin serves every OnGUI call of a pending request: a skin has an
// engine object behind it, so one made per call would pile up until the next
// unload. The window draws after OnGUI returns, so the skin must outlive it.
uint32_t g_DialogSkin = 0;

// Returns the kept skin while its engine object is alive, and otherwise builds a new one and
// stores a handle to it. The handle keeps the managed skin from being collected between GUI calls,
// as no managed field refers to it here.
GUISkin* DialogSkin()
{
    if (g_DialogSkin != 0)
    {
        auto* kept = static_cast<GUISkin*>(ScriptGCHandleGetTarget(g_DialogSkin));
        if (Object::op_Implicit(kept))
            return kept;
        // The managed half can outlast its engine object. The stale handle is freed before a new
        // one is stored, or it would leak.
        ScriptGCHandleFree(g_DialogSkin);
        g_DialogSkin = 0;
    }
    GUISkin* skin = MakeDialogSkin();
    if (skin != nullptr)
        g_DialogSkin = ScriptGCHandleNew(skin, false);
    return skin;
}

// Runs each time the dialog is asked for with nothing pending, so a zero handle returns at once
// and repeated calls do no harm.
void ReleaseDialogSkin()
{
    if (g_DialogSkin == 0)
        return;
    // The target is read before the handle is freed, because a freed handle can no longer be
    // resolved.
    auto* kept = static_cast<GUISkin*>(ScriptGCHandleGetTarget(g_DialogSkin));
    ScriptGCHandleFree(g_DialogSkin);
    g_DialogSkin = 0;
    if (Object::op_Implicit(kept))
        Object::DestroyImmediate(kept, false);
}

// The mode is a bit mask: 1 is the camera, 2 the microphone, and 3 (1 | 2) both. For other values
// the result is null, which the caller must check before making a string of it.
const char* RequestText(UserAuthorization mode)
{
    switch (int32_t(mode))
    {
    case 1:
        return "The content on this site would like to use\nyour computer's web camera. The images\nfrom your web camera may be recorded.";
    case 2:
        return "The content on this site would like to use\nyour computer's microphone. The sounds\nfrom your microphone may be recorded.";
    case 3:
        return "The content on this site would like to use your\ncomputer's web camera and microphone.\nThese images and sounds may be recorded.";
    default: return nullptr;
    }
}

::MonoBehaviour* FindDialogComponent(::GameObject& go)
{
    // Matches the exact class, so other behaviours on the object are passed over and null means
    // the dialog component is gone.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<::MonoBehaviour*>(&go.GetComponentAtIndex(i)))
            if (behaviour->GetClass() == g_DialogClass)
                return behaviour;
    return nullptr;
}
::MonoBehaviour* GetUserAuthorizationDialog()
{
    // An instance id is kept rather than a pointer, so an object destroyed elsewhere is simply not
    // found, and a new one is made if a request still waits.
    static int s_Dialog = 0;
    auto* go = dynamic_cast<::GameObject*>(::Object::FindObjectByInstanceID(s_Dialog));
    // The mask is read on each call, so an answered request removes the dialog the next time the
    // source is asked.
    if (GetUserAuthorizationManager().GetPendingRequestMask() == 0 || g_DialogClass == nullptr)
    {
        if (go != nullptr)
            DestroyObjectChecked(go, true);
        s_Dialog = 0;
        ReleaseDialogSkin();
        return nullptr;
    }
    if (go == nullptr)
    {
        go = &CreateGameObjectWithComponentList("", true, kHideFlagsNone, "Transform", nullptr);
        s_Dialog = go->GetInstanceID();
        std::string error;
        // If the component cannot be added, the bare object is destroyed and the id cleared, so
        // the next call starts afresh instead of finding an object without a dialog.
        if (AddComponentOfClassOrScript(*go, ::MonoBehaviour::kClassID, g_DialogClass, &error) == nullptr)
        {
            DestroyObjectChecked(go, true);
            s_Dialog = 0;
            return nullptr;
        }
        // Hidden from the hierarchy, object and components alike.
        go->SetHideFlags(kHideInHierarchy);
    }
    return FindDialogComponent(*go);
}
} // namespace

void UserAuthorizationDialog::Start()
{
    warningIcon = BuiltinTexture("WarningSign.psd");
    const int32_t screenWidth = Screen::get_width(), screenHeight = Screen::get_height();
    // A screen of exactly 385 by 155 still passes; one pixel less in either direction denies the
    // request.
    if (screenWidth < width || screenHeight < height)
    {
        Debug::LogError(ScriptStringNew("Screen is to small to display authorization dialog. Authorization denied."));
        Application::ReplyToUserAuthorizationRequest(false, false);
    }
    // Centres the window with whole-number halves: 385 / 2 gives 192 and 155 / 2 gives 77. On a
    // 1024 by 768 screen the corner is (512 - 192, 384 - 77) = (320, 307), and on one that fits
    // exactly it is (0, 0). A new width or height needs new offsets here.
    windowRect = Rect{float(screenWidth / 2 - 192), float(screenHeight / 2 - 77), float(width), float(height)};
}

// Swaps in the dialog's skin only around the window call and puts the caller's skin back, so other
// GUI code keeps its own look.
void UserAuthorizationDialog::OnGUI()
{
    GUISkin* saved = GUI::get_skin();
    GUI::set_skin(DialogSkin());
    auto* function = static_cast<WindowFunction*>(ScriptDelegateNew(ScriptClassSlot<WindowFunction>::klass, this,
        ScriptMethodSlot<&UserAuthorizationDialog::DoUserAuthorizationDialog>::method));
    // The returned rectangle is stored and passed in again on the next call, so a change of
    // position made by the GUI carries over.
    windowRect = GUI::Window(0, windowRect, function, ScriptStringNew("Tevlo Web Player Authorization Request"));
    GUI::set_skin(saved);
}

// Lays out the window body: a box with the icon beside the text, then a row of buttons. The id is
// ignored because one window uses this function. The layout groups nest, so each Begin needs its
// End in reverse order, and the flexible spaces on both sides of an item centre it.
void UserAuthorizationDialog::DoUserAuthorizationDialog(int32_t)
{
    const UserAuthorization mode = Application::GetUserAuthorizationRequestMode();
    GUILayout::FlexibleSpace();
    // Tints the box slightly transparent; the tint is global GUI state and would colour the
    // buttons as well if it were not set back to white below.
    GUI::set_backgroundColor(Color{0.9f, 0.9f, 0.9f, 0.7f});
    GUISkin* skin = GUI::get_skin();
    GUILayout::BeginHorizontalStyled(skin->GetStyle(ScriptStringNew("box")), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::DoLabel(GUIContent::TempImage(warningIcon), GUI::get_skin()->get_label(), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    // Any other mode leaves the groups open and the body empty.
    const char* text = RequestText(mode);
    if (text == nullptr)
        return;
    GUILayout::Label(ScriptStringNew(text), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(kWhite);
    GUILayout::BeginHorizontal(nullptr);
    if (GUILayout::Button(ScriptStringNew("Deny"), nullptr))
        Application::ReplyToUserAuthorizationRequest(false, false);
    GUILayout::FlexibleSpace();
    // The one button that passes true for both arguments; Allow grants with false as the second,
    // and Deny passes false twice.
    if (GUILayout::Button(ScriptStringNew("Always Allow for this Site"), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5);
    if (GUILayout::Button(ScriptStringNew("Allow"), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, false);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}

void RegisterUserAuthorizationDialogClass(ScriptImage* image, ScriptClass* monoBehaviour)
{
    g_DialogClass = ScriptClassBuilder<UserAuthorizationDialog>(image, "TevloEngine", "UserAuthorizationDialog", monoBehaviour)
        .Record(AddComponentMenuRecord(""))
        .Field("windowRect", &UserAuthorizationDialog::windowRect, kScriptFieldPrivate)
        .Field("warningIcon", &UserAuthorizationDialog::warningIcon, kScriptFieldPrivate)
        .Method<&UserAuthorizationDialog::Start>("Start", kScriptMethodPrivate)
        .Method<&UserAuthorizationDialog::OnGUI>("OnGUI", kScriptMethodPrivate)
        .Method<&UserAuthorizationDialog::DoUserAuthorizationDialog>("DoUserAuthorizationDialog", kScriptMethodPrivate);
    // Comes after the class pointer is stored, so the source already has a class to add when the
    // GUI manager first calls it.
    SetGUIAuthorizationDialogSource(&GetUserAuthorizationDialog);
}
} // namespace TevloEngine

