// The short overloads that pass their full forms' recorded defaults, each
// found by name and parameter types through the runtime and carrying the
// record that keeps it out of the documentation: the calls a game script
// makes when it leaves the trailing arguments out.
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace ShortOverloadInventory
{
// Completes the type name in the first argument of each row. The parameter lists spell the same
// prefix out by hand, and both forms end up as the same text: TE "Object" and "TevloEngine.Object"
// are equal once the literals are joined.
#define TE "TevloEngine."
// Built on TE, which is expanded where XD is used and not where it is defined, so TE has to stay
// defined down to the last row that uses XD. The result is
// "TevloEngine.Internal.ExcludeFromDocsAttribute", the attribute named by each row below.
#define XD TE "Internal.ExcludeFromDocsAttribute"

// The parameter list is what picks one overload among several of the same name, so it must match
// exactly: full type names, commas without spaces, [] for an array, & for a by-reference parameter
// and "" for no parameters. The four RaycastAll rows differ only there: origin and direction as
// two Vector3 or one Ray, each with and without a System.Single. One method can have several short
// forms, each needing its own row; TouchScreenKeyboard.Open is listed once with three trailing
// Booleans and once with two.
const InventoryRow kShortOverloadRows[] = {
    // ---- Object
    MethodAttribute(TE "Object", "Destroy", "TevloEngine.Object", XD),
    MethodAttribute(TE "Object", "DestroyImmediate", "TevloEngine.Object", XD),
    MethodAttribute(TE "Object", "DestroyObject", "TevloEngine.Object", XD),
    // ---- Component
    MethodAttribute(TE "Component", "SendMessage", "System.String,System.Object", XD),
    MethodAttribute(TE "Component", "SendMessage", "System.String", XD),
    MethodAttribute(TE "Component", "SendMessage", "System.String,TevloEngine.SendMessageOptions", XD),
    // ---- MonoBehaviour
    MethodAttribute(TE "MonoBehaviour", "StartCoroutine", "System.String", XD),
    // ---- GameObject
    MethodAttribute(TE "GameObject", "BroadcastMessage", "System.String", XD),
    // ---- Texture2D
    MethodAttribute(TE "Texture2D", "SetPixels", "TevloEngine.Color[]", XD),
    MethodAttribute(TE "Texture2D", "Apply", "", XD),
    // ---- GUIElement
    MethodAttribute(TE "GUIElement", "HitTest", "TevloEngine.Vector3", XD),
    // ---- GUIStyle
    MethodAttribute(TE "GUIStyle", "Draw", "TevloEngine.Rect,TevloEngine.GUIContent,System.Int32", XD),
    // ---- GUI
    MethodAttribute(TE "GUI", "DrawTexture", "TevloEngine.Rect,TevloEngine.Texture", XD),
    // ---- Physics2D
    MethodAttribute(TE "Physics2D", "Raycast", "TevloEngine.Vector2,TevloEngine.Vector2,System.Single,System.Int32", XD),
    MethodAttribute(TE "Physics2D", "Raycast", "TevloEngine.Vector2,TevloEngine.Vector2", XD),
    MethodAttribute(TE "Physics2D", "GetRayIntersectionNonAlloc", "TevloEngine.Ray,TevloEngine.RaycastHit2D[]", XD),
    // ---- PlayerPrefs
    MethodAttribute(TE "PlayerPrefs", "GetInt", "System.String", XD),
    MethodAttribute(TE "PlayerPrefs", "GetFloat", "System.String", XD),
    MethodAttribute(TE "PlayerPrefs", "GetString", "System.String", XD),
    // ---- Physics
    MethodAttribute(TE "Physics", "Raycast", "TevloEngine.Vector3,TevloEngine.Vector3,TevloEngine.RaycastHit&,System.Single", XD),
    MethodAttribute(TE "Physics", "Raycast", "TevloEngine.Vector3,TevloEngine.Vector3,TevloEngine.RaycastHit&", XD),
    MethodAttribute(TE "Physics", "Raycast", "TevloEngine.Ray,TevloEngine.RaycastHit&,System.Single", XD),
    MethodAttribute(TE "Physics", "Raycast", "TevloEngine.Ray,TevloEngine.RaycastHit&", XD),
    MethodAttribute(TE "Physics", "RaycastAll", "TevloEngine.Vector3,TevloEngine.Vector3,System.Single", XD),
    MethodAttribute(TE "Physics", "RaycastAll", "TevloEngine.Vector3,TevloEngine.Vector3", XD),
    MethodAttribute(TE "Physics", "RaycastAll", "TevloEngine.Ray,System.Single", XD),
    MethodAttribute(TE "Physics", "RaycastAll", "TevloEngine.Ray", XD),
    MethodAttribute(TE "Physics", "Linecast", "TevloEngine.Vector3,TevloEngine.Vector3,TevloEngine.RaycastHit&", XD),
    // ---- AudioSource
    MethodAttribute(TE "AudioSource", "Play", "", XD),
    MethodAttribute(TE "AudioSource", "PlayOneShot", "TevloEngine.AudioClip", XD),
    // ---- ParticleSystem
    MethodAttribute(TE "ParticleSystem", "Play", "", XD),
    // ---- Animation
    MethodAttribute(TE "Animation", "Play", "", XD),
    MethodAttribute(TE "Animation", "CrossFade", "System.String", XD),
    // ---- Animator
    MethodAttribute(TE "Animator", "Play", "System.String", XD),
    // ---- Vector3
    MethodAttribute(TE "Vector3", "SmoothDamp", "TevloEngine.Vector3,TevloEngine.Vector3,TevloEngine.Vector3&,System.Single", XD),
    // ---- Quaternion
    MethodAttribute(TE "Quaternion", "LookRotation", "TevloEngine.Vector3", XD),
    // ---- Mathf
    MethodAttribute(TE "Mathf", "SmoothDamp", "System.Single,System.Single,System.Single&,System.Single", XD),
    MethodAttribute(TE "Mathf", "SmoothDampAngle", "System.Single,System.Single,System.Single&,System.Single,System.Single", XD),
    MethodAttribute(TE "Mathf", "SmoothDampAngle", "System.Single,System.Single,System.Single&,System.Single", XD),
    // ---- Application
    MethodAttribute(TE "Application", "ReplyToUserAuthorizationRequest", "System.Boolean", XD),
    // ---- TouchScreenKeyboard
    MethodAttribute(TE "TouchScreenKeyboard", "Open", "System.String,TevloEngine.TouchScreenKeyboardType,System.Boolean,System.Boolean,System.Boolean", XD),
    MethodAttribute(TE "TouchScreenKeyboard", "Open", "System.String,TevloEngine.TouchScreenKeyboardType,System.Boolean,System.Boolean", XD),
    // ---- WWWForm
    MethodAttribute(TE "WWWForm", "AddField", "System.String,System.String", XD),
    MethodAttribute(TE "WWWForm", "AddBinaryData", "System.String,System.Byte[]", XD),
};

#undef XD
#undef TE
} // namespace ShortOverloadInventory

// The table is named with its namespace because this line stands outside it. TE and XD are already
// undefined here, which does no harm: the preprocessor replaced them while it read the rows. Their
// #undef lines sit inside the namespace braces, but macros ignore scopes, so without them the
// names would live on into whatever source follows in the same batch.
TEVLO_INVENTORY_MEMBERS(ShortOverloads, "TevloEngine", ShortOverloadInventory::kShortOverloadRows)
