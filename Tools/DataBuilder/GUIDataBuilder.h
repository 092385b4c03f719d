#pragma once
#include <string>
#include "Runtime/Transfer/ByteVector.h"

class DataFolderBuilder;
class MonoBehaviour;

// The immediate-mode GUI's built-ins in the default resources: the GUI
// shaders "Internal-GUITextureClip.shader" (texture times vertex colour, cut
// by the clip texture, blended by alpha), "Internal-GUITextureClipText.shader"
// (vertex colour times "_Color" with the glyph texture's alpha, cut by the
// clip texture), "Internal-GUITextureBlit.shader" (texture times vertex
// colour, opaque) and, beside the GUI texture shader, the default skin
// "GameSkin/GameSkin.guiskin": a script object of the class "GUISkin" with
// its twenty styles and their background images.
constexpr int kGUIClipShaderLocalID = 9000;
constexpr int kGUIClipTextShaderLocalID = 9001;
constexpr int kGUIBlitShaderLocalID = 9003;
constexpr int kGameSkinLocalID = 11000;
constexpr int kGUISkinScriptLocalID = 12001;

const std::string& GetGUIClipShaderText();
const std::string& GetGUIClipTextShaderText();
const std::string& GetGUIBlitShaderText();
// The three shaders above and the GUI texture shader.
void AddGUIShaderData(DataFolderBuilder& builder);
// A style named `name` with white text and no images, as a script field
// of type GUIStyle stores it.
ByteVector PlainGUIStyleFields(const DataFolderBuilder& builder, const std::string& name);
// The default skin; null without the script-component class.
MonoBehaviour* AddDefaultSkinData(DataFolderBuilder& builder);
