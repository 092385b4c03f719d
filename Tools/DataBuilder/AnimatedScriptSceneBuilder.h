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

// A scene whose animator clip swaps engine objects held by script fields:
// the root "Badge" holds an Animator, a SpriteRenderer and the script
// component, whose serialized fields, in order, are a Sprite m_Icon, a
// Material m_Look, an int m_Count and a reference m_Partner to a script of
// its own class; they start null, null, 7 and null. The controller loops
// "Swap", a one-second clip that shows sprite "icon0" and material "look0"
// in m_Icon and m_Look from 0 s and "icon1" and "look1" from 0.5 s; it also
// ramps m_Count from 0 to 100 and steps m_Partner to the sprite "icon1",
// neither of which is animatable. The clip, the sprites, the materials, the
// controller and the script asset go into `assetFile`, the game object into
// `sceneFile`.
void AddAnimatedScriptReferenceScene(DataFolderBuilder& builder, const std::string& sceneFile, const std::string& assetFile,
    const AnimatedScriptClass& script);
