#pragma once
#include <string>

class DataFolderBuilder;

// The script whose fields the scene's clip animates. Its serialized fields,
// in order: float m_Amount, bool m_Lit, int m_Count, Vector3 m_Offset.
struct AnimatedScriptClass
{
    const char* nameSpace;
    const char* className;
    const char* assembly;
};

// A scene whose legacy clip animates script fields: the root "Swayer" holds
// an Animation whose default clip "sway" (one second, played once) drives
// the script components on "Swayer" and on its child "Tip". Both start with
// m_Amount 0.25, m_Lit off, m_Count 7 and m_Offset (0, 0, 0). The clip
// ramps, over its second, the root's "m_Amount" from 0 to 2, its "m_Lit"
// from 1 to -1 (on away from zero), its "m_Count" from 0 to 100 (an int
// field, which legacy clips do not drive) and the tip's "m_Offset.y" from 1
// to 3. The clip and the script asset go into `assetFile`, the game
// objects into `sceneFile`.
void AddAnimatedScriptScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile,
    const AnimatedScriptClass& script);
