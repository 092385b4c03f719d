#pragma once
#include <cstdint>
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

struct ScriptImage;

// The dialog that asks whether content may use the web camera, the
// microphone or both, drawn with the immediate-mode GUI while such a request
// waits, and answering it through Application.ReplyToUserAuthorizationRequest.
namespace TevloEngine
{
struct UserAuthorizationDialog : MonoBehaviour
{
    static constexpr int32_t width = 385;
    static constexpr int32_t height = 155;

    Rect windowRect;
    Texture* warningIcon;

    void Start();
    void OnGUI();
    void DoUserAuthorizationDialog(int32_t windowID);
};

// Registers "TevloEngine.UserAuthorizationDialog" and hands the GUI manager
// the dialog of the waiting request: while a web camera or microphone
// request waits, the dialog component of a hidden "UserAuthorizationDialog"
// game object (with a Transform), made on first need; with none waiting the
// object is destroyed and the GUI manager gets none.
void RegisterUserAuthorizationDialogClass(ScriptImage* image, ScriptClass* monoBehaviour);
} // namespace TevloEngine
