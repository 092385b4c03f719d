#include "Checks/Playthrough/Check/LayoutCheck.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Checks/Playthrough/Check/ScreenProbe.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Game/Battle/awardBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
// Where a renderer comes in the order of drawing: by sorting layer, then
// order in it, then from the far side of the camera to the near.
struct DrawOrder
{
    int layer = 0;
    int order = 0;
    float nearness = 0;
    bool operator<=(const DrawOrder& o) const
    {
        return layer != o.layer ? layer < o.layer : order != o.order ? order < o.order : nearness <= o.nearness;
    }
};

DrawOrder OrderOf(Renderer& renderer)
{
    return {renderer.GetSortingLayerIndex(), renderer.GetSortingOrder(), -renderer.GetWorldAABB().m_Center.z};
}

struct ShownText
{
    std::string text;
    GameObject* object = nullptr;
    ViewRect rect;
    unsigned char colour[3] = {};
    DrawOrder drawn;
};

struct Plate
{
    GameObject* object = nullptr;
    ViewRect rect;
    DrawOrder drawn;
};

double Linear(unsigned char channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const unsigned char rgb[3]) { return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]); }

Glyx::Glyphwell* TextOf(GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptBehaviourAt(go, i);
        if (behaviour != nullptr && behaviour->GetEnabled() && behaviour->GetInstance() != nullptr && behaviour->GetClass() != nullptr &&
            std::string(behaviour->GetClass()->name.c_str()) == "Glyphwell")
            return static_cast<Glyx::Glyphwell*>(behaviour->GetInstance());
    }
    return nullptr;
}

// Whether the object is in a callout's hierarchy (a script whose class
// name ends in "CalloutBehavior" on it or above it, or the spell call-out an
// item card's spell line opens, which the next tap anywhere closes) or is a
// screen flash.
bool IsCallout(const GameObject* object)
{
    for (const Transform* t = object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr; t != nullptr; t = t->GetParent())
    {
        const GameObject* go = t->GetGameObjectPtr();
        for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i);
            const std::string name = behaviour != nullptr && behaviour->GetClass() != nullptr ? behaviour->GetClass()->name.c_str() : "";
            if ((name.size() >= 15 && name.compare(name.size() - 15, 15, "CalloutBehavior") == 0) || name == "spellToolTipBehavior" || name == "screenFlashScript")
                return true;
        }
    }
    return false;
}

// Whether the object is the tutorial's bubble (its own sprite, not its
// words or its pointer).
bool IsTutorialBubble(const GameObject* object)
{
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptBehaviourAt(*object, i);
        if (behaviour != nullptr && behaviour->GetClass() != nullptr && std::string(behaviour->GetClass()->name.c_str()) == "tutorialCalloutBehavior")
            return true;
    }
    return false;
}

// Whether the object is in a spell's or a hit's effect (a moment's flash of
// frames over the room): no plate that words belong on, nor a cover.
bool IsEffect(const GameObject* object)
{
    for (const Transform* t = object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr; t != nullptr; t = t->GetParent())
    {
        const GameObject* go = t->GetGameObjectPtr();
        for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i);
            const std::string name = behaviour != nullptr && behaviour->GetClass() != nullptr ? behaviour->GetClass()->name.c_str() : "";
            if (name == "spriteEffectBehavior" || name == "spriteAnimatorBehavior")
                return true;
            // The lead's banner while it slams down from ten times its size.
            if (name == "winnerCalloutBehavior" && t->GetWorldScaleLossy().x > 3.05f)
                return true;
            // A chest that falls in through the room for half a second.
            if (name == "awardBehavior" && !static_cast<const awardBehavior*>(behaviour->GetInstance())->landed)
                return true;
        }
    }
    return false;
}

// Whether the object is a floating word (a callout's, a chest's reward
// line), which flies over the scene on no plate of its own.
bool IsFloating(const GameObject* object)
{
    if (IsCallout(object))
        return true;
    for (const Transform* t = object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr; t != nullptr; t = t->GetParent())
    {
        const GameObject* go = t->GetGameObjectPtr();
        for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i);
            if (behaviour != nullptr && behaviour->GetClass() != nullptr && std::string(behaviour->GetClass()->name.c_str()) == "treasureContentsBehavior")
                return true;
        }
    }
    return false;
}

// The top of the hierarchy the object is in.
const GameObject* RootOf(const GameObject* object)
{
    const Transform* t = object != nullptr ? object->QueryComponentOfType<Transform>() : nullptr;
    while (t != nullptr && t->GetParent() != nullptr)
        t = t->GetParent();
    return t != nullptr ? t->GetGameObjectPtr() : object;
}

std::string RectText(const ViewRect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%d, %d)-(%d, %d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
    return text;
}

// The texts and plates the screen shows: active, enabled, with a size on
// the screen and some of it on the screen.
void Collect(const ViewRect& screen, std::vector<ShownText>& texts, std::vector<Plate>& plates)
{
    for (GameObject* go : ActiveGameObjects())
    {
        Renderer* renderer = go->QueryComponentOfType<Renderer>();
        ViewRect rect;
        if (renderer == nullptr || !renderer->GetEnabled() || !ViewRectOf(*go, rect) || rect.Width() < 1 || rect.Height() < 1 ||
            rect.Overlap(screen) <= 0)
            continue;
        if (Glyx::Glyphwell* component = TextOf(*go))
        {
            const std::string text = component->m_text != nullptr ? ScriptStringToUtf8(component->m_text).c_str() : "";
            if (text.find_first_not_of(" \t\r\n") == std::string::npos || component->m_fontColor.a == 0)
                continue;
            ShownText shown{text, go, rect, {component->m_fontColor.r, component->m_fontColor.g, component->m_fontColor.b}, OrderOf(*renderer)};
            texts.push_back(shown);
            continue;
        }
        auto* sprite = dynamic_cast<SpriteRenderer*>(renderer);
        if (sprite != nullptr && !sprite->GetSprite().IsNull() && sprite->GetColor().a >= 0.9f && !IsEffect(go))
            plates.push_back({go, rect, OrderOf(*renderer)});
    }
}

// The colour behind the text: the median of the pixels of its rectangle
// unlike its own colour. False when nearly every pixel is its colour.
bool Behind(const RgbImage& frame, const ShownText& text, unsigned char out[3])
{
    std::vector<unsigned char> channels[3];
    const int x0 = std::max(0, int(text.rect.left)), x1 = std::min(frame.width, int(std::ceil(text.rect.right)));
    const int y0 = std::max(0, int(text.rect.top)), y1 = std::min(frame.height, int(std::ceil(text.rect.bottom)));
    long total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const unsigned char* p = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
            ++total;
            int distance = 0;
            for (int c = 0; c < 3; ++c)
                distance = std::max(distance, std::abs(int(p[c]) - int(text.colour[c])));
            // The glyphs' own pixels and their blended edges.
            if (distance <= 48)
                continue;
            for (int c = 0; c < 3; ++c)
                channels[c].push_back(p[c]);
        }
    if (total == 0 || long(channels[0].size()) < total / 10)
        return false;
    for (int c = 0; c < 3; ++c)
    {
        std::nth_element(channels[c].begin(), channels[c].begin() + long(channels[c].size() / 2), channels[c].end());
        out[c] = channels[c][channels[c].size() / 2];
    }
    return true;
}
} // namespace

std::vector<std::string> CheckButtonPlaces(const std::string& screenName, const std::vector<ScreenButton>& buttons)
{
    std::vector<std::string> faults;
    ViewRect screen;
    if (!ScreenRect(screen))
        return faults;
    std::vector<ShownText> texts;
    std::vector<Plate> plates;
    Collect(screen, texts, plates);
    for (const ScreenButton& b : buttons)
    {
        const std::string name = screenName + ": the button " + b.label + " " + RectText(b.rect);
        if (!b.rect.Inside(screen, 1.0f))
        {
            faults.push_back(name + " lies partly off the screen");
            continue;
        }
        // A sprite drawn after the button's plate over part of it: a window
        // that hides half a button, whose word then sits on the window. One
        // that hides all of it hides the button, which is then not shown; one
        // smaller than the button is a marker on it (the tap hint over an
        // item), not a cover.
        // A callout (the tutorial's bubble, the winner's banner) is a message
        // over what it points at, and a flash a moment's effect; neither takes
        // taps and both go again: not a cover.
        Renderer* own = b.object != nullptr ? b.object->QueryComponentOfType<Renderer>() : nullptr;
        const float area = b.rect.Width() * b.rect.Height();
        bool hiddenWholly = false;
        for (const Plate& plate : plates)
        {
            if (own == nullptr || area <= 0 || IsWithin(plate.object, b.object) || IsWithin(b.object, plate.object) ||
                plate.drawn <= OrderOf(*own) || plate.rect.Width() * plate.rect.Height() < area || IsCallout(plate.object))
                continue;
            const float hidden = b.rect.Overlap(plate.rect) / area;
            if (hidden > 0.1f && hidden < 0.9f)
            {
                faults.push_back(name + " lies partly behind \"" + plate.object->GetName() + "\" " + RectText(plate.rect));
                break;
            }
            hiddenWholly = hiddenWholly || hidden >= 0.9f;
        }
        // A button drawn over a window it is not part of, half on it and half
        // off: it stands on the window's edge, over what the window shows
        // there (Move over a panel's corner). A window is a plate of at least
        // a quarter of the screen; one under the whole button is the screen
        // it stands on.
        const float screenArea = screen.Width() * screen.Height();
        for (const Plate& plate : plates)
        {
            if (own == nullptr || area <= 0 || hiddenWholly || IsWithin(plate.object, b.object) || IsWithin(b.object, plate.object) ||
                !(plate.drawn <= OrderOf(*own)) || plate.rect.Width() * plate.rect.Height() < screenArea / 4 || IsCallout(plate.object))
                continue;
            const float on = b.rect.Overlap(plate.rect) / area;
            if (on > 0.02f && on < 0.98f)
            {
                faults.push_back(name + " stands on the edge of the window \"" + plate.object->GetName() + "\" " + RectText(plate.rect));
                break;
            }
        }
        // A button a window hides wholly is not shown: what lies on the
        // window there (a line of the item card over the shop's Buy) takes
        // the tap, as it should.
        if (hiddenWholly)
            continue;
        // A button that tests its own bounds has no collider to be hidden
        // from.
        static const float kProbes[5][2] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        for (int k = 0; b.hasCollider && k < 5; ++k)
        {
            GameObject* hit = ObjectHitAt(b.rect.left + kProbes[k][0] * b.rect.Width(), b.rect.top + kProbes[k][1] * b.rect.Height());
            if (hit != nullptr && !IsWithin(hit, b.object))
            {
                faults.push_back(name + " is covered by \"" + hit->GetName() + "\"");
                break;
            }
        }
    }
    return faults;
}

double ContrastRatio(const unsigned char a[3], const unsigned char b[3])
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> CheckLayout(const std::string& screenName, const RgbImage& frame)
{
    std::vector<std::string> faults;
    ViewRect screen;
    if (!ScreenRect(screen))
        return {screenName + ": no screen or main camera to look through"};
    std::vector<ShownText> collected;
    std::vector<Plate> plates;
    Collect(screen, collected, plates);
    // A text that a plate of another hierarchy drawn after it hides whole
    // (the base screen's title under an open window) is not shown.
    std::vector<ShownText> texts;
    for (const ShownText& t : collected)
    {
        bool hidden = false;
        for (const Plate& plate : plates)
            hidden = hidden || (!IsWithin(t.object, plate.object) && !IsWithin(plate.object, t.object) && !(plate.drawn <= t.drawn) &&
                                   t.rect.Inside(plate.rect, 0.0f));
        if (!hidden)
            texts.push_back(t);
    }
    // A panel of another hierarchy drawn over part of a text cuts it: its
    // edge runs through the words (the bag's detail lines past the Spells
    // panel opened over them). Panels take the whole of a text or none; a
    // floating word (a hit's number, a chest's reward) flies past them.
    for (const ShownText& t : texts)
    {
        if (IsFloating(t.object))
            continue;
        const float area = t.rect.Width() * t.rect.Height();
        for (const Plate& plate : plates)
        {
            if (area <= 0 || IsWithin(t.object, plate.object) || IsWithin(plate.object, t.object) || plate.drawn <= t.drawn ||
                IsCallout(plate.object) || plate.rect.Width() * plate.rect.Height() < 2 * area)
                continue;
            const float under = t.rect.Overlap(plate.rect) / area;
            if (under > 0.05f && under < 0.95f)
            {
                faults.push_back(screenName + ": the text \"" + t.text + "\" (" + t.object->GetName() + ", " + RectText(t.rect) +
                                 ") is cut by the edge of \"" + plate.object->GetName() + "\" " + RectText(plate.rect));
                break;
            }
        }
    }
    // The tutorial's bubble talks of what lies around it and covers none of
    // it: no other words and no sprite smaller than the bubble (a node, a
    // chest, an icon, a button) of another hierarchy under it.
    for (const Plate& bubble : plates)
    {
        // Looked at once it has popped in to its size (the pop overshoots).
        const Transform* place = bubble.object->QueryComponentOfType<Transform>();
        if (!IsTutorialBubble(bubble.object) || place == nullptr || std::fabs(place->GetWorldScaleLossy().x - 1.0f) > 0.01f)
            continue;
        const float bubbleArea = bubble.rect.Width() * bubble.rect.Height();
        std::string covered;
        for (const ShownText& t : texts)
            if (!IsWithin(t.object, bubble.object) && t.drawn <= bubble.drawn && t.rect.Overlap(bubble.rect) > 4.0f)
                covered = "the text \"" + t.text + "\" (" + t.object->GetName() + ", " + RectText(t.rect) + ")";
        for (const Plate& under : plates)
            if (covered.empty() && !IsWithin(under.object, bubble.object) && !IsCallout(under.object) && under.drawn <= bubble.drawn &&
                under.rect.Width() * under.rect.Height() < bubbleArea && under.rect.Overlap(bubble.rect) > 4.0f)
                covered = "\"" + std::string(under.object->GetName()) + "\" " + RectText(under.rect);
        if (!covered.empty())
            faults.push_back(screenName + ": the tutorial's bubble " + RectText(bubble.rect) + " covers " + covered);
    }
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const ShownText& t = texts[i];
        const std::string name = screenName + ": the text \"" + t.text + "\" (" + t.object->GetName() + ", " + RectText(t.rect) + ")";
        if (!t.rect.Inside(screen, 1.0f))
            faults.push_back(name + " runs off the screen");
        // The plate under its centre: of the sprites there of at least half
        // the text's area (a marker or an icon beside a text is none) drawn
        // before the text, the last drawn.
        const float cx = (t.rect.left + t.rect.right) / 2, cy = (t.rect.top + t.rect.bottom) / 2;
        const float area = t.rect.Width() * t.rect.Height();
        // A floating word keeps the screen's and the other words' rules, and
        // belongs on no plate.
        const bool floating = IsFloating(t.object);
        const Plate* plate = nullptr;
        for (const Plate& candidate : plates)
            if (!floating && !IsWithin(candidate.object, t.object) && cx >= candidate.rect.left && cx <= candidate.rect.right && cy >= candidate.rect.top &&
                cy <= candidate.rect.bottom && candidate.rect.Width() * candidate.rect.Height() >= area / 2 && candidate.drawn <= t.drawn &&
                (plate == nullptr || plate->drawn <= candidate.drawn))
                plate = &candidate;
        if (plate != nullptr && !t.rect.Inside(plate->rect, 1.0f))
            faults.push_back(name + " runs out of its plate " + plate->object->GetName() + " " + RectText(plate->rect));
        // A text shown on another object's plate that is drawn over the text's
        // own (the HUD's band, a button's plate): a window that covers the
        // plate the text belongs with but not the text, which then reads as
        // the window's.
        if (plate != nullptr && RootOf(plate->object) != RootOf(t.object))
            for (const Plate& own : plates)
                if (RootOf(own.object) == RootOf(t.object) && own.drawn <= t.drawn && !(plate->drawn <= own.drawn) &&
                    own.rect.Width() * own.rect.Height() >= area / 2 && cx >= own.rect.left && cx <= own.rect.right &&
                    cy >= own.rect.top && cy <= own.rect.bottom)
                {
                    faults.push_back(name + " shows on \"" + plate->object->GetName() + "\", which covers its own plate \"" +
                                     own.object->GetName() + "\"");
                    break;
                }
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (t.rect.Overlap(texts[j].rect) > 1.0f)
                faults.push_back(name + " overlaps the text \"" + texts[j].text + "\" (" + texts[j].object->GetName() + ", " +
                                 RectText(texts[j].rect) + ")");
        unsigned char behind[3];
        if (frame.width > 0 && Behind(frame, t, behind))
        {
            const double ratio = ContrastRatio(t.colour, behind);
            if (ratio < 3.0)
            {
                char text[160];
                std::snprintf(text, sizeof(text), " has a contrast of %.2f:1 (colour %02x%02x%02x on %02x%02x%02x), under 3:1", ratio,
                    t.colour[0], t.colour[1], t.colour[2], behind[0], behind[1], behind[2]);
                faults.push_back(name + text);
            }
        }
    }
    return faults;
}
