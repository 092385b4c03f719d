/*
 * Registers the text library's script classes as one assembly and remembers the resulting image,
 * so that repeated calls are cheap.
 */
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include <string>
#include "Libraries/Glyphwell/AdvancedLayout.h"
#include "Libraries/Glyphwell/EventManager.h"
#include "Libraries/Glyphwell/ExampleScripts.h"
#include "Libraries/Glyphwell/ExtensionMethods.h"
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Glyphwell/TextRecords.h"
#include "Libraries/Glyphwell/UpdateManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Stays null until a registration succeeds, so a call after a failure tries again and logs again.
ScriptImage* g_Image = nullptr;
}

void RegisterGlyphwellClasses(ScriptImage* image)
{
    // Records and fonts come before the text component, and the example scripts come last, so
    // classes are present before the ones that refer to them.
    Glyx::RegisterTextRecordClasses(image);
    Glyx::RegisterFontClasses(image);
    Glyx::RegisterShaderUtilitiesClass(image);
    Glyx::RegisterExtensionMethodsClass(image);
    Glyx::RegisterTextComponentClass(image);
    Glyx::RegisterAdvancedLayoutClass(image);
    Glyx::RegisterUpdateManagerClass(image);
    Glyx::RegisterEventManagerClasses(image);
    Glyx::RegisterExampleScriptClasses(image);
}

ScriptImage* RegisterGlyphwellAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    // The callback supplies the classes, and the reason for a failure arrives in error.
    g_Image = ScriptRegisterAssembly(kGlyphwellAssembly, &RegisterGlyphwellClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string("Glyphwell.dll could not be registered: ") + error.c_str());
    return g_Image;
}
