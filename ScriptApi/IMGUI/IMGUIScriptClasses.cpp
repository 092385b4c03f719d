#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"
#include "ScriptApi/Core/TevloString.h"

namespace TevloEngine
{
const char* EventTypeName(int32_t type)
{
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp", "ScrollWheel", "Repaint",
        "Layout", "DragUpdated", "DragPerform", "Ignore", "Used", "ValidateCommand", "ExecuteCommand", "DragExited", "ContextClick"};
    return type >= 0 && type <= 16 ? kNames[type] : "Unknown";
}

namespace
{
constexpr const char* kOnlyInOnGUI = "You can only call GUI functions from inside OnGUI.";

void LogWarning(const char* text) { Debug::LogWarning(ScriptStringNew(text)); }
void LogError(const char* text) { Debug::LogError(ScriptStringNew(text)); }

template<class T>
T* New()
{
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

// The control-ID hint of a word: any hash fixed for the run serves.
int32_t WordHash(const char* word)
{
    uint32_t h = 2166136261u;
    for (const char* p = word; *p != '\0'; ++p)
        h = (h ^ uint8_t(*p)) * 16777619u;
    return int32_t(h);
}

Event& CurrentEventOrRaise()
{
    if (Event::s_Current == nullptr)
        ScriptRaiseNullReference("");
    return *Event::s_Current;
}

bool IsAlive(Object* object) { return object != nullptr && Object::op_Implicit(object); }

bool EqualsIgnoringCase(const ScriptString* a, const char* b)
{
    if (a == nullptr)
        return false;
    const size_t n = std::strlen(b);
    if (size_t(ScriptStringLength(a)) != n)
        return false;
    const char16_t* chars = ScriptStringChars(a);
    for (size_t i = 0; i < n; ++i)
    {
        char16_t x = chars[i], y = char16_t(uint8_t(b[i]));
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool EqualsIgnoringCase(const ScriptString* a, const ScriptString* b)
{
    if (a == nullptr || b == nullptr || ScriptStringLength(a) != ScriptStringLength(b))
        return false;
    const char16_t* x = ScriptStringChars(a);
    const char16_t* y = ScriptStringChars(b);
    for (int32_t i = 0; i < ScriptStringLength(a); ++i)
    {
        char16_t p = x[i], q = y[i];
        if (p >= 'A' && p <= 'Z')
            p = char16_t(p - 'A' + 'a');
        if (q >= 'A' && q <= 'Z')
            q = char16_t(q - 'A' + 'a');
        if (p != q)
            return false;
    }
    return true;
}

// The twenty built-in styles of a skin with their lookup names, in the
// order the style cache maps them.
struct SkinStyleField
{
    GUIStyle* GUISkin::*field;
    const char* name;
};
const SkinStyleField kSkinStyles[20] = {{&GUISkin::m_box, "box"}, {&GUISkin::m_button, "button"}, {&GUISkin::m_toggle, "toggle"},
    {&GUISkin::m_label, "label"}, {&GUISkin::m_window, "window"}, {&GUISkin::m_textField, "textfield"},
    {&GUISkin::m_textArea, "textarea"}, {&GUISkin::m_horizontalSlider, "horizontalslider"},
    {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"}, {&GUISkin::m_verticalSlider, "verticalslider"},
    {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"}, {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
    {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
    {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
    {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"}, {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
    {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"}, {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
    {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"}, {&GUISkin::m_ScrollView, "scrollview"}};

GUIStyle* NewStyle()
{
    GUIStyle* style = New<GUIStyle>();
    style->Construct();
    return style;
}
} // namespace

// ---- Event

bool Event::get_isKey()
{
    const EventType t = get_type();
    return t == EventType::KeyDown || t == EventType::KeyUp;
}
bool Event::get_isMouse()
{
    const int32_t t = int32_t(get_type());
    return t >= 0 && t <= 3;
}
int32_t Event::GetHashCode()
{
    int32_t h = 1;
    if (get_isKey())
        h = int32_t(uint16_t(get_keyCode()));
    if (get_isMouse())
    {
        const Vector2 p = get_mousePosition();
        int32_t hx = 0, hy = 0;
        std::memcpy(&hx, &p.x, 4);
        std::memcpy(&hy, &p.y, 4);
        h = hx ^ (hy << 2);
    }
    return (h * 37) | int32_t(get_modifiers());
}
bool Event::Equals(ScriptObject* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->klass != klass)
        return false;
    auto* e = static_cast<Event*>(other);
    if (get_type() != e->get_type() || get_modifiers() != e->get_modifiers())
        return false;
    if (get_isKey())
        return get_keyCode() == e->get_keyCode() && get_modifiers() == e->get_modifiers();
    if (get_isMouse())
    {
        const Vector2 a = get_mousePosition(), b = e->get_mousePosition();
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < 9.99999944E-11f;
    }
    return false;
}
namespace
{
// The name of an enumeration's value as the runtime registered it; a flags
// enumeration lists its set values joined by ", " ("None" for zero). A value
// without a name is written as its number.
std::string EnumText(const ScriptClass* klass, int32_t value, bool flags)
{
    std::vector<std::pair<std::string, int32_t>> named;
    if (klass != nullptr)
        for (const ScriptField* field : klass->fields)
            if ((field->flags & kScriptFieldLiteral) != 0 && field->staticAddress != nullptr && field->size == int32_t(sizeof(int32_t)))
            {
                int32_t v = 0;
                std::memcpy(&v, field->staticAddress, sizeof(v));
                named.emplace_back(field->name.c_str(), v);
            }
    for (const auto& [name, v] : named)
        if (v == value)
            return name;
    if (flags && value > 0)
    {
        std::string text;
        int32_t rest = value;
        for (const auto& [name, v] : named)
            if (v != 0 && (rest & v) == v)
            {
                text += (text.empty() ? "" : ", ") + name;
                rest &= ~v;
            }
        if (rest == 0)
            return text;
    }
    return std::to_string(value);
}
} // namespace

ScriptString* Event::ToString()
{
    const EventType type = get_type();
    const std::string typeText = EnumText(ScriptClassSlot<EventType>::klass, int32_t(type), false);
    const std::string modifiers = EnumText(ScriptClassSlot<EventModifiers>::klass, int32_t(get_modifiers()), true);
    if (get_isKey())
    {
        const std::string keyCode = EnumText(ScriptClassSlot<KeyCode>::klass, int32_t(get_keyCode()), false);
        const char16_t character = get_character();
        if (character != 0)
        {
            const std::string characterText = ScriptStringToUtf8(ScriptStringNewUtf16(&character, 1)).c_str();
            const std::string text =
                "Event:" + typeText + "   Character:" + characterText + "   Modifiers:" + modifiers + "   KeyCode:" + keyCode;
            return FormatToScriptString(text, nullptr, 0);
        }
        const FormatArg args[] = {FormatArg::Text(typeText), FormatArg::Text(modifiers), FormatArg::Text(keyCode)};
        return FormatToScriptString("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", args, 3);
    }
    if (get_isMouse())
    {
        ScriptString* position = get_mousePosition().ToString();
        const std::string positionText = ScriptStringToUtf8(position).c_str();
        const FormatArg args[] = {FormatArg::Text(typeText), FormatArg::Text(positionText), FormatArg::Text(modifiers)};
        return FormatToScriptString("Event: {0}   Position: {1} Modifiers: {2}", args, 3);
    }
    if (type == EventType::ExecuteCommand || type == EventType::ValidateCommand)
    {
        const std::string command = ScriptStringToUtf8(get_commandName()).c_str();
        const FormatArg args[] = {FormatArg::Text(typeText), FormatArg::Text(command)};
        return FormatToScriptString("Event: {0}  \"{1}\"", args, 2);
    }
    return ScriptStringNew(typeText.c_str());
}
void Event::set_current(Event* value) { s_Current = value != nullptr ? value : s_MasterEvent; }
void Event::Internal_MakeMasterEventCurrent()
{
    if (s_MasterEvent == nullptr)
    {
        Event* master = New<Event>();
        master->Construct();
        s_MasterEvent = master;
    }
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

// ---- GUIContent

void GUIContent::Construct()
{
    m_Text = ScriptStringNew("");
    m_Tooltip = ScriptStringNew("");
}
void GUIContent::ConstructWithText(ScriptString* text)
{
    Construct();
    m_Text = text;
}
void GUIContent::ConstructCopy(GUIContent* src)
{
    Construct();
    if (src == nullptr)
        ScriptRaiseNullReference("");
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}
void GUIContent::EnsureStatics()
{
    if (s_Text == nullptr)
        StaticConstruct();
}

void GUIContent::StaticConstruct()
{
    for (GUIContent** slot : {&s_Text, &s_Image, &s_TextImage, &none})
    {
        *slot = New<GUIContent>();
        (*slot)->Construct();
    }
}
GUIContent* GUIContent::Temp(ScriptString* t)
{
    EnsureStatics();
    s_Text->m_Text = t;
    return s_Text;
}
GUIContent* GUIContent::TempImage(Texture* i)
{
    EnsureStatics();
    s_Image->m_Image = i;
    return s_Image;
}
void GUIContent::ClearStaticCache()
{
    EnsureStatics();
    s_Text->m_Text = nullptr;
    s_Image->m_Image = nullptr;
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

// ---- GUIStyleState and RectOffset

void GUIStyleState::ConstructFromStyle(GUIStyle* style, void* source)
{
    m_SourceStyle = style;
    m_Ptr = source;
    RefreshAssetReference();
}
void GUIStyleState::Finalize()
{
    if (m_SourceStyle == nullptr)
        Cleanup();
}
void GUIStyleState::set_background(Texture2D* value)
{
    SetBackgroundInternal(value);
    m_BackgroundInternal = value;
}

void RectOffset::ConstructWithValues(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Construct();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}
void RectOffset::ConstructFromStyle(GUIStyle* style, void* source)
{
    m_SourceStyle = style;
    m_Ptr = source;
}
void RectOffset::Finalize()
{
    if (m_SourceStyle == nullptr)
        Cleanup();
}
ScriptString* RectOffset::ToString()
{
    const FormatArg args[] = {FormatArg::Int(get_left()), FormatArg::Int(get_right()), FormatArg::Int(get_top()), FormatArg::Int(get_bottom())};
    return FormatToScriptString("RectOffset (l:{0} r:{1} t:{2} b:{3})", args, 4);
}

// ---- GUIStyle

void GUIStyle::InternalOnAfterDeserialize() { CreateObjectReferences(); }
GUIStyleState* GUIStyle::State(int index)
{
    GUIStyleState** slots[8] = {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    GUIStyleState*& slot = *slots[index];
    if (slot == nullptr)
    {
        GUIStyleState* state = New<GUIStyleState>();
        state->ConstructFromStyle(this, GetStyleStatePtr(index));
        slot = state;
    }
    return slot;
}
RectOffset* GUIStyle::Offset(int index)
{
    RectOffset** slots[3] = {&m_Border, &m_Margin, &m_Padding};
    RectOffset*& slot = *slots[index];
    if (slot == nullptr)
    {
        RectOffset* offset = New<RectOffset>();
        offset->ConstructFromStyle(this, GetRectOffsetPtr(index));
        slot = offset;
    }
    return slot;
}
float GUIStyle::get_lineHeight()
{
    const float h = Internal_GetLineHeight(m_Ptr);
    return h >= 0 ? float(int64_t(h + 0.5f)) : -float(int64_t(-h + 0.5f));
}
bool GUIStyle::get_isHeightDependantOnWidth()
{
    return get_fixedHeight() == 0 && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID) { DrawOn(position, content, controlID, false); }
void GUIStyle::DrawOn(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        LogError("Style.Draw may not be called with GUIContent that is null.");
        return;
    }
    INTERNAL_CALL_Internal_Draw2(m_Ptr, &position, content, controlID, on);
}
Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 out;
    Internal_CalcSize(m_Ptr, content, &out);
    return out;
}
float GUIStyle::CalcHeight(GUIContent* content, float width) { return Internal_CalcHeight(m_Ptr, content, width); }
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth) { Internal_CalcMinMaxWidth(m_Ptr, content, minWidth, maxWidth); }
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 out;
    INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, &position, content, cursorStringIndex, &out);
    return out;
}
void GUIStyle::CreateObjectReferences()
{
    m_FontInternal = GetFontInternal();
    for (int i = 0; i < 8; ++i)
        State(i)->RefreshAssetReference();
}
GUIStyle* GUIStyle::get_none()
{
    if (s_None == nullptr)
        s_None = NewStyle();
    return s_None;
}
GUIStyle* GUIStyle::op_Implicit(ScriptString* str)
{
    if (!IsAlive(GUISkin::current))
    {
        LogError("Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to "
                 "OnGUI");
        return GUISkin::get_error();
    }
    return GUISkin::current->GetStyle(str);
}
ScriptString* GUIStyle::ToString()
{
    const RtString name = ScriptStringToUtf8(get_name());
    const FormatArg args[] = {FormatArg::Text(name.c_str())};
    return FormatToScriptString("GUIStyle '{0}'", args, 1);
}

// ---- GUISkin

void GUISettings::Construct()
{
    m_DoubleClickSelectsWord = true;
    m_TripleClickSelectsLine = true;
    m_CursorColor = Color{1, 1, 1, 1};
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
}

void SkinChangedDelegate::Invoke() { ScriptDelegateInvoke(this, nullptr); }

void GUISkin::Construct()
{
    ScriptableObject::Construct();
    m_Settings = New<GUISettings>();
    m_Settings->Construct();
    m_CustomStyles = static_cast<ScriptArrayOf<GUIStyle*>*>(ScriptArrayNew(ScriptClassSlot<GUIStyle>::klass, 1));
}

void GUISkin::OnEnable()
{
    Apply();
    for (const SkinStyleField& f : kSkinStyles)
        (this->*f.field)->CreateObjectReferences();
    if (m_CustomStyles != nullptr)
        for (uintptr_t i = 0; i < ScriptArrayLength(m_CustomStyles); ++i)
            if (GUIStyle* style = m_CustomStyles->Data()[i])
                style->CreateObjectReferences();
}

void GUISkin::Apply()
{
    if (m_CustomStyles == nullptr)
        Debug::Log(ScriptStringNew("custom styles is null"));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    for (const SkinStyleField& f : kSkinStyles)
    {
        if (this->*f.field == nullptr)
            this->*f.field = NewStyle();
        (this->*f.field)->set_name(ScriptStringNew(f.name));
    }
    GUIStyle* error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color{1, 0, 0, 1});
}

GUIStyle* GUISkin::FindStyle(ScriptString* styleName)
{
    if (!IsAlive(this))
    {
        LogError("GUISkin is NULL");
        return nullptr;
    }
    // Custom styles, later ones first, replace the built-in ones of their name.
    if (m_CustomStyles != nullptr)
        for (uintptr_t i = ScriptArrayLength(m_CustomStyles); i-- > 0;)
            if (GUIStyle* style = m_CustomStyles->Data()[i])
                if (EqualsIgnoringCase(styleName, style->get_name()))
                    return style;
    for (const SkinStyleField& f : kSkinStyles)
        if (EqualsIgnoringCase(styleName, f.name))
        {
            if (this->*f.field == nullptr)
                BuildStyleCache();
            return this->*f.field;
        }
    return nullptr;
}

GUIStyle* GUISkin::GetStyle(ScriptString* styleName)
{
    if (GUIStyle* style = FindStyle(styleName))
        return style;
    const RtString style = ScriptStringToUtf8(styleName), skinName = ScriptStringToUtf8(Object::get_name());
    const FormatArg args[] = {FormatArg::Text(style.c_str()), FormatArg::Text(skinName.c_str()),
        FormatArg::Text(EventTypeName(int32_t(CurrentEventOrRaise().get_type())))};
    Debug::LogWarning(FormatToScriptString("Unable to find style '{0}' in skin '{1}' {2}", args, 3));
    return get_error();
}

void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (m_SkinChanged != nullptr)
        m_SkinChanged->Invoke();
}

void GUISkin::set_font(Font* value)
{
    m_Font = value;
    if (current == this)
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

void GUISkin::set_customStyles(ScriptArrayOf<GUIStyle*>* value)
{
    m_CustomStyles = value;
    Apply();
}

IEnumeratorObject* GUISkin::GetEnumerator()
{
    BuildStyleCache();
    std::vector<GUIStyle*> styles;
    for (const SkinStyleField& f : kSkinStyles)
        styles.push_back(this->*f.field);
    if (m_CustomStyles != nullptr)
        for (uintptr_t i = 0; i < ScriptArrayLength(m_CustomStyles); ++i)
        {
            GUIStyle* custom = m_CustomStyles->Data()[i];
            if (custom == nullptr)
                continue;
            auto same = std::find_if(styles.begin(), styles.end(),
                [&](GUIStyle* s) { return EqualsIgnoringCase(s->get_name(), custom->get_name()); });
            if (same != styles.end())
                *same = custom;
            else
                styles.push_back(custom);
        }
    auto* list = static_cast<ScriptArrayOf<GUIStyle*>*>(ScriptArrayNew(ScriptClassSlot<GUIStyle>::klass, intptr_t(styles.size())));
    for (size_t i = 0; i < styles.size(); ++i)
        ScriptArraySetReference(list, i, styles[i]);
    auto* e = New<StyleEnumerator>();
    e->m_Styles = list;
    e->m_CurrentIndex = -1;
    return static_cast<IEnumeratorObject*>(static_cast<ScriptObject*>(e));
}

bool GUISkin::StyleEnumerator::MoveNext()
{
    ++m_CurrentIndex;
    return uintptr_t(m_CurrentIndex) < ScriptArrayLength(ScriptNullCheck(m_Styles));
}

ScriptObject* GUISkin::StyleEnumerator::get_Current()
{
    if (m_CurrentIndex < 0 || uintptr_t(m_CurrentIndex) >= ScriptArrayLength(ScriptNullCheck(m_Styles)))
        ScriptRaiseCorlib("System", "InvalidOperationException", "Enumeration has either not started or has already finished.");
    return m_Styles->Data()[m_CurrentIndex];
}

GUIStyle* GUISkin::get_error()
{
    if (ms_Error == nullptr)
        ms_Error = NewStyle();
    return ms_Error;
}

// ---- Graphics and GUI

void GUI::StaticConstruct()
{
    boxHash = WordHash("Box");
    toggleHash = WordHash("Toggle");
}

GUISkin* GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* value)
{
    GUIUtility::CheckOnGUI();
    if (!IsAlive(value))
        value = GUIUtility::GetDefaultSkin();
    s_Skin = value;
    if (value != nullptr)
        value->MakeCurrent();
}

Color GUI::get_color()
{
    Color c{};
    INTERNAL_get_color(&c);
    return c;
}

void GUI::Label(Rect position, ScriptString* text)
{
    if (s_Skin == nullptr)
        ScriptRaiseNullReference("");
    LabelContent(position, GUIContent::Temp(text), s_Skin->m_label);
}
void GUI::LabelStyled(Rect position, ScriptString* text, GUIStyle* style) { LabelContent(position, GUIContent::Temp(text), style); }
void GUI::LabelContent(Rect position, GUIContent* content, GUIStyle* style)
{
    if (style == nullptr)
        ScriptRaiseNullReference("");
    INTERNAL_CALL_DoLabel(&position, content, style->m_Ptr);
}

void GUI::DrawTexture(Rect position, Texture* image) { DrawTextureFull(position, image, ScaleMode::StretchToFill, true, 0.0f); }

void GUI::DrawTextureFull(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    if (CurrentEventOrRaise().get_type() != EventType::Repaint)
        return;
    if (!IsAlive(image))
    {
        LogWarning("null texture passed to GUI.DrawTexture");
        return;
    }
    if (imageAspect == 0.0f)
        imageAspect = float(image->get_width()) / float(image->get_height());
    Material* material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    const float destAspect = position.m_Width / position.m_Height;
    InternalDrawTextureArguments a{};
    a.texture = image;
    a.color = Color32::FromColor(get_color());
    a.mat = material;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        a.screenRect = position;
        a.sourceRect = Rect{0, 0, 1, 1};
        break;
    case ScaleMode::ScaleAndCrop:
        a.screenRect = position;
        if (destAspect > imageAspect)
        {
            const float s = imageAspect / destAspect;
            a.sourceRect = Rect{0, (1 - s) * 0.5f, 1, s};
        }
        else
        {
            const float s = destAspect / imageAspect;
            a.sourceRect = Rect{0.5f - s * 0.5f, 0, s, 1};
        }
        break;
    case ScaleMode::ScaleToFit:
        a.sourceRect = Rect{0, 0, 1, 1};
        if (destAspect > imageAspect)
        {
            const float s = imageAspect / destAspect;
            a.screenRect = Rect{position.m_XMin + position.m_Width * (1 - s) * 0.5f, position.m_YMin, s * position.m_Width, position.m_Height};
        }
        else
        {
            const float s = destAspect / imageAspect;
            a.screenRect = Rect{position.m_XMin, position.m_YMin + position.m_Height * (1 - s) * 0.5f, position.m_Width, s * position.m_Height};
        }
        break;
    default:
        return;
    }
    Graphics::DrawTexture(&a);
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (CurrentEventOrRaise().get_type() != EventType::Repaint)
        return;
    if (style == nullptr)
        ScriptRaiseNullReference("");
    style->Draw(position, content, id);
}

bool GUI::Button(Rect position, ScriptString* text)
{
    if (s_Skin == nullptr)
        ScriptRaiseNullReference("");
    return ButtonContent(position, GUIContent::Temp(text), s_Skin->m_button);
}
bool GUI::ButtonContent(Rect position, GUIContent* content, GUIStyle* style)
{
    if (style == nullptr)
        ScriptRaiseNullReference("");
    return INTERNAL_CALL_DoButton(&position, content, style->m_Ptr);
}
bool GUI::Toggle(Rect position, bool value, ScriptString* text)
{
    if (s_Skin == nullptr)
        ScriptRaiseNullReference("");
    return ToggleContent(position, value, GUIContent::Temp(text), s_Skin->m_toggle);
}
bool GUI::ToggleContent(Rect position, bool value, GUIContent* content, GUIStyle* style)
{
    if (style == nullptr)
        ScriptRaiseNullReference("");
    const int32_t id = GUIUtility::GetControlIDRect(toggleHash, FocusType::Native, position);
    return INTERNAL_CALL_DoToggle(&position, id, value, content, style->m_Ptr);
}
void WindowFunction::Invoke(int32_t id)
{
    void* args[1] = {&id};
    ScriptDelegateInvoke(this, args);
}

Rect GUI::Window(int32_t id, Rect clientRect, WindowFunction* func, ScriptString* text)
{
    GUIContent* content = GUIContent::Temp(text);
    GUIStyle* style = get_skin()->m_window;
    GUISkin* skin = get_skin();
    return INTERNAL_CALL_DoWindow(id, &clientRect, func, content, style, skin, true);
}

void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width, float height, GUIStyle* style)
{
    GUILayoutUtility::SelectIDList(id, true);
    GUISkin* remembered = get_skin();
    if (CurrentEventOrRaise().get_type() == EventType::Layout)
    {
        ScriptArrayOf<GUILayoutOption*>* options = nullptr;
        if (forceRect != 0)
        {
            options = static_cast<ScriptArrayOf<GUILayoutOption*>*>(ScriptArrayNew(ScriptClassSlot<GUILayoutOption>::klass, 2));
            options->Data()[0] = GUILayout::Width(width);
            options->Data()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    set_skin(skin);
    ScriptNullCheck(func)->Invoke(id);
    if (CurrentEventOrRaise().get_type() == EventType::Layout)
        GUILayoutUtility::Layout();
    set_skin(remembered);
}

// ---- GUIUtility

void ExitGUIException::Construct() {}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    // Script code reaches the statics directly, so they are made before the
    // first OnGUI rather than on the first managed access.
    GUIContent::EnsureStatics();
    if (GUI::boxHash == 0)
        GUI::StaticConstruct();
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        if (CurrentEventOrRaise().get_type() == EventType::Layout && layoutType == 1)
            GUILayoutUtility::Layout();
        GUILayoutUtility::SelectIDList(s_OriginalID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(ScriptExceptionObject* exception)
{
    if (exception == nullptr)
        return false;
    ScriptClass* exitClass = ScriptClassSlot<ExitGUIException>::klass;
    const bool orderly = ScriptClassIsSubclassOf(exception->klass, exitClass) ||
                         (exception->_innerException != nullptr && ScriptClassIsSubclassOf(exception->_innerException->klass, exitClass));
    if (!orderly)
        return false;
    Internal_ExitGUI();
    return true;
}

void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() < 1)
        ScriptRaiseCorlib("System", "ArgumentException", kOnlyInOnGUI);
}

void GUIUtility::ExitGUI()
{
    auto* exception = New<ExitGUIException>();
    exception->Construct();
    ScriptRaise(exception);
}

// ---- TextEditor

namespace
{
ScriptString* RequireText(GUIContent* content)
{
    if (content == nullptr)
        ScriptRaiseNullReference("");
    return content->m_Text;
}
std::u16string_view TextView(ScriptString* text)
{
    return text != nullptr ? std::u16string_view(ScriptStringChars(text), size_t(ScriptStringLength(text))) : std::u16string_view();
}
} // namespace

void TextEditor::Construct()
{
    content = New<GUIContent>();
    content->Construct();
    style = GUIStyle::get_none();
    position = Rect{0, 0, 0, 0};
    pos = selectPos = 0;
    multiline = isPasswordField = m_HasFocus = hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
    scrollOffset = Vector2{0, 0};
    graphicalCursorPos = Vector2{0, 0};
    m_TextHeightPotentiallyChanged = false;
}
void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}
void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}
void TextEditor::SelectAll()
{
    pos = 0;
    selectPos = ScriptStringLength(RequireText(content));
    ClearCursorPos();
}
bool TextEditor::DeleteSelection()
{
    const std::u16string_view text = TextView(RequireText(content));
    const int32_t n = int32_t(text.size());
    // Ends before the text are taken as its start, so a cut never reads outside it.
    pos = std::clamp(pos, 0, n);
    selectPos = std::clamp(selectPos, 0, n);
    if (pos == selectPos)
        return false;
    const int32_t from = std::min(pos, selectPos), to = std::max(pos, selectPos);
    std::u16string kept(text.substr(0, size_t(from)));
    kept.append(text.substr(size_t(to)));
    content->m_Text = ScriptStringNewUtf16(kept.data(), kept.size());
    pos = selectPos = from;
    ClearCursorPos();
    return true;
}
void TextEditor::ReplaceSelection(ScriptString* replace)
{
    if (replace == nullptr)
        ScriptRaiseNullReference("");
    DeleteSelection();
    const std::u16string_view text = TextView(RequireText(content));
    std::u16string joined(text.substr(0, size_t(pos)));
    joined.append(TextView(replace));
    joined.append(text.substr(size_t(pos)));
    content->m_Text = ScriptStringNewUtf16(joined.data(), joined.size());
    pos = selectPos = pos + ScriptStringLength(replace);
    ClearCursorPos();
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = true;
}
void TextEditor::UpdateScrollOffset()
{
    if (style == nullptr || content == nullptr)
        ScriptRaiseNullReference("");
    graphicalCursorPos = style->GetCursorPixelPosition(Rect{0, 0, position.m_Width, position.m_Height}, content, pos);
    RectOffset* padding = style->get_padding();
    const Rect r = padding->Remove(position);
    const Vector2 contentSize{style->CalcSize(content).x, style->CalcHeight(content, position.m_Width)};
    const float padLeft = float(padding->get_left()), padTop = float(padding->get_top()), padBottom = float(padding->get_bottom());
    if (contentSize.x < position.m_Width)
        scrollOffset.x = 0;
    else
    {
        if (graphicalCursorPos.x + 1 > scrollOffset.x + r.m_Width)
            scrollOffset.x = graphicalCursorPos.x - r.m_Width;
        if (graphicalCursorPos.x < scrollOffset.x + padLeft)
            scrollOffset.x = graphicalCursorPos.x - padLeft;
    }
    const float lineHeight = style->get_lineHeight();
    if (contentSize.y < r.m_Height)
        scrollOffset.y = 0;
    else
    {
        if (graphicalCursorPos.y + lineHeight > scrollOffset.y + r.m_Height + padTop)
            scrollOffset.y = graphicalCursorPos.y - r.m_Height - padTop + lineHeight;
        if (graphicalCursorPos.y < scrollOffset.y + padTop)
            scrollOffset.y = graphicalCursorPos.y - padTop;
        if (scrollOffset.y > 0 && contentSize.y - scrollOffset.y < r.m_Height)
            scrollOffset.y = contentSize.y - r.m_Height - padTop - padBottom;
    }
    scrollOffset.y = std::max(scrollOffset.y, 0.0f);
}
void TextEditor::Copy()
{
    if (pos == selectPos || isPasswordField)
        return;
    const std::u16string_view text = TextView(RequireText(content));
    const int32_t n = int32_t(text.size());
    // The selection is cut to the text: ends beyond it (left there by a
    // caller) copy what is there instead of reading past the characters.
    const int32_t from = std::clamp(std::min(pos, selectPos), 0, n), to = std::clamp(std::max(pos, selectPos), 0, n);
    const std::u16string_view selected = text.substr(size_t(from), size_t(to - from));
    GUIUtility::set_systemCopyBuffer(ScriptStringNewUtf16(selected.data(), selected.size()));
}
bool TextEditor::Paste()
{
    ScriptString* buffer = GUIUtility::get_systemCopyBuffer();
    if (ScriptStringLength(buffer) == 0)
        return false;
    ReplaceSelection(buffer);
    return true;
}

// ---- Registration

void RegisterIMGUIScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* scriptableObject)
{
    (void)object;
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    constexpr uint32_t kPublicStatic = kScriptFieldPublic | kScriptFieldStatic;
    // Members scripts do not see (the engine and the GUI classes call them).
    constexpr uint32_t kInternalMethod = kScriptMethodPrivate;
    constexpr uint32_t kInternalField = kScriptFieldPrivate;
    ScriptRegisterEnum<EventType>(image, ns, "EventType",
        {{"MouseDown", EventType::MouseDown}, {"MouseUp", EventType::MouseUp}, {"MouseMove", EventType::MouseMove},
            {"MouseDrag", EventType::MouseDrag}, {"KeyDown", EventType::KeyDown}, {"KeyUp", EventType::KeyUp},
            {"ScrollWheel", EventType::ScrollWheel}, {"Repaint", EventType::Repaint}, {"Layout", EventType::Layout},
            {"DragUpdated", EventType::DragUpdated}, {"DragPerform", EventType::DragPerform}, {"Ignore", EventType::Ignore},
            {"Used", EventType::Used}, {"ValidateCommand", EventType::ValidateCommand}, {"ExecuteCommand", EventType::ExecuteCommand},
            {"DragExited", EventType::DragExited}, {"ContextClick", EventType::ContextClick}, {"mouseDown", EventType::MouseDown},
            {"mouseUp", EventType::MouseUp}, {"mouseMove", EventType::MouseMove}, {"mouseDrag", EventType::MouseDrag},
            {"keyDown", EventType::KeyDown}, {"keyUp", EventType::KeyUp}, {"scrollWheel", EventType::ScrollWheel},
            {"repaint", EventType::Repaint}, {"layout", EventType::Layout}, {"dragUpdated", EventType::DragUpdated},
            {"dragPerform", EventType::DragPerform}, {"ignore", EventType::Ignore}, {"used", EventType::Used}});
    AddClassRecord(ScriptRegisterEnum<EventModifiers>(image, ns, "EventModifiers",
        {{"None", EventModifiers::None}, {"Shift", EventModifiers::Shift}, {"Control", EventModifiers::Control},
            {"Alt", EventModifiers::Alt}, {"Command", EventModifiers::Command}, {"Numeric", EventModifiers::Numeric},
            {"CapsLock", EventModifiers::CapsLock}, {"FunctionKey", EventModifiers::FunctionKey}}),
        FlagsRecord());
    ScriptRegisterEnum<FocusType>(image, ns, "FocusType",
        {{"Native", FocusType::Native}, {"Keyboard", FocusType::Keyboard}, {"Passive", FocusType::Passive}});
    ScriptRegisterEnum<ScaleMode>(image, ns, "ScaleMode",
        {{"StretchToFill", ScaleMode::StretchToFill}, {"ScaleAndCrop", ScaleMode::ScaleAndCrop}, {"ScaleToFit", ScaleMode::ScaleToFit}});
    ScriptRegisterEnum<ImagePosition>(image, ns, "ImagePosition",
        {{"ImageLeft", ImagePosition::ImageLeft}, {"ImageAbove", ImagePosition::ImageAbove}, {"ImageOnly", ImagePosition::ImageOnly},
            {"TextOnly", ImagePosition::TextOnly}});

    ScriptClassBuilder<Event>(image, ns, "Event", corlib.objectClass, kSealed)
        .Field("m_Ptr", &Event::m_Ptr, kScriptFieldPrivate)
        .FieldRecord(NotRenamedRecord())
        .StaticField("s_Current", &Event::s_Current, kPrivateStatic)
        .StaticField("s_MasterEvent", &Event::s_MasterEvent, kPrivateStatic)
        TEVLO_EVENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<GUIContent>(image, ns, "GUIContent", corlib.objectClass)
        .Field("m_Text", &GUIContent::m_Text, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Image", &GUIContent::m_Image, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Tooltip", &GUIContent::m_Tooltip, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .StaticField("s_Text", &GUIContent::s_Text, kPrivateStatic)
        .StaticField("s_Image", &GUIContent::s_Image, kPrivateStatic)
        .StaticField("s_TextImage", &GUIContent::s_TextImage, kPrivateStatic)
        .StaticField("none", &GUIContent::none, kPublicStatic)
        .Method<&GUIContent::Construct>(".ctor")
        .Method<&GUIContent::ConstructWithText>(".ctor")
        .Method<&GUIContent::ConstructCopy>(".ctor")
        .Method<&GUIContent::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&GUIContent::get_text>("get_text")
        .Method<&GUIContent::set_text>("set_text")
        .Method<&GUIContent::Temp>("Temp", kInternalMethod)
        .Method<&GUIContent::TempImage>("Temp", kInternalMethod)
        .Method<&GUIContent::ClearStaticCache>("ClearStaticCache", kInternalMethod);
    ScriptClass* styleClass = ScriptClassBuilder<GUIStyle>(image, ns, "GUIStyle", corlib.objectClass, kSealed)
        .Field("m_Ptr", &GUIStyle::m_Ptr, kInternalField)
        .FieldRecord(NotRenamedRecord())
        .Field("m_Normal", &GUIStyle::m_Normal, kScriptFieldPrivate)
        .Field("m_Hover", &GUIStyle::m_Hover, kScriptFieldPrivate)
        .Field("m_Active", &GUIStyle::m_Active, kScriptFieldPrivate)
        .Field("m_Focused", &GUIStyle::m_Focused, kScriptFieldPrivate)
        .Field("m_OnNormal", &GUIStyle::m_OnNormal, kScriptFieldPrivate)
        .Field("m_OnHover", &GUIStyle::m_OnHover, kScriptFieldPrivate)
        .Field("m_OnActive", &GUIStyle::m_OnActive, kScriptFieldPrivate)
        .Field("m_OnFocused", &GUIStyle::m_OnFocused, kScriptFieldPrivate)
        .Field("m_Border", &GUIStyle::m_Border, kScriptFieldPrivate)
        .Field("m_Padding", &GUIStyle::m_Padding, kScriptFieldPrivate)
        .Field("m_Margin", &GUIStyle::m_Margin, kScriptFieldPrivate)
        .Field("m_Overflow", &GUIStyle::m_Overflow, kScriptFieldPrivate)
        .Field("m_FontInternal", &GUIStyle::m_FontInternal, kScriptFieldPrivate)
        .StaticField("showKeyboardFocus", &GUIStyle::showKeyboardFocus, kPublicStatic)
        .StaticField("s_None", &GUIStyle::s_None, kPrivateStatic)
        TEVLO_GUI_STYLE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    (void)styleClass;
    ScriptClassBuilder<GUIStyleState>(image, ns, "GUIStyleState", corlib.objectClass, kSealed)
        .Field("m_Ptr", &GUIStyleState::m_Ptr, kInternalField)
        .FieldRecord(NotRenamedRecord())
        .Field("m_SourceStyle", &GUIStyleState::m_SourceStyle, kScriptFieldPrivate)
        .Field("m_BackgroundInternal", &GUIStyleState::m_BackgroundInternal, kScriptFieldPrivate)
        TEVLO_GUI_STYLE_STATE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<TextEditor>(image, ns, "TextEditor", corlib.objectClass)
        .Field("content", &TextEditor::content, kScriptFieldPublic)
        .Field("style", &TextEditor::style, kScriptFieldPublic)
        .Field("position", &TextEditor::position, kScriptFieldPublic)
        .Field("pos", &TextEditor::pos, kScriptFieldPublic)
        .Field("selectPos", &TextEditor::selectPos, kScriptFieldPublic)
        .Field("multiline", &TextEditor::multiline, kScriptFieldPublic)
        .Field("isPasswordField", &TextEditor::isPasswordField, kScriptFieldPublic)
        .Field("m_HasFocus", &TextEditor::m_HasFocus, kScriptFieldPrivate)
        .Field("hasHorizontalCursorPos", &TextEditor::hasHorizontalCursorPos, kScriptFieldPublic)
        .Field("m_iAltCursorPos", &TextEditor::m_iAltCursorPos, kScriptFieldPrivate)
        .Field("scrollOffset", &TextEditor::scrollOffset, kScriptFieldPublic)
        .Field("graphicalCursorPos", &TextEditor::graphicalCursorPos, kScriptFieldPublic)
        .Field("m_TextHeightPotentiallyChanged", &TextEditor::m_TextHeightPotentiallyChanged, kScriptFieldPrivate)
        .Method<&TextEditor::Construct>(".ctor")
        .Method<&TextEditor::ClearCursorPos>("ClearCursorPos")
        .Method<&TextEditor::OnFocus>("OnFocus")
        .Method<&TextEditor::SelectAll>("SelectAll")
        .Method<&TextEditor::DeleteSelection>("DeleteSelection")
        .Method<&TextEditor::ReplaceSelection>("ReplaceSelection")
        .Method<&TextEditor::UpdateScrollOffset>("UpdateScrollOffset")
        .Method<&TextEditor::Copy>("Copy")
        .Method<&TextEditor::Paste>("Paste");
    ScriptClassBuilder<RectOffset>(image, ns, "RectOffset", corlib.objectClass, kSealed)
        .Field("m_Ptr", &RectOffset::m_Ptr, kInternalField)
        .FieldRecord(NotRenamedRecord())
        .Field("m_SourceStyle", &RectOffset::m_SourceStyle, kScriptFieldPrivate)
        TEVLO_RECT_OFFSET_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<GUISettings>(image, ns, "GUISettings", corlib.objectClass, kSealed)
        .Field("m_DoubleClickSelectsWord", &GUISettings::m_DoubleClickSelectsWord, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TripleClickSelectsLine", &GUISettings::m_TripleClickSelectsLine, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CursorColor", &GUISettings::m_CursorColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CursorFlashSpeed", &GUISettings::m_CursorFlashSpeed, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SelectionColor", &GUISettings::m_SelectionColor, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Method<&GUISettings::Construct>(".ctor");
    ScriptClassBuilder<SkinChangedDelegate>(image, ns, "GUISkin/SkinChangedDelegate", corlib.multicastDelegateClass, kSealed)
        .Method<&SkinChangedDelegate::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    auto skin = ScriptClassBuilder<GUISkin>(image, ns, "GUISkin", scriptableObject, kSealed);
    skin.Record(ExecuteInEditModeRecord());
    skin.Field("m_Font", &GUISkin::m_Font, kScriptFieldPrivate).FieldRecord(SerializeFieldRecord());
    skin.Field("m_box", &GUISkin::m_box, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_button", &GUISkin::m_button, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_toggle", &GUISkin::m_toggle, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_label", &GUISkin::m_label, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_textField", &GUISkin::m_textField, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_textArea", &GUISkin::m_textArea, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_window", &GUISkin::m_window, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalSlider", &GUISkin::m_horizontalSlider, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalSliderThumb", &GUISkin::m_horizontalSliderThumb, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalSlider", &GUISkin::m_verticalSlider, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalSliderThumb", &GUISkin::m_verticalSliderThumb, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalScrollbar", &GUISkin::m_horizontalScrollbar, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalScrollbarThumb", &GUISkin::m_horizontalScrollbarThumb, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalScrollbarLeftButton", &GUISkin::m_horizontalScrollbarLeftButton, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_horizontalScrollbarRightButton", &GUISkin::m_horizontalScrollbarRightButton, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalScrollbar", &GUISkin::m_verticalScrollbar, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalScrollbarThumb", &GUISkin::m_verticalScrollbarThumb, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalScrollbarUpButton", &GUISkin::m_verticalScrollbarUpButton, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_verticalScrollbarDownButton", &GUISkin::m_verticalScrollbarDownButton, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ScrollView", &GUISkin::m_ScrollView, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CustomStyles", &GUISkin::m_CustomStyles, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Settings", &GUISkin::m_Settings, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .StaticField("current", &GUISkin::current, kInternalField | kScriptFieldStatic)
        .StaticField("ms_Error", &GUISkin::ms_Error, kPrivateStatic)
        .StaticField("m_SkinChanged", &GUISkin::m_SkinChanged, kInternalField | kScriptFieldStatic)
        .Method<&GUISkin::Construct>(".ctor")
        .Method<&GUISkin::OnEnable>("OnEnable", kInternalMethod)
        .Method<&GUISkin::Apply>("Apply", kInternalMethod)
        .Method<&GUISkin::BuildStyleCache>("BuildStyleCache", kScriptMethodPrivate)
        .Method<&GUISkin::GetStyle>("GetStyle")
        .Method<&GUISkin::FindStyle>("FindStyle")
        .Method<&GUISkin::MakeCurrent>("MakeCurrent", kInternalMethod)
        .Method<&GUISkin::get_font>("get_font")
        .Method<&GUISkin::set_font>("set_font")
        .Method<&GUISkin::get_box>("get_box")
        .Method<&GUISkin::get_button>("get_button")
        .Method<&GUISkin::get_toggle>("get_toggle")
        .Method<&GUISkin::get_label>("get_label")
        .Method<&GUISkin::get_textField>("get_textField")
        .Method<&GUISkin::get_textArea>("get_textArea")
        .Method<&GUISkin::get_window>("get_window")
        .Method<&GUISkin::get_horizontalSlider>("get_horizontalSlider")
        .Method<&GUISkin::get_horizontalSliderThumb>("get_horizontalSliderThumb")
        .Method<&GUISkin::get_verticalSlider>("get_verticalSlider")
        .Method<&GUISkin::get_verticalSliderThumb>("get_verticalSliderThumb")
        .Method<&GUISkin::get_horizontalScrollbar>("get_horizontalScrollbar")
        .Method<&GUISkin::get_horizontalScrollbarThumb>("get_horizontalScrollbarThumb")
        .Method<&GUISkin::get_horizontalScrollbarLeftButton>("get_horizontalScrollbarLeftButton")
        .Method<&GUISkin::get_horizontalScrollbarRightButton>("get_horizontalScrollbarRightButton")
        .Method<&GUISkin::get_verticalScrollbar>("get_verticalScrollbar")
        .Method<&GUISkin::get_verticalScrollbarThumb>("get_verticalScrollbarThumb")
        .Method<&GUISkin::get_verticalScrollbarUpButton>("get_verticalScrollbarUpButton")
        .Method<&GUISkin::get_verticalScrollbarDownButton>("get_verticalScrollbarDownButton")
        .Method<&GUISkin::get_scrollView>("get_scrollView")
        .Method<&GUISkin::set_box>("set_box")
        .Method<&GUISkin::set_button>("set_button")
        .Method<&GUISkin::set_toggle>("set_toggle")
        .Method<&GUISkin::set_label>("set_label")
        .Method<&GUISkin::set_textField>("set_textField")
        .Method<&GUISkin::set_textArea>("set_textArea")
        .Method<&GUISkin::set_window>("set_window")
        .Method<&GUISkin::set_horizontalSlider>("set_horizontalSlider")
        .Method<&GUISkin::set_horizontalSliderThumb>("set_horizontalSliderThumb")
        .Method<&GUISkin::set_verticalSlider>("set_verticalSlider")
        .Method<&GUISkin::set_verticalSliderThumb>("set_verticalSliderThumb")
        .Method<&GUISkin::set_horizontalScrollbar>("set_horizontalScrollbar")
        .Method<&GUISkin::set_horizontalScrollbarThumb>("set_horizontalScrollbarThumb")
        .Method<&GUISkin::set_horizontalScrollbarLeftButton>("set_horizontalScrollbarLeftButton")
        .Method<&GUISkin::set_horizontalScrollbarRightButton>("set_horizontalScrollbarRightButton")
        .Method<&GUISkin::set_verticalScrollbar>("set_verticalScrollbar")
        .Method<&GUISkin::set_verticalScrollbarThumb>("set_verticalScrollbarThumb")
        .Method<&GUISkin::set_verticalScrollbarUpButton>("set_verticalScrollbarUpButton")
        .Method<&GUISkin::set_verticalScrollbarDownButton>("set_verticalScrollbarDownButton")
        .Method<&GUISkin::set_scrollView>("set_scrollView")
        .Method<&GUISkin::GetEnumerator>("GetEnumerator", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&GUISkin::get_customStyles>("get_customStyles")
        .Method<&GUISkin::set_customStyles>("set_customStyles")
        .Method<&GUISkin::get_settings>("get_settings")
        .Method<&GUISkin::get_error>("get_error");
    ScriptClassBuilder<GUISkin::StyleEnumerator>(image, ns, "GUISkin/StyleEnumerator", corlib.objectClass, kSealed)
        .Field("m_Styles", &GUISkin::StyleEnumerator::m_Styles, kScriptFieldPrivate)
        .Field("m_CurrentIndex", &GUISkin::StyleEnumerator::m_CurrentIndex, kScriptFieldPrivate)
        .Method<&GUISkin::StyleEnumerator::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&GUISkin::StyleEnumerator::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&GUISkin::StyleEnumerator::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(corlib.enumeratorInterface);
    ScriptClassBuilder<InternalDrawTextureArguments>(image, ns, "InternalDrawTextureArguments", corlib.valueTypeClass)
        .Field("screenRect", &InternalDrawTextureArguments::screenRect)
        .Field("texture", &InternalDrawTextureArguments::texture)
        .Field("sourceRect", &InternalDrawTextureArguments::sourceRect)
        .Field("leftBorder", &InternalDrawTextureArguments::leftBorder)
        .Field("rightBorder", &InternalDrawTextureArguments::rightBorder)
        .Field("topBorder", &InternalDrawTextureArguments::topBorder)
        .Field("bottomBorder", &InternalDrawTextureArguments::bottomBorder)
        .Field("color", &InternalDrawTextureArguments::color)
        .Field("mat", &InternalDrawTextureArguments::mat);
    ScriptClassBuilder<Graphics>(image, ns, "Graphics", corlib.objectClass, kSealed)
        TEVLO_GRAPHICS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<WindowFunction>(image, ns, "GUI/WindowFunction", corlib.multicastDelegateClass, kSealed)
        .Method<&WindowFunction::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<GUI>(image, ns, "GUI", corlib.objectClass)
        .StaticField("s_Skin", &GUI::s_Skin, kPrivateStatic)
        .StaticField("boxHash", &GUI::boxHash, kPrivateStatic)
        .StaticField("toggleHash", &GUI::toggleHash, kPrivateStatic)
        TEVLO_GUI_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<ExitGUIException>(image, ns, "ExitGUIException", corlib.exceptionClass, kSealed)
        .Method<&ExitGUIException::Construct>(".ctor", kInternalMethod);
    ScriptClassBuilder<GUIUtility>(image, ns, "GUIUtility", corlib.objectClass)
        .StaticField("s_SkinMode", &GUIUtility::s_SkinMode, kPrivateStatic)
        .FieldRecord(NotRenamedRecord())
        .StaticField("s_OriginalID", &GUIUtility::s_OriginalID, kPrivateStatic)
        .FieldRecord(NotRenamedRecord())
        TEVLO_GUI_UTILITY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    RegisterIMGUILayoutScriptClasses(image);
}

} // namespace TevloEngine
