#pragma once
#include <string>

class DataFolderBuilder;

// The retained UI's built-in shaders in the default resources, indexed by
// name in the shader-name index when the data has one:
// "UI/Default" (texture times vertex colour times "_Color") and
// "UI/Default Font" (vertex colour times "_Color", with the glyph texture's
// alpha). Both blend by alpha without culling or depth writes, test depth by
// the global "tevlo_GUIZTestMode", and take their stencil state and colour
// mask from material properties, so masks can clip through copies of them.
constexpr int kUIDefaultShaderLocalID = 9004;
constexpr int kUIDefaultFontShaderLocalID = 9005;

const std::string& GetUIDefaultShaderText();
const std::string& GetUIDefaultFontShaderText();
void AddUIShaderData(DataFolderBuilder& builder);
