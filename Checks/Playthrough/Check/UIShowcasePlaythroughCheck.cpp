// tevlo_ui_showcase_playthrough_check <case>: the UI showcase (the data
// builder's -uiShowcase) played in this process on the whole player,
// 1024x768 headless at 1/60 s frames, by touches queued on the headless
// driver as a person's fingers would make them.
//   rects: where the harness aims at rect transforms: an element of the
//     scaled overlay canvas, one of the camera canvas and one of the
//     world-space canvas, each against the rectangle its layout gives.
//   es3, es2, es3_threaded (the ES 3.0 device, data that allows only
//   ES 2.0, ES 3.0 through the threaded client): the widgets in turn.
//     1. A tap on the button: its click list calls the counter once, which
//        reads 1 and shows "Clicked 1" in the label.
//     2. The slider's handle dragged from the left end of the track to 75 %
//        of it over 10 frames: the value is 0.75 within one pixel's worth,
//        and the fill covers as much of the track.
//     3. A tap on the second toggle: it is on, the first and third off.
//     4. The scroll view's content, part way down its list, dragged 200 px
//        towards its top over 10 frames and let go: it follows the finger
//        one to one while dragged, keeps moving on the frames after the
//        release, flies past the top, springs back and comes to rest there;
//        on every frame the scrollbar's value is the scroll view's place and
//        its handle shrinks while the content is past the edge. The frame
//        at rest shows the top of the list.
//     5. A tap on the input field opens the on-screen keyboard; "abc" typed
//        on the host and a return: the field and its label hold "abc", the
//        keyboard is gone and the end-edit list called the edit counter
//        once. The frame shows the text where the placeholder was.
//     6. The animated button held down: once its Pressed clip has played,
//        it is in the Pressed state at its pressed scale, and the frame
//        shows it that size; let go, it is Normal at its own size again.
//     7. The last frame against the image UIShowcaseImage.cpp builds for
//        that state, within 2 per channel; on a difference the actual and
//        expected images are written beside the test's log as
//        ui-showcase-playthrough-<case>-<step>-actual.png and -expected.png.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Checks/Support/GameRunCheck.h"
#include "Checks/Support/UIShowcaseImage.h"
#include "Checks/Playthrough/Check/ChildPlaythrough.h"
#include "Checks/Playthrough/Playthrough.h"
#include "Libraries/UI/InputField.h"
#include "Libraries/UI/ScrollRect.h"
#include "Libraries/UI/Selectable.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
constexpr const char* kCheck = "ui showcase playthrough";
using L = UIShowcaseLayout;

std::string Text(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(v));
    return text;
}

// The named element's view rectangle is (left, top, right, bottom) within
// a hundredth of a point.
bool ExpectViewRect(Playthrough& p, const char* name, const float expected[4])
{
    float got[4] = {};
    if (!p.ViewRectOf(name, got[0], got[1], got[2], got[3]))
        return false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(got[i] - expected[i]) > 0.01f)
            return Expect(p, false,
                std::string(name) + ": view rectangle " + Text(got[0]) + ", " + Text(got[1]) + ", " + Text(got[2]) + ", " + Text(got[3]) +
                    ", expected " + Text(expected[0]) + ", " + Text(expected[1]) + ", " + Text(expected[2]) + ", " + Text(expected[3]));
    return true;
}

// An element of a canvas that maps one unit to one pixel, at its centre by
// default (100 x 100): around the screen's centre.
void CentredSquare(float r[4])
{
    r[0] = L::kWidth / 2 - 50.0f, r[1] = L::kHeight / 2 - 50.0f, r[2] = L::kWidth / 2 + 50.0f, r[3] = L::kHeight / 2 + 50.0f;
}

bool StepRects(Playthrough& p)
{
    if (!p.RunFrames(3))
        return false;
    // The scaled overlay: canvas point (x, y) at pixel (512 + s x, 384 + s y)
    // from the lower left.
    using B = UIShowcaseLibraryLayout;
    const float s = B::kScaleFactor;
    const float red[4] = {L::kWidth / 2 + s * B::kRed[0], L::kHeight / 2 - s * B::kRed[3], L::kWidth / 2 + s * B::kRed[2],
        L::kHeight / 2 - s * B::kRed[1]};
    float square[4];
    CentredSquare(square);
    // "UI Teal" through the camera canvas's camera, "UI Purple" through the
    // main camera, which the world-space canvas draws with.
    return ExpectViewRect(p, "Lib Red", red) && ExpectViewRect(p, "UI Teal", square) && ExpectViewRect(p, "UI Purple", square);
}

// ---- The widgets played

using B = UIShowcaseLibraryLayout;

struct Run
{
    std::string which;
    std::string work;
    // What the screen should show, as the steps leave the widgets.
    UIShowcaseWidgetState state = InitialUIShowcaseState();
};

GameObject* FindActive(const std::string& name)
{
    for (GameObject* go : ActiveGameObjects())
        if (go->GetName() == name)
            return go;
    return nullptr;
}

// The script instance of the library's class of that name on the named
// object.
void* LibraryInstanceOn(const std::string& objectName, const char* className)
{
    GameObject* go = FindActive(objectName);
    for (int i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
        if (const MonoBehaviour* behaviour = ScriptBehaviourAt(*go, i))
            if (const ScriptClass* klass = ScriptClassOf(behaviour); klass != nullptr && std::string(klass->name.c_str()) == className)
                return behaviour->GetInstance();
    return nullptr;
}

// The library's selectable of that class on the named object.
TevloEngine::UI::Selectable* SelectableOn(const std::string& objectName, const char* className)
{
    return static_cast<TevloEngine::UI::Selectable*>(LibraryInstanceOn(objectName, className));
}

bool FloatField(Playthrough& p, const std::string& objectName, const std::string& field, float& value)
{
    std::string text;
    if (!p.ReadField(objectName, field, text))
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return Expect(p, end != text.c_str() && *end == '\0', objectName + " " + field + " reads \"" + text + "\", not a number");
}

// The next frame's screenshot against the image of the run's state.
bool ExpectFrame(Playthrough& p, Run& run, const char* step)
{
    const std::string shot = run.work + "/shot-" + step + ".png";
    p.Note(std::string("screenshot ") + step);
    RequestScreenShot(shot, 1);
    if (!p.RunFrames(1))
        return false;
    ScreenShot::WaitForWriterThread();
    RgbImage actual, expected;
    if (!ReadRgbPng(shot, actual))
        return Expect(p, false, std::string("no readable screenshot ") + shot);
    // The glyphs the engine draws, from the bytes the built-in font holds.
    const Font* font = GetBuiltinFont();
    if (!BuildUIShowcaseImage(run.state, font != nullptr ? font->GetFontData() : std::vector<char>(), expected))
        return Expect(p, false, "the font engine could not render the texts' glyphs");
    const std::string base = CheckRootFolder() + "/ui-showcase-playthrough-" + run.which + "-" + step;
    if (actual.width != expected.width || actual.height != expected.height)
        return Expect(p, false, "the screenshot is " + std::to_string(actual.width) + "x" + std::to_string(actual.height));
    for (size_t i = 0; i < actual.rgb.size(); ++i)
        if (std::abs(int(actual.rgb[i]) - int(expected.rgb[i])) > 2)
        {
            WriteRgbPng(base + "-actual.png", actual);
            WriteRgbPng(base + "-expected.png", expected);
            const size_t px = i / 3, w = size_t(expected.width);
            return Expect(p, false,
                std::string("the frame ") + step + " differs from its image at (" + std::to_string(px % w) + ", " + std::to_string(px / w) +
                    ") from the top: " + std::to_string(actual.rgb[px * 3]) + ", " + std::to_string(actual.rgb[px * 3 + 1]) + ", " +
                    std::to_string(actual.rgb[px * 3 + 2]) + " against " + std::to_string(expected.rgb[px * 3]) + ", " +
                    std::to_string(expected.rgb[px * 3 + 1]) + ", " + std::to_string(expected.rgb[px * 3 + 2]) + "; images in " + base +
                    "-actual.png and -expected.png");
        }
    return true;
}

bool StepButton(Playthrough& p, Run& run)
{
    if (!p.RunFrames(3) || !p.TapRect("Lib Button"))
        return false;
    if (!p.RunUntil("the click counter reads 1", [&] { return p.Field("Lib Button", "ShowcaseClickCounter.clicks") == "1"; }, 10))
        return false;
    // One click, however many frames pass.
    if (!p.RunFrames(5))
        return false;
    const std::string clicks = p.Field("Lib Button", "ShowcaseClickCounter.clicks");
    const std::string label = p.Field("Lib Button Label", "Text.m_Text");
    run.state.buttonLabel = label;
    return Expect(p, clicks == "1", "the counter reads " + clicks + " after one tap") &&
           Expect(p, label == "Clicked 1", "the label shows \"" + label + "\"");
}

bool StepSlider(Playthrough& p, Run& run)
{
    if (!p.DragRect("Lib Slider", 0.0f, 0.5f, 0.75f, 0.5f, 10) || !p.RunFrames(2))
        return false;
    float value = 0, left = 0, top = 0, right = 0, bottom = 0, fillLeft = 0, fillRight = 0;
    if (!FloatField(p, "Lib Slider", "Slider.m_Value", value) || !p.ViewRectOf("Lib Slider", left, top, right, bottom))
        return false;
    const float pixel = 1.0f / (right - left);
    if (!Expect(p, std::fabs(value - 0.75f) <= pixel, "the slider's value is " + Text(value) + " after the drag to 75 %"))
        return false;
    run.state.sliderValue = value;
    std::printf("%s: the slider reads %.6f after the drag (a pixel's worth is %.6f)\n", kCheck, double(value), double(pixel));
    if (!p.ViewRectOf("Lib Slider Fill", fillLeft, top, fillRight, bottom))
        return false;
    const float covered = (fillRight - fillLeft) / (right - left);
    return Expect(p, std::fabs(fillLeft - left) < 0.01f && std::fabs(covered - value) < 0.001f,
        "the fill covers " + Text(covered * 100) + " % of the track from " + Text(fillLeft) + ", the value is " + Text(value));
}

bool StepToggle(Playthrough& p, Run& run)
{
    if (!p.TapRect("Lib Toggle 2") || !p.RunFrames(2))
        return false;
    const std::string first = p.Field("Lib Toggle 1", "Toggle.m_IsOn"), second = p.Field("Lib Toggle 2", "Toggle.m_IsOn"),
                      third = p.Field("Lib Toggle 3", "Toggle.m_IsOn");
    run.state.toggleOn = 1;
    return Expect(p, first == "false" && second == "true" && third == "false",
        "after a tap on the second toggle the three are " + first + ", " + second + ", " + third);
}

// How far the scroll content lies above its top position, canvas units.
float ScrollOffset(const GameObject& content)
{
    const auto* rect = dynamic_cast<const UI::RectTransform*>(content.QueryTransform());
    return rect != nullptr ? rect->GetAnchoredPosition().y : 0.0f;
}

bool StepScrollView(Playthrough& p, Run& run)
{
    using TevloEngine::UI::ScrollRect;
    using TevloEngine::UI::Scrollbar;
    GameObject* content = FindActive("Lib Scroll Content");
    auto* scroll = static_cast<ScrollRect*>(LibraryInstanceOn("Lib Scroll View", "ScrollRect"));
    auto* bar = static_cast<Scrollbar*>(LibraryInstanceOn("Lib Scrollbar", "Scrollbar"));
    HeadlessHostDriver* driver = p.Session().Headless();
    if (!Expect(p, content != nullptr && dynamic_cast<UI::RectTransform*>(content->QueryTransform()) != nullptr && scroll != nullptr &&
                       bar != nullptr && driver != nullptr,
            "no scroll content, scroll view, scrollbar or headless driver"))
        return false;
    const float viewHeight = B::kScrollView[3] - B::kScrollView[1];
    const float range = B::kScrollContentHeight - viewHeight;
    const float start = ScrollOffset(*content);
    if (!Expect(p, std::fabs(start - B::kScrollStartOffset) < 1e-3f, "the scroll content starts at " + Text(start)))
        return false;
    // The scrollbar shows the scroll view's place, and the view's share of
    // the content less any overshoot past an edge as its handle's size.
    const auto barFollows = [&](const std::string& when) {
        const float offset = ScrollOffset(*content);
        const float place = std::fmin(1.0f, std::fmax(0.0f, 1.0f - offset / range));
        const float viewPlace = scroll->get_verticalNormalizedPosition();
        return Expect(p, std::fabs(bar->get_value() - place) < 1e-4f && std::fabs(viewPlace - (1.0f - offset / range)) < 1e-4f,
            when + ": the content at " + Text(offset) + ", the scroll view's place " + Text(viewPlace) + " and the scrollbar at " +
                Text(bar->get_value()));
    };
    // Down from near the view's top edge, clear of the widgets below.
    constexpr float kPixels = 200;
    constexpr long kFrames = 10;
    float x = 0, y = 0;
    if (!p.ViewPointInRect("Lib Scroll View", 0.1f, 0.9f, x, y))
        return false;
    p.Note("drag the scroll content 200 px");
    driver->QueuePointer(driver->GetTime(), 0, kTouchBegan, x, y);
    if (!p.RunFrames(1))
        return false;
    const float step = kPixels / float(kFrames);
    float second = 0;
    for (long i = 1; i <= kFrames; ++i)
    {
        driver->QueuePointer(driver->GetTime(), 0, kTouchMoved, x, y + step * float(i));
        if (!p.RunFrames(1) || !barFollows("dragged"))
            return false;
        if (i == 2)
            second = ScrollOffset(*content);
    }
    // Once the drag has begun the content moves with the finger, pixel for
    // canvas pixel.
    const float released = ScrollOffset(*content);
    const float followed = (second - released) * B::kScaleFactor, moved = step * float(kFrames - 2);
    if (!Expect(p, std::fabs(followed - moved) < 0.01f, "the content moved " + Text(followed) + " px under the finger's " + Text(moved)) ||
        !Expect(p, released > 0.0f, "the content reached " + Text(released) + " before the release"))
        return false;
    driver->QueuePointer(driver->GetTime(), 0, kTouchEnded, x, y + kPixels);
    // Let go, it flies on: every frame until past the top moves it further
    // towards it, then the spring takes it back.
    float previous = released, lowest = released, smallestHandle = 1.0f;
    long coasting = 0, frame = 0;
    for (; frame < 120; ++frame)
    {
        if (!p.RunFrames(1) || !barFollows("frame " + std::to_string(frame + 1) + " after the release"))
            return false;
        const float offset = ScrollOffset(*content);
        if (lowest > 0.0f && offset < previous)
            ++coasting;
        lowest = std::fmin(lowest, offset);
        smallestHandle = std::fmin(smallestHandle, bar->get_size());
        if (lowest < 0.0f && std::fabs(offset) < 1e-3f && std::fabs(offset - previous) < 1e-3f)
            break;
        previous = offset;
    }
    std::printf("%s: released at %.3f, the content coasted %ld frames, reached %.3f past the top, smallest handle %.4f, at rest after %ld "
                "frames\n",
        kCheck, double(released), coasting, double(-lowest), double(smallestHandle), frame + 1);
    if (!Expect(p, coasting >= 3, "the content moved on for " + std::to_string(coasting) + " frames after the release") ||
        !Expect(p, lowest < -1.0f, "the content went only " + Text(-lowest) + " past the top") ||
        !Expect(p, smallestHandle < viewHeight / B::kScrollContentHeight - 0.001f,
            "the handle never shrank while the content was past the top: " + Text(smallestHandle)) ||
        !Expect(p, frame < 120, "the content did not come to rest at the top: it is at " + Text(ScrollOffset(*content))))
        return false;
    if (!p.RunFrames(2))
        return false;
    const float rest = ScrollOffset(*content);
    if (!Expect(p, std::fabs(rest) < 1e-3f && std::fabs(bar->get_value() - 1.0f) < 1e-4f &&
                       std::fabs(bar->get_size() - viewHeight / B::kScrollContentHeight) < 1e-4f,
            "at rest the content is at " + Text(rest) + ", the scrollbar at " + Text(bar->get_value()) + " of size " +
                Text(bar->get_size())))
        return false;
    run.state.scrollOffset = rest;
    return ExpectFrame(p, run, "scrolled");
}

bool StepInputField(Playthrough& p, Run& run)
{
    using TevloEngine::UI::InputField;
    const char* name = "Lib Input Field";
    auto* field = static_cast<InputField*>(LibraryInstanceOn(name, "InputField"));
    HeadlessHostDriver* driver = p.Session().Headless();
    if (!Expect(p, field != nullptr && driver != nullptr, "no input field, or no headless driver") || !p.TapRect(name))
        return false;
    // The tap focuses the field, which opens the on-screen keyboard; the
    // shell then shows its editor.
    if (!p.RunUntil("the input field's keyboard is up", [&] { return field->get_isFocused() && driver->IsTextInputActive(); }, 10))
        return false;
    p.Note("type \"abc\" and return");
    driver->QueueText(driver->GetTime(), "abc");
    if (!p.RunFrames(2))
        return false;
    const std::string typed = p.Field(name, "InputField.m_Text");
    if (!Expect(p, typed == "abc", "the field holds \"" + typed + "\" while the keyboard is up"))
        return false;
    HostEvent done;
    done.type = HostEventType::kTextReturn;
    driver->Queue(driver->GetTime(), done);
    if (!p.RunUntil("the input field ends its edit", [&] { return !field->get_isFocused(); }, 10))
        return false;
    // One end of the edit, however many frames pass.
    if (!p.RunFrames(5))
        return false;
    const std::string text = p.Field(name, "InputField.m_Text"), label = p.Field("Lib Input Field Text", "Text.m_Text"),
                      edits = p.Field(name, "ShowcaseEditCounter.edits");
    run.state.inputText = label;
    std::printf("%s: the field holds \"%s\", its label shows \"%s\", edits ended %s\n", kCheck, text.c_str(), label.c_str(), edits.c_str());
    return Expect(p, text == "abc", "the field holds \"" + text + "\"") && Expect(p, label == "abc", "the label shows \"" + label + "\"") &&
           Expect(p, edits == "1", "the end-edit list was called " + edits + " times") &&
           Expect(p, !driver->IsTextInputActive(), "the shell's editor is still up") && ExpectFrame(p, run, "typed");
}

bool StepAnimatedButton(Playthrough& p, Run& run)
{
    using TevloEngine::UI::Selectable;
    const char* name = "Lib Animated Button";
    GameObject* go = FindActive(name);
    Selectable* button = SelectableOn(name, "Button");
    HeadlessHostDriver* driver = p.Session().Headless();
    float x = 0, y = 0;
    if (!Expect(p, go != nullptr && button != nullptr && driver != nullptr, "no animated button, or no headless driver") ||
        !p.ViewPointInRect(name, 0.5f, 0.5f, x, y))
        return false;
    p.Note("hold the animated button");
    driver->QueuePointer(driver->GetTime(), 0, kTouchBegan, x, y);
    // The clip and a few frames more: the scale then holds.
    const long frames = long(std::ceil(B::kPressedSeconds * 60.0f)) + 6;
    if (!p.RunFrames(frames))
        return false;
    const float pressed = go->QueryTransform()->GetLocalScale().x;
    if (!Expect(p, button->get_currentSelectionState() == Selectable::Pressed, "the held button is not in its Pressed state") ||
        !Expect(p, std::fabs(pressed - B::kPressedScale) < 1e-4f, "the held button's scale is " + Text(pressed)))
        return false;
    run.state.animatedScale = B::kPressedScale;
    if (!ExpectFrame(p, run, "held"))
        return false;
    driver->QueuePointer(driver->GetTime(), 0, kTouchEnded, x, y);
    if (!p.RunFrames(3))
        return false;
    const float released = go->QueryTransform()->GetLocalScale().x;
    run.state.animatedScale = 1.0f;
    return Expect(p, button->get_currentSelectionState() == Selectable::Normal, "the released button is not in its Normal state") &&
           Expect(p, std::fabs(released - 1.0f) < 1e-4f, "the released button's scale is " + Text(released));
}

std::vector<std::string> PlayerArguments(const std::string& bundle, const std::string& home, const std::string& which)
{
    std::vector<std::string> args = {"-bundle", bundle, "-screen", std::to_string(L::kWidth) + "x" + std::to_string(L::kHeight),
        "-fixed-delta", "1/60", "-data-home", home, "-nosound"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    return args;
}

int Play(const std::string& work, const std::string& which)
{
    std::string failure;
    {
        Playthrough p(PlayerArguments(work, work + "/home", which));
        Run run{which, work};
        if (which == "rects")
            p.RunStep("rects", 10, [&] { return StepRects(p); });
        else
        {
            p.RunStep("button", 30, [&] { return StepButton(p, run); });
            p.RunStep("slider", 20, [&] { return StepSlider(p, run); });
            p.RunStep("toggle", 10, [&] { return StepToggle(p, run); });
            p.RunStep("scroll view", 160, [&] { return StepScrollView(p, run); });
            p.RunStep("input field", 40, [&] { return StepInputField(p, run); });
            p.RunStep("animated button", 40, [&] { return StepAnimatedButton(p, run); });
            // Every tint and fade has ended by now.
            p.RunStep("last frame", 20, [&] { return p.RunFrames(10) && ExpectFrame(p, run, "last"); });
        }
        p.FailOnProblemLine();
        failure = p.Conclude();
    }
    return ReportVerdict(kCheck, failure,
        which == "rects" ? "the rect transforms' screen rectangles are where the layout puts them"
                         : which + ": the button counted its tap, the slider followed the drag, the toggles switched, the scroll "
                                   "view flew past its top and sprang back, the input field took \"abc\", and the animated "
                                   "button grew while held; the frames equal their images");
}
} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "rects" && !IsDeviceCase(which))
        return ReportCheckFailure(kCheck, "usage: tevlo_ui_showcase_playthrough_check rects|es3|es2|es3_threaded");
    namespace fs = std::filesystem;
    const std::string work = CheckRootFolder() + "/ui_showcase_playthrough_" + which;
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work + "/home", error);
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-uiShowcase"};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back(work + "/Data");
    std::string built;
    if (RunCapturingOutput(builder, {}, built) != 0)
        return FailWithOutput("the data builder failed", built);
    return Play(work, which);
}
