// tevlo_player_text_examples es3: the text library's example scripts run by the
// whole player. The data builder writes the default data with the examples
// (-textExamples: Benchmark01 to 04, Benchmark01 on the engine's text mesh, SimpleScript, ObjectSpin, FloatingText,
// the camera rig on the main camera and both overlays); the player runs it
// headless in this process on ES 3.0, and after its tenth frame the check
// looks at what the scripts made of the scene: the labels they spawned and
// their texts, the overlays under the main camera, the spinning object, the
// camera rig's target, and the floating label over a navigation agent that
// this build does not have (its coroutine stops at the missing agent).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Libraries/Glyphwell/ExampleScripts.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
std::vector<GameObject*> ObjectsNamed(const std::string& name)
{
    std::vector<int> ids;
    std::vector<GameObject*> out;
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &ids, true);
    for (int id : ids)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (name == go->GetName())
                out.push_back(go);
    return out;
}

// The script instance of class `className` (namespace Glyx) on `go`.
ScriptObject* ScriptOn(GameObject& go, const char* className)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(go.GetComponentPtrAtIndex(i)))
            if (ScriptObject* instance = behaviour->GetInstance(); instance != nullptr && instance->klass->name == className)
                return instance;
    return nullptr;
}

std::string Input(GameObject& go);

std::string WithoutTags(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const size_t close = s[i] == '<' ? s.find('>', i) : std::string::npos;
        if (close != std::string::npos)
            i = close;
        else
            out += s[i];
    }
    return out;
}

// What a script gave a text component to show, as ASCII without its tags:
// its text, or the characters a formatting SetText made (a text out of every
// camera's view is never laid out, so the input is what all of them have).
std::string Shown(GameObject& go) { return WithoutTags(Input(go)); }

std::string Input(GameObject& go)
{
    auto* text = reinterpret_cast<Glyx::Glyphwell*>(ScriptOn(go, "Glyphwell"));
    if (text == nullptr)
        return "<no text component>";
    std::string out;
    if (text->m_inputSource == Glyx::kInputSetText)
    {
        for (int32_t i = 0; text->m_input_CharArray != nullptr && i < text->m_charArray_Length &&
                            size_t(i) < ScriptArrayLength(text->m_input_CharArray);
             ++i)
            out += char(text->m_input_CharArray->Data()[i]);
        return out;
    }
    for (int32_t i = 0; text->m_text != nullptr && i < text->m_text->length; ++i)
        out += char(ScriptStringChars(text->m_text)[i]);
    return out;
}

bool IsNumber(const std::string& s, bool decimals)
{
    if (s.empty())
        return false;
    const size_t dot = s.find('.');
    for (size_t i = 0; i < s.size(); ++i)
        if (i != dot && (s[i] < '0' || s[i] > '9'))
            return false;
    return decimals ? dot != std::string::npos && s.size() - dot == 3 : dot == std::string::npos;
}

class ExamplesObserver : public ShellFrameObserver
{
public:
    void AfterFrame(long frame) override
    {
        if (frame == 10)
            Check();
    }
    std::vector<std::string> failures;
    int checks = 0;

private:
    void Expect(bool ok, const std::string& what)
    {
        ++checks;
        if (!ok)
            failures.push_back(what);
    }

    void Check()
    {
        using E = GlyphwellExampleScene;
        std::vector<GameObject*> cameras = ObjectsNamed("Main Camera");
        Camera* camera = cameras.empty() ? nullptr : cameras[0]->QueryComponentOfType<Camera>();
        Expect(camera != nullptr, "the main camera is there");
        if (camera == nullptr)
            return;
        Transform* cameraTransform = cameras[0]->QueryComponentOfType<Transform>();

        // Benchmark04: the point sizes 12 to 64 in steps of 4, all fourteen
        // on a 768-pixel-high screen (orthographic size 384).
        Expect(camera->GetOrthographicSize() == 384.0f, "Benchmark04 set the orthographic size to half the screen's height");
        for (int size = 12; size <= 64; size += 4)
        {
            std::vector<GameObject*> line = ObjectsNamed("Arial " + std::to_string(size));
            Expect(line.size() == 1 && Shown(*line[0]) == std::to_string(size) + " pts - Lorem ipsum dolor sit...",
                "Benchmark04's line of " + std::to_string(size) + " points (" + std::to_string(line.size()) + " objects: \"" +
                    (line.empty() ? std::string() : Shown(*line[0])) + "\")");
        }
        // Benchmark01 and SimpleScript count on their own objects.
        std::vector<GameObject*> b01 = ObjectsNamed("Benchmark01");
        const std::string counting = b01.size() == 1 ? Shown(*b01[0]) : "";
        Expect(counting.rfind("The count is: ", 0) == 0 && IsNumber(counting.substr(14), false) && counting != "The count is: 0",
            "Benchmark01 counts frames (\"" + counting + "\")");
        // The same with the engine's text mesh, in the engine font from
        // "Fonts/ARIAL".
        std::vector<GameObject*> b01Mesh = ObjectsNamed("Benchmark01 TextMesh");
        TextMesh* mesh = b01Mesh.size() == 1 ? b01Mesh[0]->QueryComponentOfType<TextMesh>() : nullptr;
        const std::string meshText = mesh != nullptr ? mesh->GetText() : "";
        const std::string prefix = "The <color=#0050FF>count is: </color>";
        Expect(mesh != nullptr && mesh->GetFont() != nullptr && std::string(mesh->GetFont()->GetName()) == "Arial.ttf" &&
                   mesh->GetFontSize() == 48 && meshText.rfind(prefix, 0) == 0 && IsNumber(meshText.substr(prefix.size()), false),
            "Benchmark01 counts on the engine's text mesh (\"" + meshText + "\")");
        std::vector<GameObject*> simple = ObjectsNamed("SimpleScript");
        const std::string elapsed = simple.size() == 1 ? Shown(*simple[0]) : "";
        Expect(elapsed.rfind("The count is: ", 0) == 0 && IsNumber(elapsed.substr(14), true),
            "SimpleScript shows the elapsed time with two decimals (\"" + elapsed + "\")");
        // Benchmark02's exclamation marks with their count-downs, Benchmark03's
        // at signs at the origin.
        int marks = 0, ats = 0;
        for (GameObject* npc : ObjectsNamed("NPC"))
        {
            const std::string t = Shown(*npc);
            marks += t == "!" && ScriptOn(*npc, "GlyphwellFloatingText") != nullptr ? 1 : 0;
            Transform* nt = npc->QueryComponentOfType<Transform>();
            ats += t == "@" && nt != nullptr && nt->GetPosition() == Vector3f(0, 0, 0) ? 1 : 0;
        }
        Expect(marks == E::kBenchmark02Labels, "Benchmark02 spawned its labels with floating count-downs (" + std::to_string(marks) + ")");
        Expect(ats == E::kBenchmark03Labels, "Benchmark03 spawned its labels at the origin (" + std::to_string(ats) + ")");
        int counts = 0;
        for (GameObject* label : ObjectsNamed("NPC floating text"))
            counts += IsNumber(Shown(*label), false) ? 1 : 0;
        Expect(counts == E::kBenchmark02Labels, "each floating label counts down (" + std::to_string(counts) + ")");
        // The overlays: under the main camera, the figures and the
        // instructions.
        bool fps = false, instructions = false;
        for (GameObject* overlay : ObjectsNamed("Frame Counter"))
        {
            Transform* t = overlay->QueryComponentOfType<Transform>();
            const std::string shown = Shown(*overlay);
            const bool underCamera = t != nullptr && t->GetParent() == cameraTransform;
            fps |= underCamera && shown.find(" FPS ") != std::string::npos && shown.find(" MS") != std::string::npos;
            instructions |= underCamera && shown == "Camera Control - Shift + RMB\nZoom - Mouse wheel.";
        }
        Expect(fps, "the frame-rate counter shows its figures under the main camera");
        Expect(instructions, "the instruction overlay shows its text under the main camera");
        // ObjectSpin turned its object about y; the camera rig looks at the
        // target it made.
        std::vector<GameObject*> spin = ObjectsNamed("ObjectSpin");
        Transform* spun = spin.size() == 1 ? spin[0]->QueryComponentOfType<Transform>() : nullptr;
        Expect(spun != nullptr && std::abs(spun->GetRotation().w) < 0.9999f, "ObjectSpin turned its object");
        std::vector<GameObject*> targets = ObjectsNamed("Camera Target");
        Transform* target = targets.size() == 1 ? targets[0]->QueryComponentOfType<Transform>() : nullptr;
        if (target != nullptr)
        {
            const Vector3f to = target->GetPosition() - cameraTransform->GetPosition();
            const Vector3f forward = RotateVectorByQuat(cameraTransform->GetRotation(), Vector3f(0, 0, 1));
            const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
            Expect(length > 0.0f && (forward.x * to.x + forward.y * to.y + forward.z * to.z) / length > 0.999f,
                "the camera rig looks at its target");
        }
        else
            Expect(false, "the camera rig made its target");
        // FloatingText: its label exists, and stays empty.
        std::vector<GameObject*> floating = ObjectsNamed("FloatingText floating text");
        Expect(floating.size() == 1 && Shown(*floating[0]).empty(), "FloatingText's label stays empty without a navigation agent (" +
            std::to_string(floating.size()) + " labels: \"" + (floating.empty() ? std::string() : Shown(*floating[0])) + "\")");
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) != "es3")
    {
        std::fprintf(stderr, "usage: tevlo_player_text_examples es3\n");
        return 2;
    }
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string work = std::string(tmp != nullptr ? tmp : "/tmp") + "/text_examples";
    std::string output;
    RunCapturingOutput({"/bin/rm", "-rf", work}, {}, output);
    if (RunCapturingOutput({TEVLO_DATABUILDER_PATH, "-textExamples", work + "/Data"}, {}, output) != 0)
    {
        std::fprintf(stderr, "text examples: the data builder failed\n%s", output.c_str());
        return 1;
    }
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", "12"};
    ExamplesObserver observer;
    const int status = RunPlayer(std::move(args), &observer);
    if (status != 0)
    {
        std::fprintf(stderr, "text examples: the player ended with status %d\n", status);
        return 1;
    }
    if (observer.checks == 0)
    {
        std::fprintf(stderr, "text examples: the player ran too few frames\n");
        return 1;
    }
    for (const std::string& f : observer.failures)
        std::fprintf(stderr, "text examples: not so: %s\n", f.c_str());
    std::printf("text examples: %d of %d checks hold\n", observer.checks - int(observer.failures.size()), observer.checks);
    return observer.failures.empty() ? 0 : 1;
}
