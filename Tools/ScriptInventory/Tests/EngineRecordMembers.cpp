// The records of the engine library that scripts, the serializer and the
// component rules read through reflection: serialized fields and their
// former names, parameter defaults, class records, implemented interfaces
// and the values a new object's fields start with.
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace EngineRecordInventory
{
// Also starts names in inner namespaces, as in TE "Serialization.FormerlySerializedAsAttribute".
// Classes used in few rows are written out after it instead of getting a shorthand.
#define TE "TevloEngine."
// Written in full, so it does not depend on TE. The four event classes below are built on it and
// need it defined wherever they are used.
#define EV "TevloEngine.Events."
// Used for the first two parameters of the 2D Raycast, which has six in all.
#define V2 "TevloEngine.Vector2"
// Serves as a class in the first column and as a parameter type. SmoothDamp uses it both ways,
// with its third parameter as V3 "&", a by-reference vector.
#define V3 "TevloEngine.Vector3"
// Defaults for this type are kept as source text, so "0", "0.0F", "1.0F" and "Mathf.Infinity" all
// occur and should not be brought to one form.
#define F "System.Single"
// Layer parameters of this type default to the text "DefaultRaycastLayers", a constant's name and
// not its number.
#define I "System.Int32"
// Where two of these follow each other the index alone tells them apart: Texture2D.Apply has
// "true" at 0 and "false" at 1.
#define B "System.Boolean"
// A default that is itself an empty string is written with escaped quotes, so the recorded text is
// the two quote characters.
#define S "System.String"
// This is the .NET root class, used for message and coroutine arguments; the engine's own Object
// is OBJ. Swapping them would name a method that is not in the table.
#define O "System.Object"
// A class with static methods such as Destroy and also a parameter type, so it often stands in
// both columns of one row.
#define OBJ TE "Object"
// Takes the place of an origin and a direction, which moves later parameters down by one: the
// RaycastAll distance has index 1 with a ray and 2 with two vectors.
#define RAY TE "Ray"
// Always followed by "&" here, because the casts hand the hit back through the parameter.
#define HIT TE "RaycastHit"
// Used as an array, HIT2 "[]", in GetRayIntersectionNonAlloc, where the hits go into a buffer that
// the caller supplies.
#define HIT2 TE "RaycastHit2D"
// Last parameter of the message methods. Its default sits at index 2, after the argument's "null"
// at index 1.
#define SMO TE "SendMessageOptions"
// The index of its default depends on the overload: 1 after a vector, 3 after three separate
// angles.
#define SP TE "Space"
// The default is kept by name, "PlayMode.StopSameLayer"; the number 0 for that name is in the
// animation table.
#define PM TE "PlayMode"
// SetPixels takes an array of these in both overloads. The level after it is index 1 in the short
// form and 5 in the form with four leading integers.
#define COL TE "Color"
// AddField records "System.Text.Encoding.UTF8" while the transcoder methods record
// "Encoding.UTF8". Both mean the same property, but the rows hold different text.
#define ENC "System.Text.Encoding"
// Holds the seven-parameter Open and the native pointer field m_Ptr, which appears again under the
// members that keep their names.
#define KB TE "TouchScreenKeyboard"
// Second parameter of Open; its default uses the short form "TouchScreenKeyboardType.Default",
// without the namespace.
#define KBT TE "TouchScreenKeyboardType"
// The interfaces and the GameCenter platform hang directly on this namespace.
#define SOC "TevloEngine.SocialPlatforms."
// The implementing classes are one level deeper: IMPL "Score" gives
// "TevloEngine.SocialPlatforms.Impl.Score", and its interface is SOC "IScore". SOC must stay
// defined while this is used.
#define IMPL SOC "Impl."
// Stands for AnimationCurve in the animation table, one reason for the #undef lines at the end of
// each source. Of its six serialized fields, m_BoolArgument is the one with no former name.
#define AC EV "ArgumentCache"
// m_CallState has two former names, "m_Enabled" and "enabled", so it takes two FormerName rows
// beside its one Serialized row. A new instance starts it at RuntimeOnly and m_Mode at
// EventDefined, both recorded by enumerator name.
#define PC EV "PersistentCall"
// Its one field is listed three times: as serialized, under the former name "m_Listeners", and as
// starting with a new object and not null.
#define PCG EV "PersistentCallGroup"
// Serialized fields are listed under this base class, while starting values are listed under
// TevloEvent. A change to m_PersistentCalls therefore has to be followed in both places.
#define EB EV "TevloEventBase"
// Each of its sixteen serialized fields also has a starting value further down, so a field added
// or renamed needs both rows. The obsolete splatmapDistance accessors are methods and are recorded
// apart from the field m_SplatMapDistance.
#define TERRAIN TE "Terrain"
// Field names mix m_box and m_Font, and .NET member names are case-sensitive, so the capitals must
// be copied as they are.
#define SKIN TE "GUISkin"
// Its colours are recorded as four numbers in one string: the selection colour "0.5,0.5,1,1" has
// the first two components at half and the rest at one.
#define SETTINGS TE "GUISettings"
// Three fields are serialized, but only m_Text and m_Tooltip have a starting-value row; m_Image
// has none.
#define CONTENT TE "GUIContent"
// Raycast has two overloads with defaults here, and each needs its own rows because the indexes
// differ.
#define PH TE "Physics"
// Its Raycast ends in two floats with opposite defaults, "-Mathf.Infinity" at index 4 and
// "Mathf.Infinity" at 5. Swapping them would turn an unlimited range into an empty one.
#define PH2 TE "Physics2D"
// Counted from zero, the parameters are two vectors at 0 and 1, the hit at 2, the distance at 3
// and the layers at 4. Hence the rows for this list give indexes 3 and 4.
#define RAYCAST_5 V3 "," V3 "," HIT "&," F "," I
// One parameter shorter than the list above, so the same two defaults fall at 2 and 3.
#define RAYCAST_4 RAY "," HIT "&," F "," I
// Seven parameters, of which the first, the text, has no default. Indexes 1 to 6 do: the keyboard
// type, then true, false, false and false for the four Booleans, then a string.
#define OPEN S "," KBT "," B "," B "," B "," B "," S
// The rectangle and the texture are required, so the defaults begin at index 2, with
// "ScaleMode.StretchToFill", and end at 4.
#define DRAW TE "Rect," TE "Texture," TE "ScaleMode," B "," F
// One row checks one field of the attribute. An accessor with both a message and the error flag,
// such as get_splatmapDistance, takes two rows, and the getter and setter are marked separately.
#define OBS "System.ObsoleteAttribute"
// .NET names an indexer Item by default, and the compiler puts this attribute on the class that
// declares one. The member name in these eight rows is therefore "Item".
#define DM "System.Reflection.DefaultMemberAttribute"
// The target is the sum of System.AttributeTargets bits, written in decimal. 256 is a field, 4 a
// class, 64 a method and 2048 a parameter. 132 is 128 for a property plus 4; 18432 is 16384 for a
// generic parameter plus 2048; 1516 is 1024+256+128+64+32+8+4. Each attribute class takes three
// rows: target, repeatable, inherited.
#define USAGE "System.AttributeUsageAttribute"
// The rule must agree with the parameter order. GetComponent takes the type first, Load takes it
// second after the name, FindObjectsOfType returns an array of it, and Instantiate returns the
// type of the object passed in.
#define TIR "TevloEngineInternal.TypeInferenceRuleAttribute"
// Carries no values, so its rows end at the attribute name. The usage rows allow it on fields and
// methods among others, and the table has rows of both kinds.
#define NR TE "NotRenamedAttribute"
// Needs the parameter's index, counted from zero. The creating calls mark 0, Internal_Log marks
// its third parameter with 2, and CompareBaseObjectsInternal marks both of its parameters in two
// rows.
#define WR TE "WritableAttribute"
// Templates often name their parameter T, so a header included while this is defined would have
// that name replaced. The includes must stay above these lines and the #undef below the last use.
#define T "System.Type"
// Types with this prefix are outside the engine library, so the rows add IN_UI to say which
// assembly holds them.
#define UI "TevloEngine.UI."
// A different namespace in the same assembly as the UI classes, so these names end in IN_UI too.
#define ES "TevloEngine.EventSystems."
// Starts with a comma and a space to form an assembly-qualified name: UI "Graphic" IN_UI reads
// "TevloEngine.UI.Graphic, TevloUserInterface". Without it the name would not say that the type is
// outside the engine library.
#define IN_UI ", TevloUserInterface"
// The sample scripts have no namespace, so the bare class name comes first: "CharacterMotor,
// SampleScripts". That class appears both as the one with a requirement and as the one required by
// the two input controllers.
#define IN_SAMPLES ", SampleScripts"

// Every defaulted parameter is a row of its own, found by class, method, full parameter list and
// zero-based index, with the default as source text. Several required components share one string
// separated by semicolons, since assembly-qualified names already contain commas: Graphic needs
// "TevloEngine.CanvasRenderer;TevloEngine.RectTransform". In starting values, "new" stands for a
// field that holds an object from the start, as against "null"; enumerations are given by name and
// colours as four numbers. Renaming a serialized field means keeping its old name in a FormerName
// row.
const InventoryRow kRows[] = {
    // ---- Parameter defaults of the full overloads
    DefaultValue(PH, "Raycast", RAYCAST_5, 3, "Mathf.Infinity"),
    DefaultValue(PH, "Raycast", RAYCAST_5, 4, "DefaultRaycastLayers"),
    DefaultValue(PH, "Raycast", RAYCAST_4, 2, "Mathf.Infinity"),
    DefaultValue(PH, "Raycast", RAYCAST_4, 3, "DefaultRaycastLayers"),
    DefaultValue(PH, "RaycastAll", RAY "," F "," I, 1, "Mathf.Infinity"),
    DefaultValue(PH, "RaycastAll", RAY "," F "," I, 2, "DefaultRaycastLayers"),
    DefaultValue(PH, "RaycastAll", V3 "," V3 "," F "," I, 2, "Mathf.Infinity"),
    DefaultValue(PH, "RaycastAll", V3 "," V3 "," F "," I, 3, "DefaultRaycastLayers"),
    DefaultValue(PH, "Linecast", V3 "," V3 "," HIT "&," I, 3, "DefaultRaycastLayers"),
    DefaultValue(PH2, "Raycast", V2 "," V2 "," F "," I "," F "," F, 2, "Mathf.Infinity"),
    DefaultValue(PH2, "Raycast", V2 "," V2 "," F "," I "," F "," F, 3, "DefaultRaycastLayers"),
    DefaultValue(PH2, "Raycast", V2 "," V2 "," F "," I "," F "," F, 4, "-Mathf.Infinity"),
    DefaultValue(PH2, "Raycast", V2 "," V2 "," F "," I "," F "," F, 5, "Mathf.Infinity"),
    DefaultValue(PH2, "GetRayIntersectionNonAlloc", RAY "," HIT2 "[]," F "," I, 2, "Mathf.Infinity"),
    DefaultValue(PH2, "GetRayIntersectionNonAlloc", RAY "," HIT2 "[]," F "," I, 3, "DefaultRaycastLayers"),
    DefaultValue(V3, "SmoothDamp", V3 "," V3 "," V3 "&," F "," F "," F, 4, "Mathf.Infinity"),
    DefaultValue(V3, "SmoothDamp", V3 "," V3 "," V3 "&," F "," F "," F, 5, "Time.deltaTime"),
    DefaultValue(TE "Mathf", "SmoothDamp", F "," F "," F "&," F "," F "," F, 4, "Mathf.Infinity"),
    DefaultValue(TE "Mathf", "SmoothDamp", F "," F "," F "&," F "," F "," F, 5, "Time.deltaTime"),
    DefaultValue(TE "Mathf", "SmoothDampAngle", F "," F "," F "&," F "," F "," F, 4, "Mathf.Infinity"),
    DefaultValue(TE "Mathf", "SmoothDampAngle", F "," F "," F "&," F "," F "," F, 5, "Time.deltaTime"),
    DefaultValue(TE "Quaternion", "LookRotation", V3 "," V3, 1, "Vector3.up"),
    DefaultValue(TE "Transform", "LookAt", TE "Transform," V3, 1, "Vector3.up"),
    DefaultValue(TE "Transform", "LookAt", V3 "," V3, 1, "Vector3.up"),
    DefaultValue(TE "Transform", "Translate", V3 "," SP, 1, "Space.Self"),
    DefaultValue(TE "Transform", "Rotate", V3 "," SP, 1, "Space.Self"),
    DefaultValue(TE "Transform", "Rotate", F "," F "," F "," SP, 3, "Space.Self"),
    DefaultValue(TE "GameObject", "SendMessage", S "," O "," SMO, 1, "null"),
    DefaultValue(TE "GameObject", "SendMessage", S "," O "," SMO, 2, "SendMessageOptions.RequireReceiver"),
    DefaultValue(TE "GameObject", "BroadcastMessage", S "," O "," SMO, 1, "null"),
    DefaultValue(TE "GameObject", "BroadcastMessage", S "," O "," SMO, 2, "SendMessageOptions.RequireReceiver"),
    DefaultValue(TE "Component", "SendMessage", S "," O "," SMO, 1, "null"),
    DefaultValue(TE "Component", "SendMessage", S "," O "," SMO, 2, "SendMessageOptions.RequireReceiver"),
    DefaultValue(TE "MonoBehaviour", "StartCoroutine", S "," O, 1, "null"),
    DefaultValue(TE "WWWForm", "AddBinaryData", S ",System.Byte[]," S "," S, 2, "null"),
    DefaultValue(TE "WWWForm", "AddBinaryData", S ",System.Byte[]," S "," S, 3, "null"),
    DefaultValue(TE "WWWForm", "AddField", S "," S "," ENC, 2, "System.Text.Encoding.UTF8"),
    DefaultValue(TE "WWWTranscoder", "QPEncode", S "," ENC, 1, "Encoding.UTF8"),
    DefaultValue(TE "WWWTranscoder", "SevenBitClean", S "," ENC, 1, "Encoding.UTF8"),
    DefaultValue(TE "AudioSource", "Play", "System.UInt64", 0, "0"),
    DefaultValue(TE "AudioSource", "PlayOneShot", TE "AudioClip," F, 1, "1.0F"),
    DefaultValue(TE "Texture2D", "SetPixels", COL "[]," I, 1, "0"),
    DefaultValue(TE "Texture2D", "SetPixels", I "," I "," I "," I "," COL "[]," I, 5, "0"),
    DefaultValue(TE "Texture2D", "Apply", B "," B, 0, "true"),
    DefaultValue(TE "Texture2D", "Apply", B "," B, 1, "false"),
    DefaultValue(TE "GUI", "DrawTexture", DRAW, 2, "ScaleMode.StretchToFill"),
    DefaultValue(TE "GUI", "DrawTexture", DRAW, 3, "true"),
    DefaultValue(TE "GUI", "DrawTexture", DRAW, 4, "0"),
    DefaultValue(TE "GUIStyle", "Draw", TE "Rect," CONTENT "," I "," B, 3, "false"),
    DefaultValue(TE "PlayerPrefs", "GetInt", S "," I, 1, "0"),
    DefaultValue(TE "PlayerPrefs", "GetFloat", S "," F, 1, "0.0F"),
    DefaultValue(TE "PlayerPrefs", "GetString", S "," S, 1, "\"\""),
    DefaultValue(OBJ, "Destroy", OBJ "," F, 1, "0.0F"),
    DefaultValue(OBJ, "DestroyObject", OBJ "," F, 1, "0.0F"),
    DefaultValue(OBJ, "DestroyImmediate", OBJ "," B, 1, "false"),
    DefaultValue(TE "Animation", "CrossFade", S "," F "," PM, 1, "0.3F"),
    DefaultValue(TE "Animation", "CrossFade", S "," F "," PM, 2, "PlayMode.StopSameLayer"),
    DefaultValue(TE "Animation", "Play", PM, 0, "PlayMode.StopSameLayer"),
    DefaultValue(TE "Animator", "Play", S "," I "," F, 1, "-1"),
    DefaultValue(TE "Animator", "Play", S "," I "," F, 2, "float.NegativeInfinity"),
    DefaultValue(TE "Animator", "Play", I "," I "," F, 1, "-1"),
    DefaultValue(TE "Animator", "Play", I "," I "," F, 2, "float.NegativeInfinity"),
    DefaultValue(TE "ParticleSystem", "Play", B, 0, "true"),
    DefaultValue(KB, "Open", OPEN, 1, "TouchScreenKeyboardType.Default"),
    DefaultValue(KB, "Open", OPEN, 2, "true"),
    DefaultValue(KB, "Open", OPEN, 3, "false"),
    DefaultValue(KB, "Open", OPEN, 4, "false"),
    DefaultValue(KB, "Open", OPEN, 5, "false"),
    DefaultValue(KB, "Open", OPEN, 6, "\"\""),
    DefaultValue(TE "Application", "ReplyToUserAuthorizationRequest", B "," B, 1, "false"),

    // ---- Serialized fields and their former names
    Serialized(AC, "m_ObjectArgument"),
    Serialized(AC, "m_ObjectArgumentAssemblyTypeName"),
    Serialized(AC, "m_IntArgument"),
    Serialized(AC, "m_FloatArgument"),
    Serialized(AC, "m_StringArgument"),
    Serialized(AC, "m_BoolArgument"),
    FormerName(AC, "m_ObjectArgument", "objectArgument"),
    FormerName(AC, "m_ObjectArgumentAssemblyTypeName", "objectArgumentAssemblyTypeName"),
    FormerName(AC, "m_IntArgument", "intArgument"),
    FormerName(AC, "m_FloatArgument", "floatArgument"),
    FormerName(AC, "m_StringArgument", "stringArgument"),
    Serialized(PC, "m_Target"),
    Serialized(PC, "m_MethodName"),
    Serialized(PC, "m_Mode"),
    Serialized(PC, "m_Arguments"),
    Serialized(PC, "m_CallState"),
    FormerName(PC, "m_Target", "instance"),
    FormerName(PC, "m_MethodName", "methodName"),
    FormerName(PC, "m_Mode", "mode"),
    FormerName(PC, "m_Arguments", "arguments"),
    FormerName(PC, "m_CallState", "m_Enabled"),
    FormerName(PC, "m_CallState", "enabled"),
    Serialized(PCG, "m_Calls"),
    FormerName(PCG, "m_Calls", "m_Listeners"),
    Serialized(EB, "m_PersistentCalls"),
    Serialized(EB, "m_TypeName"),
    FormerName(EB, "m_PersistentCalls", "m_PersistentListeners"),
    Serialized(TERRAIN, "m_TerrainData"),
    Serialized(TERRAIN, "m_TreeDistance"),
    Serialized(TERRAIN, "m_TreeBillboardDistance"),
    Serialized(TERRAIN, "m_TreeCrossFadeLength"),
    Serialized(TERRAIN, "m_TreeMaximumFullLODCount"),
    Serialized(TERRAIN, "m_DetailObjectDistance"),
    Serialized(TERRAIN, "m_DetailObjectDensity"),
    Serialized(TERRAIN, "m_HeightmapPixelError"),
    Serialized(TERRAIN, "m_SplatMapDistance"),
    Serialized(TERRAIN, "m_HeightmapMaximumLOD"),
    Serialized(TERRAIN, "m_CastShadows"),
    Serialized(TERRAIN, "m_LightmapIndex"),
    Serialized(TERRAIN, "m_LightmapSize"),
    Serialized(TERRAIN, "m_DrawTreesAndFoliage"),
    Serialized(TERRAIN, "m_CollectDetailPatches"),
    Serialized(TERRAIN, "m_MaterialTemplate"),
    Serialized(SETTINGS, "m_DoubleClickSelectsWord"),
    Serialized(SETTINGS, "m_TripleClickSelectsLine"),
    Serialized(SETTINGS, "m_CursorColor"),
    Serialized(SETTINGS, "m_CursorFlashSpeed"),
    Serialized(SETTINGS, "m_SelectionColor"),
    Serialized(SKIN, "m_Font"),
    Serialized(SKIN, "m_box"),
    Serialized(SKIN, "m_button"),
    Serialized(SKIN, "m_toggle"),
    Serialized(SKIN, "m_label"),
    Serialized(SKIN, "m_textField"),
    Serialized(SKIN, "m_textArea"),
    Serialized(SKIN, "m_window"),
    Serialized(SKIN, "m_horizontalSlider"),
    Serialized(SKIN, "m_horizontalSliderThumb"),
    Serialized(SKIN, "m_verticalSlider"),
    Serialized(SKIN, "m_verticalSliderThumb"),
    Serialized(SKIN, "m_horizontalScrollbar"),
    Serialized(SKIN, "m_horizontalScrollbarThumb"),
    Serialized(SKIN, "m_horizontalScrollbarLeftButton"),
    Serialized(SKIN, "m_horizontalScrollbarRightButton"),
    Serialized(SKIN, "m_verticalScrollbar"),
    Serialized(SKIN, "m_verticalScrollbarThumb"),
    Serialized(SKIN, "m_verticalScrollbarUpButton"),
    Serialized(SKIN, "m_verticalScrollbarDownButton"),
    Serialized(SKIN, "m_ScrollView"),
    Serialized(SKIN, "m_CustomStyles"),
    Serialized(SKIN, "m_Settings"),
    Serialized(CONTENT, "m_Text"),
    Serialized(CONTENT, "m_Image"),
    Serialized(CONTENT, "m_Tooltip"),

    // ---- Class records
    ClassAttribute(TERRAIN, TE "ExecuteInEditMode"),
    ClassAttribute(TERRAIN, TE "AddComponentMenu", "m_AddComponentMenu", ""),
    ClassAttribute(SKIN, TE "ExecuteInEditMode"),
    ClassAttribute(TE "UserAuthorizationDialog", TE "AddComponentMenu", "m_AddComponentMenu", ""),

    // ---- Class records of the class library: bit flags, the member reached
    // without its name, and the attribute classes' own usage
    ClassAttribute(TE "HideFlags", "System.FlagsAttribute"),
    ClassAttribute(TE "TerrainChangedFlags", "System.FlagsAttribute"),
    ClassAttribute(TE "DrivenTransformProperties", "System.FlagsAttribute"),
    ClassAttribute(TE "EventModifiers", "System.FlagsAttribute"),
    ClassAttribute(TE "AnimationCurve", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Animation", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Vector2", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Vector3", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Vector4", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Color", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Quaternion", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "Matrix4x4", DM, "m_MemberName", "Item"),
    ClassAttribute(TE "PropertyAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "PropertyAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "PropertyAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "TooltipAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "TooltipAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "TooltipAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "SpaceAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "SpaceAttribute", USAGE, "m_AllowMultiple", "true"),
    ClassAttribute(TE "SpaceAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "RangeAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "RangeAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "RangeAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "TextAreaAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "TextAreaAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "TextAreaAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "SelectionBaseAttribute", USAGE, "m_AttributeTarget", "4"),
    ClassAttribute(TE "SelectionBaseAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "SelectionBaseAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "RequireComponent", USAGE, "m_AttributeTarget", "4"),
    ClassAttribute(TE "RequireComponent", USAGE, "m_AllowMultiple", "true"),
    ClassAttribute(TE "RequireComponent", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "DisallowMultipleComponent", USAGE, "m_AttributeTarget", "4"),
    ClassAttribute(TE "DisallowMultipleComponent", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "DisallowMultipleComponent", USAGE, "m_Inherited", "false"),
    ClassAttribute(TE "Serialization.FormerlySerializedAsAttribute", USAGE, "m_AttributeTarget", "256"),
    ClassAttribute(TE "Serialization.FormerlySerializedAsAttribute", USAGE, "m_AllowMultiple", "true"),
    ClassAttribute(TE "Serialization.FormerlySerializedAsAttribute", USAGE, "m_Inherited", "false"),
    ClassAttribute(TE "Internal.DefaultValueAttribute", USAGE, "m_AttributeTarget", "18432"),
    ClassAttribute(TE "Internal.DefaultValueAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "Internal.DefaultValueAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "Internal.ExcludeFromDocsAttribute", USAGE, "m_AttributeTarget", "64"),
    ClassAttribute(TE "Internal.ExcludeFromDocsAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "Internal.ExcludeFromDocsAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute("TevloEngineInternal.TypeInferenceRuleAttribute", USAGE, "m_AttributeTarget", "64"),
    ClassAttribute("TevloEngineInternal.TypeInferenceRuleAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute("TevloEngineInternal.TypeInferenceRuleAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "WritableAttribute", USAGE, "m_AttributeTarget", "2048"),
    ClassAttribute(TE "WritableAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "WritableAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "NotConvertedAttribute", USAGE, "m_AttributeTarget", "132"),
    ClassAttribute(TE "NotConvertedAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "NotConvertedAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "NotRenamedAttribute", USAGE, "m_AttributeTarget", "1516"),
    ClassAttribute(TE "NotRenamedAttribute", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "NotRenamedAttribute", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "AssemblyIsEditorAssembly", USAGE, "m_AttributeTarget", "1"),
    ClassAttribute(TE "AssemblyIsEditorAssembly", USAGE, "m_AllowMultiple", "false"),
    ClassAttribute(TE "AssemblyIsEditorAssembly", USAGE, "m_Inherited", "true"),
    ClassAttribute(TE "NotRenamedAttribute", TE "NotConvertedAttribute"),

    // ---- Obsolete members and classes
    FieldAttribute(TE "TextureFormat", "PVRTC_2BPP_RGB", OBS, "_message", "Use PVRTC_RGB2"),
    FieldAttribute(TE "TextureFormat", "PVRTC_2BPP_RGBA", OBS, "_message", "Use PVRTC_RGBA2"),
    FieldAttribute(TE "TextureFormat", "PVRTC_4BPP_RGB", OBS, "_message", "Use PVRTC_RGB4"),
    FieldAttribute(TE "TextureFormat", "PVRTC_4BPP_RGBA", OBS, "_message", "Use PVRTC_RGBA4"),
    FieldAttribute(TE "RuntimePlatform", "BB10Player", OBS, "_message", "Use BlackBerryPlayer instead"),
    MethodAttribute(TE "AnimationEvent", "get_data", "", OBS, "_message", "Use stringParameter instead"),
    MethodAttribute(TE "AnimationEvent", "set_data", S, OBS, "_message", "Use stringParameter instead"),
    MethodAttribute(TERRAIN, "get_splatmapDistance", "", OBS, "_message", "use basemapDistance"),
    MethodAttribute(TERRAIN, "get_splatmapDistance", "", OBS, "_error", "true"),
    MethodAttribute(TERRAIN, "set_splatmapDistance", F, OBS, "_message", "use basemapDistance"),
    MethodAttribute(TERRAIN, "set_splatmapDistance", F, OBS, "_error", "true"),
    ClassAttribute(TE "SerializePrivateVariables", OBS, "_message",
        "Use SerializeField on the private variables that you want to be serialized instead"),
    ClassAttribute(TE "CacheIndex", OBS, "_message", "this API is not for public use."),

    // ---- What a call returns relative to its type argument
    MethodAttribute(TE "GameObject", "GetComponent", T, TIR, "_rule", "TypeReferencedByFirstArgument"),
    MethodAttribute(TE "GameObject", "AddComponent", T, TIR, "_rule", "TypeReferencedByFirstArgument"),
    MethodAttribute(TE "Component", "GetComponent", T, TIR, "_rule", "TypeReferencedByFirstArgument"),
    MethodAttribute(TE "Resources", "GetBuiltinResource", T "," S, TIR, "_rule", "TypeReferencedByFirstArgument"),
    MethodAttribute(OBJ, "FindObjectOfType", T, TIR, "_rule", "TypeReferencedByFirstArgument"),
    MethodAttribute(TE "AssetBundle", "Load", S "," T, TIR, "_rule", "TypeReferencedBySecondArgument"),
    MethodAttribute(TE "Resources", "Load", S "," T, TIR, "_rule", "TypeReferencedBySecondArgument"),
    MethodAttribute(OBJ, "FindObjectsOfType", T, TIR, "_rule", "ArrayOfTypeReferencedByFirstArgument"),
    MethodAttribute(OBJ, "Instantiate", OBJ, TIR, "_rule", "TypeOfFirstArgument"),
    MethodAttribute(OBJ, "Instantiate", OBJ "," V3 "," TE "Quaternion", TIR, "_rule", "TypeOfFirstArgument"),

    // ---- Members kept under their names, and wrappers the native side fills
    FieldAttribute(TE "TrackedReference", "m_Ptr", NR),
    FieldAttribute(TE "AnimationEvent", "m_Ptr", NR),
    FieldAttribute(TE "GUIStyleState", "m_Ptr", NR),
    FieldAttribute(TE "RectOffset", "m_Ptr", NR),
    FieldAttribute(TE "GUIStyle", "m_Ptr", NR),
    FieldAttribute(KB, "m_Ptr", NR),
    FieldAttribute(TE "Event", "m_Ptr", NR),
    FieldAttribute(TE "AsyncOperation", "m_Ptr", NR),
    FieldAttribute(TE "GUIUtility", "s_SkinMode", NR),
    FieldAttribute(TE "GUIUtility", "s_OriginalID", NR),
    MethodAttribute(TE "SendMouseEvents", "DoSendMouseEvents", I "," I, NR),
    MethodAttribute(OBJ, "GetInstanceID", "", NR),
    ParameterAttribute(TE "GameObject", "Internal_CreateGameObject", TE "GameObject," S, 0, WR),
    ParameterAttribute(TE "ScriptableObject", "Internal_CreateScriptableObject", TE "ScriptableObject", 0, WR),
    ParameterAttribute(TE "Mesh", "Internal_Create", TE "Mesh", 0, WR),
    ParameterAttribute(TE "Texture2D", "Internal_Create", TE "Texture2D," I "," I "," TE "TextureFormat," B "," B ",System.IntPtr", 0, WR),
    ParameterAttribute(TE "Material", "Internal_CreateWithShader", TE "Material," TE "Shader", 0, WR),
    ParameterAttribute(TE "Material", "Internal_CreateWithMaterial", TE "Material," TE "Material", 0, WR),
    ParameterAttribute(TE "Debug", "Internal_Log", I "," S "," OBJ, 2, WR),
    ParameterAttribute(TE "Debug", "Internal_LogException", "System.Exception," OBJ, 1, WR),
    ParameterAttribute(OBJ, "CompareBaseObjectsInternal", OBJ "," OBJ, 0, WR),
    ParameterAttribute(OBJ, "CompareBaseObjectsInternal", OBJ "," OBJ, 1, WR),

    // ---- The component rules of the other script assemblies' classes
    RequiredComponents(UI "Graphic" IN_UI, TE "CanvasRenderer;" TE "RectTransform"),
    DisallowsMultiple(UI "Graphic" IN_UI, UI "Graphic" IN_UI),
    RequiredComponents(UI "Selectable" IN_UI, ""),
    DisallowsMultiple(UI "Selectable" IN_UI, UI "Selectable" IN_UI),
    RequiredComponents(UI "LayoutGroup" IN_UI, TE "RectTransform"),
    DisallowsMultiple(UI "LayoutGroup" IN_UI, UI "LayoutGroup" IN_UI),
    RequiredComponents(UI "GraphicRaycaster" IN_UI, TE "Canvas"),
    DisallowsMultiple(UI "GraphicRaycaster" IN_UI, ""),
    RequiredComponents(UI "CanvasScaler" IN_UI, TE "Canvas"),
    DisallowsMultiple(UI "CanvasScaler" IN_UI, ""),
    RequiredComponents(UI "Scrollbar" IN_UI, TE "RectTransform"),
    RequiredComponents(UI "ScrollRect" IN_UI, TE "RectTransform"),
    DisallowsMultiple(UI "ScrollRect" IN_UI, ""),
    RequiredComponents(UI "Slider" IN_UI, TE "RectTransform"),
    RequiredComponents(UI "Toggle" IN_UI, TE "RectTransform"),
    RequiredComponents(UI "AspectRatioFitter" IN_UI, TE "RectTransform"),
    DisallowsMultiple(UI "AspectRatioFitter" IN_UI, ""),
    RequiredComponents(UI "ContentSizeFitter" IN_UI, TE "RectTransform"),
    DisallowsMultiple(UI "ContentSizeFitter" IN_UI, ""),
    RequiredComponents(UI "LayoutElement" IN_UI, TE "RectTransform"),
    DisallowsMultiple(UI "LayoutElement" IN_UI, ""),
    RequiredComponents(ES "BaseInputModule" IN_UI, ES "EventSystem" IN_UI),
    DisallowsMultiple(ES "BaseInputModule" IN_UI, ""),
    RequiredComponents(ES "PhysicsRaycaster" IN_UI, TE "Camera"),
    DisallowsMultiple(ES "PhysicsRaycaster" IN_UI, ""),
    RequiredComponents(ES "Physics2DRaycaster" IN_UI, TE "Camera"),
    RequiredComponents("Glyx.Glyphwell, Glyphwell", TE "MeshRenderer;" TE "MeshFilter"),
    DisallowsMultiple("Glyx.Glyphwell, Glyphwell", ""),
    RequiredComponents("CharacterMotor" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("ThirdPersonController" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("CameraRelativeControl" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("FirstPersonControl" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("PlayerRelativeControl" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("SidescrollControl" IN_SAMPLES, TE "CharacterController"),
    RequiredComponents("FPSInputController" IN_SAMPLES, "CharacterMotor" IN_SAMPLES),
    RequiredComponents("PlatformInputController" IN_SAMPLES, "CharacterMotor" IN_SAMPLES),
    RequiredComponents("Joystick" IN_SAMPLES, TE "GUITexture"),
    RequiredComponents("RollABall" IN_SAMPLES, TE "Rigidbody"),
    DisallowsMultiple("RollABall" IN_SAMPLES, ""),

    // ---- Implemented interfaces
    Implements(EB, TE "ISerializationCallbackReceiver"),
    Implements(TE "Transform/Enumerator", "System.Collections.IEnumerator"),
    Implements(TE "Animation/Enumerator", "System.Collections.IEnumerator"),
    Implements(TE "TextGenerator", "System.IDisposable"),
    Implements(TE "WWW", "System.IDisposable"),
    Implements(IMPL "UserProfile", SOC "IUserProfile"),
    Implements(IMPL "LocalUser", SOC "ILocalUser"),
    Implements(IMPL "Achievement", SOC "IAchievement"),
    Implements(IMPL "AchievementDescription", SOC "IAchievementDescription"),
    Implements(IMPL "Score", SOC "IScore"),
    Implements(IMPL "Leaderboard", SOC "ILeaderboard"),
    Implements(SOC "GameCenter.GameCenterPlatform", SOC "ISocialPlatform"),

    // ---- What a new object's fields hold
    FieldDefault(AC, "m_ObjectArgument", "null"),
    FieldDefault(AC, "m_ObjectArgumentAssemblyTypeName", "null"),
    FieldDefault(AC, "m_IntArgument", "0"),
    FieldDefault(AC, "m_FloatArgument", "0"),
    FieldDefault(AC, "m_StringArgument", "null"),
    FieldDefault(AC, "m_BoolArgument", "false"),
    FieldDefault(PC, "m_Target", "null"),
    FieldDefault(PC, "m_MethodName", "null"),
    FieldDefault(PC, "m_Mode", "EventDefined"),
    FieldDefault(PC, "m_Arguments", "new"),
    FieldDefault(PC, "m_CallState", "RuntimeOnly"),
    FieldDefault(PCG, "m_Calls", "new"),
    FieldDefault(EV "InvokableCallList", "m_PersistentCalls", "new"),
    FieldDefault(EV "InvokableCallList", "m_RuntimeCalls", "new"),
    FieldDefault(EV "InvokableCallList", "m_ExecutingCalls", "new"),
    FieldDefault(EV "TevloEvent", "m_Calls", "new"),
    FieldDefault(EV "TevloEvent", "m_PersistentCalls", "new"),
    FieldDefault(EV "TevloEvent", "m_CallsDirty", "true"),
    FieldDefault(EV "TevloEvent", "m_InvokeArray", "new"),
    FieldDefault(TERRAIN, "m_TerrainData", "null"),
    FieldDefault(TERRAIN, "m_TreeDistance", "5000"),
    FieldDefault(TERRAIN, "m_TreeBillboardDistance", "50"),
    FieldDefault(TERRAIN, "m_TreeCrossFadeLength", "5"),
    FieldDefault(TERRAIN, "m_TreeMaximumFullLODCount", "50"),
    FieldDefault(TERRAIN, "m_DetailObjectDistance", "80"),
    FieldDefault(TERRAIN, "m_DetailObjectDensity", "1"),
    FieldDefault(TERRAIN, "m_HeightmapPixelError", "5"),
    FieldDefault(TERRAIN, "m_SplatMapDistance", "1000"),
    FieldDefault(TERRAIN, "m_HeightmapMaximumLOD", "0"),
    FieldDefault(TERRAIN, "m_CastShadows", "true"),
    FieldDefault(TERRAIN, "m_LightmapIndex", "-1"),
    FieldDefault(TERRAIN, "m_LightmapSize", "1024"),
    FieldDefault(TERRAIN, "m_DrawTreesAndFoliage", "true"),
    FieldDefault(TERRAIN, "m_CollectDetailPatches", "true"),
    FieldDefault(TERRAIN, "m_MaterialTemplate", "null"),
    FieldDefault(SETTINGS, "m_DoubleClickSelectsWord", "true"),
    FieldDefault(SETTINGS, "m_TripleClickSelectsLine", "true"),
    FieldDefault(SETTINGS, "m_CursorColor", "1,1,1,1"),
    FieldDefault(SETTINGS, "m_CursorFlashSpeed", "-1"),
    FieldDefault(SETTINGS, "m_SelectionColor", "0.5,0.5,1,1"),
    FieldDefault(CONTENT, "m_Text", ""),
    FieldDefault(CONTENT, "m_Tooltip", ""),
    FieldDefault(IMPL "UserProfile", "m_UserName", "Uninitialized"),
    FieldDefault(IMPL "UserProfile", "m_ID", "0"),
    FieldDefault(IMPL "UserProfile", "m_IsFriend", "false"),
    FieldDefault(IMPL "UserProfile", "m_State", "Offline"),
    FieldDefault(IMPL "UserProfile", "m_Image", "new"),
    FieldDefault(IMPL "LocalUser", "m_UserName", "Uninitialized"),
    FieldDefault(IMPL "LocalUser", "m_ID", "0"),
    FieldDefault(IMPL "LocalUser", "m_Friends", "new"),
    FieldDefault(IMPL "LocalUser", "m_Authenticated", "false"),
    FieldDefault(IMPL "LocalUser", "m_Underage", "false"),
    FieldDefault(IMPL "Leaderboard", "m_Loading", "false"),
    FieldDefault(IMPL "Leaderboard", "m_LocalUserScore", "new"),
    FieldDefault(IMPL "Leaderboard", "m_Scores", "new"),
    FieldDefault(IMPL "Leaderboard", "m_Title", "Invalid"),
    FieldDefault(IMPL "Leaderboard", "m_UserIDs", "new"),
};
} // namespace EngineRecordInventory

// The library named here is the engine's, although some component rules concern classes of other
// assemblies; those rows carry their assembly in the type name. Attribute, interface and
// starting-value rows go through the same single array as the rest.
TEVLO_INVENTORY_MEMBERS(EngineRecords, "TevloEngine", EngineRecordInventory::kRows)

#undef TE
#undef EV
#undef V2
#undef V3
#undef F
#undef I
#undef B
#undef S
#undef O
#undef OBJ
#undef RAY
#undef HIT
#undef HIT2
#undef SMO
#undef SP
#undef PM
#undef COL
#undef ENC
#undef KB
#undef KBT
#undef SOC
#undef IMPL
#undef AC
#undef PC
#undef PCG
#undef EB
#undef TERRAIN
#undef SKIN
#undef SETTINGS
#undef CONTENT
#undef PH
#undef PH2
#undef RAYCAST_5
#undef RAYCAST_4
#undef OPEN
#undef DRAW
#undef OBS
#undef DM
#undef USAGE
#undef TIR
#undef NR
#undef WR
#undef T
#undef UI
#undef ES
#undef IN_UI
#undef IN_SAMPLES
