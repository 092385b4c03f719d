/*
 * Builds a game's whole data folder in memory and then writes it out. BuildGameDataFolder makes a
 * DataFolderBuilder, AddGameDataObjects fills it and WriteFolder saves it. The steps share one
 * GameBuild, where earlier ones leave the managers, material, sprites, clips and controllers that
 * later ones look up, so their order matters. Script components get their values as raw bytes from
 * FieldWriter, in which the order of the calls is the layout. Where an object can't be created,
 * what depends on it is skipped or gets a null reference, and the build goes on.
 */
#include "Tools/DataBuilder/GameDataBuilder.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include "Game/GameAssembly.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/AudioClipBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/GameControllers.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/DataBuilder/ParticleDataBuilder.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace GameData
{
// Pairs a scene's name with the file that holds it. AddGlobals copies the names in this order into
// the level list, so "frontEnd" is level 0 in "mainData", while "map" is level 3 in "level2", one
// lower than its index.
const SceneEntry kScenes[6] = {
    {"frontEnd", "mainData"},  {"levelSelect", "level0"}, {"introCutScene", "level1"},
    {"map", "level2"},         {"gameOver", "level3"},    {"postGameScreen", "level4"},
};

// A tag is stored as a number, kFirstUserTag plus its place here, and the same list goes into the
// tag manager. "inventorySlot" is kFirstUserTag + 4; a name inserted before it shifts that number,
// so objects and tag manager must come from the same list.
const std::vector<std::string> kTags = {"node", "animatingBG", "items", "inventory", "inventorySlot", "spellIcons", "sfxObject",
    "audioObject", "UI", "baseBTN", "logicHolder", "frontEndOptionBTNs", "dungeonBTN"};

const std::vector<std::string> kSortingLayers = {"Default", "map", "event", "eventDice", "eventDialog", "ui"};

// Adds the name to m_Names and the value to m_Bytes. The bytes hold no names, so a value is
// matched to its field by order alone, and the calls must follow the order in which the script
// class expects its fields. Returns itself for chaining.
FieldWriter& FieldWriter::Int(const char* name, int32_t value)
{
    m_Names.push_back(name);
    ScriptFieldBytes::Append<int32_t>(m_Bytes, value);
    return *this;
}

FieldWriter& FieldWriter::Float(const char* name, float value)
{
    m_Names.push_back(name);
    ScriptFieldBytes::Append<float>(m_Bytes, value);
    return *this;
}

// A bool takes one byte, and Align then pads the buffer so that the next field starts on a
// boundary again. Without the padding the fields after it would sit at the wrong offset.
FieldWriter& FieldWriter::Bool(const char* name, bool value)
{
    m_Names.push_back(name);
    m_Bytes.push_back(value ? 1 : 0);
    ScriptFieldBytes::Align(m_Bytes);
    return *this;
}

FieldWriter& FieldWriter::String(const char* name, const std::string& value)
{
    m_Names.push_back(name);
    ScriptFieldBytes::AppendString(m_Bytes, value);
    return *this;
}

// Takes the builder because a reference is written in terms of the objects it holds, not as a
// pointer. A null object is ordinary input: a field with nothing to point at must still take its
// place in the bytes.
FieldWriter& FieldWriter::Reference(const char* name, const DataFolderBuilder& builder, const Object* object)
{
    m_Names.push_back(name);
    ScriptFieldBytes::AppendReference(m_Bytes, builder, object);
    return *this;
}

namespace
{
constexpr const char* kSharedFile = "sharedassets0.assets";
constexpr int kMainCameraTag = 5;
// Frames per second of the generated clips. Clip lengths are given as parts of it, so kSampleRate
// / 8 is an eighth of a second, 2756 frames.
constexpr int kSampleRate = 22050;

// Turns a tag name into the number stored on a GameObject: "sfxObject" gives kFirstUserTag + 6. A
// name that isn't in kTags gives 0 and no error.
int TagNumber(const char* name)
{
    for (size_t i = 0; i < kTags.size(); ++i)
        if (kTags[i] == name)
            return TagManager::kFirstUserTag + int(i);
    return 0;
}

// The fields of the classes the data writes, from the values the scenes
// and prefabs give; one function per class keeps the order in one place.
FieldWriter FadingFields(const DataFolderBuilder& builder, const Object* texture)
{
    FieldWriter w;
    w.Reference("fadeOutTexture", builder, texture)
        .Float("fadeSpeed", 0.8f)
        .Int("drawDepth", -1000)
        .Float("alpha", 1.0f)
        .Int("fadeDir", -1)
        .Bool("actionsLockedOut", false);
    return w;
}

FieldWriter ScreenFlashFields(bool isBlackScreen)
{
    FieldWriter w;
    w.Bool("isBlackScreen", isBlackScreen);
    return w;
}

FieldWriter EmptyFields() { return FieldWriter(); }

// A battle figure's links: its cast point and animator, and for a boss the
// death charge's holder and three particle systems. Enemies wear no dress,
// so the dressing renderers and sprites stay null.
struct FigureLinks
{
    const Object* castPoint = nullptr;
    const Object* holder = nullptr;
    // The ParticleSystem components themselves, in the order Up1, Up2, Up3, whereas castPoint and
    // holder are GameObjects. The entries stay null for an enemy that is no boss.
    const Object* charges[3] = {};
    const Object* animator = nullptr;
};

// Writes 34 references: the cast point, 27 dress fields and six more. A figure that lacks a link
// writes null instead of leaving the field out, so bosses and ordinary enemies share one layout.
FieldWriter CharacterFields(const DataFolderBuilder& builder, const FigureLinks& links)
{
    FieldWriter w;
    w.Reference("castPoint", builder, links.castPoint);
    for (const char* dress : {"hood", "upperBody", "lowerBody", "staff", "mageHood", "defenderHood", "chargerHood", "medicHood",
             "attackerHood", "nullHood", "mageUpper", "defenderUpper", "chargerUpper", "medicUpper", "attackerUpper", "nullUpper",
             "mageLower", "defenderLower", "chargerLower", "medicLower", "attackerLower", "nullLower", "mageStaff", "casterStaff",
             "brawlerStaff", "deflectingStaff", "rollerStaff"})
        w.Reference(dress, builder, nullptr);
    w.Reference("bossChargeDeathChargeHolder", builder, links.holder)
        .Reference("bossChargeDeathChargeUp1", builder, links.charges[0])
        .Reference("bossChargeDeathChargeUp2", builder, links.charges[1])
        .Reference("bossChargeDeathChargeUp3", builder, links.charges[2])
        .Reference("mapCounterpart", builder, nullptr)
        .Reference("myAnimator", builder, links.animator);
    return w;
}

FieldWriter DieOfFateFields(const DataFolderBuilder& builder)
{
    FieldWriter w;
    w.Reference("theMapScript", builder, nullptr).Float("posX", 0.0f).Float("posY", 0.0f).Bool("spinning", false);
    return w;
}

// The layer goes in by name, not by the index given to the tag manager, so the text has to match
// an entry of kSortingLayers.
FieldWriter ParticleFields(const char* sortingLayer, int32_t order)
{
    FieldWriter w;
    w.String("theSortingLayerName", sortingLayer).Int("theSortingOrder", order);
    return w;
}

FieldWriter BossDeathFields(const DataFolderBuilder& builder, const Object* boss)
{
    FieldWriter w;
    w.Reference("theBossScript", builder, boss);
    return w;
}

// The state that the steps share. The maps are read with operator[], which gives null for a name
// that was never added, so a lookup must come after the step that fills the map. Nothing here
// deletes the objects pointed to.
struct GameBuild
{
    DataFolderBuilder& builder;
    MonoManager* manager = nullptr;
    ResourceManager* resources = nullptr;
    Material* spriteMaterial = nullptr;
    std::map<std::string, Texture2D*> fadeTextures;
    std::map<std::string, Sprite*> sprites;
    std::map<std::string, AudioClip*> clips;
    std::map<std::string, MonoScript*> scripts;
    std::map<std::string, AnimatorController*> controllers;

    // A file's components use script assets of their own file: a file that
    // referred to "mainData" would make the player read that file again.
    MonoScript* Script(const std::string& file, const char* className)
    {
        // With the file in the key, "Fading" gets its own script asset in each scene file, while
        // uses within one file share an asset: the enemy figures all point at one
        // characterBehavior.
        const std::string key = file + "/" + className;
        auto found = scripts.find(key);
        if (found != scripts.end())
            return found->second;
        auto* script = dynamic_cast<MonoScript*>(builder.CreateObject(file, MonoScript::kClassID));
        if (script != nullptr)
            script->Init(className, className, "", kGameAssembly, false);
        // A failed creation is stored too, so later calls get the same null without another
        // attempt.
        scripts[key] = script;
        return script;
    }

    // Attaches a script component with its field values. The fields are already bytes by now, so
    // the objects they refer to must exist before the call. Returns null, with nothing attached,
    // if the script or the component couldn't be made.
    MonoBehaviour* AddScript(const std::string& file, GameObject& owner, const char* className, const FieldWriter& fields)
    {
        MonoScript* script = Script(file, className);
        auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject(file, MonoBehaviour::kClassID));
        if (script == nullptr || behaviour == nullptr)
            return nullptr;
        behaviour->SetScriptReference(script->GetInstanceID());
        owner.AppendComponentNoNotify(*behaviour);
        builder.SetTrailingBytes(*behaviour, fields.Bytes());
        return behaviour;
    }

    // Creates a GameObject with a sprite renderer that uses the shared sprite material. Returns
    // null without creating anything when the sprite's name is unknown, so callers test the result
    // before they build on it. A parent is set afterwards, through the Transform.
    SpriteRenderer* AddSprite(const std::string& file, const char* name, const char* sprite, Vector3f position, Vector3f scale,
        ColorRGBAf color, Transform* parent = nullptr)
    {
        SpriteSceneObject object;
        object.name = name;
        object.sprite = sprites[sprite];
        object.position = position;
        object.scale = scale;
        object.color = color;
        SpriteRenderer* renderer = object.sprite != nullptr ? AddSpriteSceneObject(builder, file, object, spriteMaterial) : nullptr;
        if (renderer != nullptr && parent != nullptr)
            if (Transform* t = renderer->GetGameObject().QueryComponentOfType<Transform>())
                t->SetParent(parent);
        return renderer;
    }

    // Creates a GameObject that holds one sound. The music flag decides two things at once: true
    // starts the clip with the scene and loops it, false leaves the source silent until something
    // plays it.
    AudioSource* AddSound(const std::string& file, const char* name, const char* clip, const char* tag, bool music)
    {
        Transform* t = AddSceneGameObject(builder, file, name, nullptr);
        auto* source = t != nullptr ? dynamic_cast<AudioSource*>(builder.CreateObject(file, AudioSource::kClassID)) : nullptr;
        if (source == nullptr)
            return nullptr;
        // Reset comes first so that it can't overwrite the values set below.
        source->Reset();
        source->SetEnabledFlag(true);
        source->SetClip(clips[clip]);
        source->SetPlayOnAwake(music);
        source->SetLoop(music);
        GameObject& go = *t->GetGameObjectPtr();
        go.SetTag(TagNumber(tag));
        go.AppendComponentNoNotify(*source);
        return source;
    }
};

// Every global manager, with the game's tags and sorting layers, its six
// scenes and the mouse messages its buttons need.
void AddGlobals(GameBuild& game)
{
    DataFolderBuilder& builder = game.builder;
    for (int classID : {5, 13})
        builder.CreateObject("mainData", classID);
    builder.CreateObject("mainData", PlayerSettings::kClassID);
    {
        // The running program may have a tag manager of its own in this table. The slot is emptied
        // while the data's TagManager is created and filled, and then gets the old entry back,
        // even if the creation failed.
        Object* inForce = GetManagerTable().GetManagerIfExists(kTagManagerSlot);
        GetManagerTable().SetManager(kTagManagerSlot, nullptr);
        if (auto* tags = dynamic_cast<TagManager*>(builder.CreateObject("mainData", TagManager::kClassID)))
        {
            std::vector<SortingLayerEntry> layers;
            for (size_t i = 0; i < kSortingLayers.size(); ++i)
            {
                SortingLayerEntry entry;
                entry.name = kSortingLayers[i];
                entry.userID = uint32_t(i);
                entry.uniqueID = uint32_t(i);
                layers.push_back(entry);
            }
            // The 32 empty strings are the layer names: the game names its tags and sorting
            // layers, but no layers.
            tags->ReadTagsLayersAndSortingLayers(kTags, std::vector<std::string>(32), layers);
        }
        GetManagerTable().SetManager(kTagManagerSlot, inForce);
    }
    builder.CreateObject("mainData", 30);
    if (auto* build = dynamic_cast<BuildSettings*>(builder.CreateObject("mainData", BuildSettings::kClassID)))
    {
        build->SetVersion(kSerializedFileEngineVersion);
        build->levels.clear();
        for (const SceneEntry& scene : kScenes)
            build->levels.push_back(scene.name);
        build->usesOnMouseEvents = true;
    }
    if (auto* quality = dynamic_cast<QualitySettings*>(builder.CreateObject("mainData", QualitySettings::kClassID)))
        quality->Reset();
    for (int classID : {19, 55, 11})
        builder.CreateObject("mainData", classID);
    AddBuiltinShaderData(builder);
    game.spriteMaterial = AddSpritesDefaultMaterial(builder);
    AddBuiltinFontData(builder);
    AddGUIShaderData(builder);
    AddDefaultSkinData(builder);

    // As with the tag manager, the entry in force is put back afterwards, here without emptying
    // the slot first.
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    game.manager = dynamic_cast<MonoManager*>(builder.CreateObject("mainData", MonoManager::kClassID));
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
    // kGameAssembly must be listed, because Script names it as the home of the classes it sets up.
    if (game.manager != nullptr)
        game.manager->GetAssemblyNames() = {"TevloEngine.dll", kGameAssembly};
    game.resources = AddResourceManager(builder);
}

// The stand-in pictures: flat shapes with a one-pixel outline in one atlas,
// and the fade's 4×4 black texture.
void AddPictures(GameBuild& game)
{
    DataFolderBuilder& builder = game.builder;
    // The atlas: a white square (bars, flashes), the logo plate and the
    // selection ring.
    constexpr int kWidth = 256, kHeight = 128;
    // Paints one texel as four bytes: red, green, blue and alpha. It clears the texel and then
    // takes the first shape that matches, so whatever no shape covers stays transparent.
    auto texel = [](uint8_t* t, int x, int y) {
        auto set = [t](int r, int g, int b, int a) {
            t[0] = uint8_t(r), t[1] = uint8_t(g), t[2] = uint8_t(b), t[3] = uint8_t(a);
        };
        set(0, 0, 0, 0);
        if (x < 16 && y < 16)
            return set(255, 255, 255, 255);
        if (x >= 32 && x < 224 && y >= 32 && y < 128)
        {
            const bool outline = x == 32 || x == 223 || y == 32 || y == 127;
            // A 32×32 die in the middle of the plate, around (128, 80). The pip is a disc: (132,
            // 80) has a squared distance of 16 and is in, (133, 80) has 25 and is out.
            const bool die = x >= 112 && x < 144 && y >= 64 && y < 96;
            const bool pip = die && ((x - 128) * (x - 128) + (y - 80) * (y - 80)) < 25;
            if (outline)
                return set(20, 16, 40, 255);
            // Tested before the die, because a pip's texel lies on the die as well and would
            // otherwise get its light colour.
            if (pip)
                return set(20, 16, 40, 255);
            if (die)
                return set(240, 236, 220, 255);
            // Green rises with the row, from 41 at row 33 to 134 at row 126, so it stays within a
            // byte.
            return set(150, 40 + (y - 32), 60, 255);
        }
        const int dx = x - 16, dy = y - 48;
        if (x < 32 && y >= 32 && y < 64)
        {
            const int d2 = dx * dx + dy * dy;
            // Keeps squared distances from 121 to 225, a ring between radius 11 and 15 around (16,
            // 48), which fits inside its 32×32 square.
            if (d2 <= 15 * 15 && d2 >= 11 * 11)
                return set(255, 220, 60, 255);
        }
    };
    Texture2D* atlas = AddGeneratedTexture(builder, kSharedFile, "gameAtlas0", kWidth, kHeight, kTexFormatRGBA32, false, texel);
    // Without the atlas the sprite map stays empty, so AddSprite returns null and the objects with
    // pictures are left out.
    if (atlas == nullptr)
        return;
    // Names a part of the atlas. Its size in the world is its texels divided by pixelsPerUnit, so
    // two regions can share texels and differ in size, as the first two do.
    struct Region
    {
        const char* name;
        Rectf rect;
        float pixelsPerUnit;
    };
    // Texture rows count from the bottom.
    const Region regions[] = {
        {"whiteSquare", Rectf(0, 0, 16, 16), kPixelsPerUnit},
        // Screen sized at scale 1: 16 pixels over 6.4 units.
        {"screenFlash", Rectf(0, 0, 16, 16), 2.5f},
        {"logo", Rectf(32, 32, 192, 96), kPixelsPerUnit / 2.0f},
        {"selector", Rectf(0, 32, 32, 32), kPixelsPerUnit},
    };
    for (const Region& region : regions)
        game.sprites[region.name] = AddSpriteAsset(builder, kSharedFile, region.name, *atlas, region.rect, Vector2f(0.5f, 0.5f), region.pixelsPerUnit);
}

// The 32 sounds, synthesised at 22.05 kHz: clicks as noise bursts, hits as
// decaying tones with noise, charges as rising sweeps, the music as chords
// with a root of their own.
void AddSounds(GameBuild& game)
{
    // Fades the samples by a factor of e per rate seconds. With 0.03 that is about 662 frames, so
    // a click of 2756 frames ends at about 1.5 percent of its undamped level.
    auto decay = [](std::vector<float> samples, double rate) {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(samples[i] * std::exp(-double(i) / (rate * kSampleRate)));
        return samples;
    };
    // Adds up the phase frame by frame instead of taking the sine of frequency times time, because
    // with a changing frequency that product would run ahead of the wanted pitch. Going from 200
    // to 600 Hz, the pitch is about 400 Hz midway.
    auto sweep = [](double from, double to, int frames) {
        std::vector<float> samples(static_cast<size_t>(frames));
        double phase = 0;
        for (int i = 0; i < frames; ++i)
        {
            const double f = from + (to - from) * i / frames;
            phase += 2 * 3.14159265358979 * f / kSampleRate;
            samples[size_t(i)] = float(0.4 * std::sin(phase));
        }
        return samples;
    };
    // The result keeps the length of a; samples of b beyond that are dropped.
    auto mix = [](std::vector<float> a, const std::vector<float>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            a[i] += b[i];
        return a;
    };
    std::vector<GeneratedClip> clips;
    auto add = [&](const char* name, std::vector<float> samples) {
        clips.push_back({name, std::move(samples), 1, kSampleRate, GeneratedClipFormat::kWav16, 0, false});
    };
    const char* music[] = {"battleLoop", "bossLoop", "gambleLoop", "gambleLoopMusi", "frontEndLoop", "introLoop", "gameOverLoop", "postGameLoop"};
    // The count must match the array. The root climbs a semitone per track, from 110 Hz to about
    // 165 Hz at the eighth. The factors 1.25 and 1.5 make a major chord: 110, 137.5 and 165 Hz for
    // the first track.
    for (int i = 0; i < 8; ++i)
    {
        const double root = 110.0 * std::pow(2.0, i / 12.0);
        add(music[i], GenerateChord({root, root * 1.25, root * 1.5}, 0.3, kSampleRate * 4, kSampleRate));
    }
    const char* clicks[] = {"rollClicked", "diceLandingOnPosition", "collectObject", "teleportSound", "teleporting", "victoryImpact"};
    // Counts on through the clicks and the hits, so no two bursts get the same seed, and a rebuild
    // passes the same ones again. Clicks take 1 to 6, hits 7 to 15.
    uint32_t seed = 1;
    for (const char* name : clicks)
        add(name, decay(GenerateNoiseBurst(0.4, kSampleRate / 8, seed++, kSampleRate), 0.03));
    const char* hits[] = {"fireHit", "iceHit", "lightningHit", "critHit2", "diceHit23", "diceHit", "explosionSFX", "demonHit", "worldDestroyed"};
    double pitch = 180.0;
    for (const char* name : hits)
    {
        add(name, decay(mix(GenerateTone(pitch, 0.4, kSampleRate / 3, kSampleRate), GenerateNoiseBurst(0.2, kSampleRate / 3, seed++, kSampleRate)), 0.08));
        pitch *= 1.15;
    }
    const char* charges[] = {"chargeSFX", "demonCharge", "fireCharge", "iceCharge", "lightningCharge", "healCharge", "vampCharge",
        "reflectCharge", "shieldCharge", "rollUpCharge", "attackUpCharge", "critCharge"};
    // Each charge starts 8 percent higher than the one before and sweeps to three times its start:
    // 200 to 600 Hz, then 216 to 648 Hz.
    double low = 200.0;
    for (const char* name : charges)
    {
        add(name, sweep(low, low * 3.0, kSampleRate / 2));
        low *= 1.08;
    }
    for (const GeneratedClip& clip : clips)
        game.clips[clip.name] = AddGeneratedClip(game.builder, kSharedFile, clip);
}

// The scene's main camera, orthographic, with the listener.
Camera* AddGameCamera(GameBuild& game, const std::string& file)
{
    Transform* t = AddSceneGameObject(game.builder, file, "Main Camera", nullptr);
    auto* camera = t != nullptr ? dynamic_cast<Camera*>(game.builder.CreateObject(file, Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return nullptr;
    t->SetLocalPosition(Vector3f(0, 0, kCameraZ));
    GameObject& go = *t->GetGameObjectPtr();
    go.SetTag(kMainCameraTag);
    camera->Reset();
    camera->SetEnabledFlag(true);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kCameraSize);
    camera->SetBackgroundColor(ColorRGBAf(0.08f, 0.07f, 0.16f, 1.0f));
    go.AppendComponentNoNotify(*camera);
    // The listener is optional: if it can't be made, the camera is still returned.
    if (auto* ears = dynamic_cast<AudioListener*>(game.builder.CreateObject(file, AudioListener::kClassID)))
    {
        ears->Reset();
        ears->SetEnabledFlag(true);
        go.AppendComponentNoNotify(*ears);
    }
    return camera;
}

// The fade's 4×4 black texture lives in the scene's own file: script fields
// refer only within their file.
void AddFadeHolder(GameBuild& game, const std::string& file)
{
    // The painter ignores the position, so all 16 texels are opaque black. If the texture can't be
    // made, fadeOutTexture is written as null.
    Texture2D* texture = AddGeneratedTexture(game.builder, file, "fadeBlack", 4, 4, kTexFormatRGBA32, false, [](uint8_t* t, int, int) {
        t[0] = t[1] = t[2] = 0;
        t[3] = 255;
    });
    Transform* holder = AddSceneGameObject(game.builder, file, "fadeHolder", nullptr);
    if (holder != nullptr)
        game.AddScript(file, *holder->GetGameObjectPtr(), "Fading", FadingFields(game.builder, texture));
}

// Adds a centred text at x = 0. The text object needs the Mono manager, so without one the scene
// gets no title.
void AddLabel(GameBuild& game, const std::string& file, const char* name, const char* text, float y, float size)
{
    if (game.manager == nullptr)
        return;
    GlyphwellTextSettings settings;
    settings.text = text;
    settings.fontSize = size;
    settings.anchor = 4; // the centre
    settings.orthographic = true;
    const float position[3] = {0.0f, y, 0.0f};
    AddGlyphwellTextObject(game.builder, *game.manager, file, name, position, settings);
}

// The scenes with the objects whose classes exist: the camera, the fade,
// the music and the effect sounds, and a title.
void AddScenes(GameBuild& game)
{
    const Vector3f one(1, 1, 1);
    const ColorRGBAf white(1, 1, 1, 1);
    // frontEnd: the logo, and the fade on "fadeHolder".
    AddGameCamera(game, "mainData");
    game.AddSprite("mainData", "logo", "logo", Vector3f(0, 0.2f, 0), one, white);
    AddFadeHolder(game, "mainData");

    // The scene field holds a file name from kScenes, such as "level0", because objects are
    // created by file. The sound names have to match those given in AddSounds, or the source gets
    // a null clip.
    struct SceneSounds
    {
        const char* scene;
        const char* title;
        std::vector<const char*> music;
        std::vector<const char*> effects;
    };
    const SceneSounds scenes[] = {
        {"level0", "Dice Dungeon", {"frontEndLoop", "gambleLoop", "gambleLoopMusi"},
            {"diceHit", "rollClicked", "diceLandingOnPosition", "collectObject", "victoryImpact", "fireHit"}},
        {"level1", "The story", {"introLoop"}, {"demonHit", "demonCharge", "worldDestroyed", "teleporting"}},
        {"level2", "The dungeon", {"battleLoop", "bossLoop", "gambleLoop"},
            {"rollClicked", "victoryImpact", "diceLandingOnPosition", "teleportSound", "collectObject", "fireHit", "chargeSFX",
                "explosionSFX", "iceHit", "lightningHit", "critHit2", "diceHit23", "diceHit", "fireCharge", "iceCharge",
                "lightningCharge", "healCharge", "vampCharge", "reflectCharge", "shieldCharge", "rollUpCharge", "attackUpCharge",
                "critCharge"}},
        {"level3", "Game over", {"gameOverLoop"}, {"rollClicked"}},
        {"level4", "Victory", {"postGameLoop"}, {"rollClicked"}},
    };
    for (const SceneSounds& scene : scenes)
    {
        AddFadeHolder(game, scene.scene);
        AddGameCamera(game, scene.scene);
        AddLabel(game, scene.scene, "title", scene.title, 1.0f, 0.4f);
        // Compares pointers, not text: the loop variable is a copy of an entry of this very list,
        // so the first one equals front(). In "level0" that makes "frontEndLoop" start and loop,
        // while the two gamble tracks wait.
        for (const char* music : scene.music)
            game.AddSound(scene.scene, music, music, "audioObject", music == scene.music.front());
        for (const char* effect : scene.effects)
            game.AddSound(scene.scene, effect, effect, "sfxObject", false);
    }
}

void AddEnemyPrefabs(GameBuild& game);

// The resources prefabs the existing classes carry.
void AddPrefabs(GameBuild& game)
{
    if (game.resources == nullptr)
        return;
    const std::string file = kResourceAssetsFileName;
    const Vector3f one(1, 1, 1);
    if (SpriteRenderer* marker = game.AddSprite(file, "selector", "selector", Vector3f(0, 0, 0), one, ColorRGBAf(1, 1, 1, 1)))
    {
        GameObject& go = marker->GetGameObject();
        game.AddScript(file, go, "selectorBehavior", EmptyFields());
        AddResourceAsset(*game.resources, "selector", go);
    }
    struct Flash
    {
        const char* name;
        ColorRGBAf color;
        bool black;
    };
    // Both flashes use the same white sprite. The colour makes one a translucent white and the
    // other an opaque black, and the flag tells the script which one it is on.
    for (const Flash& flash : {Flash{"screenFlash", ColorRGBAf(1, 1, 1, 0.8f), false}, Flash{"blackScreenFlash", ColorRGBAf(0, 0, 0, 1), true}})
        if (SpriteRenderer* quad = game.AddSprite(file, flash.name, "screenFlash", Vector3f(0, 0, 0), one, flash.color))
        {
            quad->SetSortingOrder(100);
            GameObject& go = quad->GetGameObject();
            game.AddScript(file, go, "screenFlashScript", ScreenFlashFields(flash.black));
            AddResourceAsset(*game.resources, flash.name, go);
        }
    AddEnemyPrefabs(game);

    // The die of fate the final boss leaves: a die on its own layer.
    if (SpriteRenderer* die = game.AddSprite(file, "DoFboss", "whiteSquare", Vector3f(0, 0, 0), Vector3f(2, 2, 1), ColorRGBAf(0.95f, 0.9f, 0.6f, 1)))
    {
        die->SetSortingOrder(10);
        GameObject& go = die->GetGameObject();
        game.AddScript(file, go, "dieOfFateBehavior", DieOfFateFields(game.builder));
        AddResourceAsset(*game.resources, "DoFboss", go);
    }
    // The bursts: one shot of particles each; the dice and chest bursts
    // sit on the dice layer behind, the blood follows its path.
    struct Burst
    {
        const char* name;
        const char* script;
    };
    // The script field selects one of three cases: null adds no script, "particleBehavior" gets a
    // layer and an order, and another name gets a script with no field values.
    for (const Burst& burst : {Burst{"diceWinExplosion", "particleBehavior"}, Burst{"chestExplosion", "particleBehavior"},
             Burst{"frontEndShootExplosion", nullptr}, Burst{"bossDeathExplosion", nullptr}, Burst{"enemyChargeUp", nullptr},
             Burst{"bloodObject", "bloodParticleBehavior"}})
    {
        ParticleSystem* system = AddBurstParticleSystem(game.builder, file, Vector3f(0, 0, 0), game.spriteMaterial);
        if (system == nullptr)
            continue;
        GameObject& go = system->GetGameObject();
        go.SetName(burst.name);
        // The null test has to come first, as strcmp can't take a null pointer.
        if (burst.script != nullptr && std::strcmp(burst.script, "particleBehavior") == 0)
            game.AddScript(file, go, burst.script, ParticleFields("eventDice", -1));
        else if (burst.script != nullptr)
            game.AddScript(file, go, burst.script, EmptyFields());
        AddResourceAsset(*game.resources, burst.name, go);
    }
}

// The sixteen enemies: a figure of stacked shapes in the type's colour on
// the battle controller ("DemonBoss" on its own, whose defeat drives the
// boss death), a cast point, and for bosses the death charge.
void AddEnemyPrefabs(GameBuild& game)
{
    const std::string file = kResourceAssetsFileName;
    struct EnemyType
    {
        const char* name;
        ColorRGBAf color;
    };
    const EnemyType types[] = {
        {"Skeleton", ColorRGBAf(0.9f, 0.88f, 0.8f, 1)},
        {"Ghost", ColorRGBAf(0.7f, 0.85f, 1.0f, 1)},
        {"Goo", ColorRGBAf(0.35f, 0.8f, 0.3f, 1)},
        {"Ogre", ColorRGBAf(0.55f, 0.45f, 0.3f, 1)},
        {"Mummy", ColorRGBAf(0.85f, 0.8f, 0.6f, 1)},
        {"Ghoul", ColorRGBAf(0.45f, 0.5f, 0.45f, 1)},
        {"Armor", ColorRGBAf(0.6f, 0.62f, 0.7f, 1)},
        {"Demon", ColorRGBAf(0.8f, 0.15f, 0.15f, 1)},
    };
    // Eight types, twice each: "Skeleton" and "SkeletonBoss" and so on. The boss pass adds the
    // crown and the death charge.
    for (const EnemyType& type : types)
        for (bool boss : {false, true})
        {
            const std::string name = std::string(type.name) + (boss ? "Boss" : "");
            // The white square is 0.08 units: the legs, the body and the
            // head stack to about 0.15 units before the battle's scaling.
            SpriteRenderer* body = game.AddSprite(file, name.c_str(), "whiteSquare", Vector3f(0, 0, 0), Vector3f(1.2f, 1.0f, 1), type.color);
            if (body == nullptr)
                continue;
            GameObject& go = body->GetGameObject();
            // The parts made below become children of this Transform, so moving or scaling it
            // carries the whole figure.
            Transform* root = go.QueryComponentOfType<Transform>();
            const ColorRGBAf darker(type.color.r * 0.6f, type.color.g * 0.6f, type.color.b * 0.6f, 1);
            game.AddSprite(file, "legs", "whiteSquare", Vector3f(0, -0.06f, 0), Vector3f(1.0f, 0.6f, 1), darker, root);
            game.AddSprite(file, "head", "whiteSquare", Vector3f(0, 0.065f, 0), Vector3f(0.7f, 0.7f, 1), type.color, root);
            if (boss)
                game.AddSprite(file, "crown", "whiteSquare", Vector3f(0, 0.1f, 0), Vector3f(0.8f, 0.2f, 1), ColorRGBAf(1, 0.8f, 0.2f, 1), root);
            // Gathered while the parts are made and written out once at the end, because
            // CharacterFields turns the links into bytes straight away.
            FigureLinks links;
            if (Transform* cast = AddSceneGameObject(game.builder, file, "castPoint", root))
            {
                cast->SetLocalPosition(Vector3f(-0.06f, 0.02f, 0));
                links.castPoint = cast->GetGameObjectPtr();
            }
            if (boss)
            {
                Transform* holder = AddSceneGameObject(game.builder, file, "bossChargeDeathChargeHolder", root);
                if (holder != nullptr)
                {
                    links.holder = holder->GetGameObjectPtr();
                    for (int i = 0; i < 3; ++i)
                    {
                        ParticleSystem* charge = AddBurstParticleSystem(game.builder, file, Vector3f(0, 0, 0), nullptr);
                        if (charge == nullptr)
                            continue;
                        // Numbered from 1 to match the field names: charges[0] is "chargeUp1" and
                        // fills bossChargeDeathChargeUp1.
                        charge->GetGameObject().SetName(("chargeUp" + std::to_string(i + 1)).c_str());
                        if (Transform* t = charge->GetGameObject().QueryComponentOfType<Transform>())
                            t->SetParent(holder);
                        links.charges[i] = charge;
                    }
                }
            }
            const char* controllerName = name == "DemonBoss" ? "DemonBoss" : "battleCharacter";
            auto* animator = dynamic_cast<Animator*>(game.builder.CreateObject(file, Animator::kClassID));
            if (animator != nullptr)
            {
                animator->Reset();
                // The controller is looked up by name, which is why AddGameControllers has to run
                // before the prefabs.
                animator->SetRuntimeAnimatorController(game.controllers[controllerName]);
                go.AppendComponentNoNotify(*animator);
                links.animator = animator;
            }
            // Kept because the boss death script refers to this component, so the two can't be
            // added the other way round.
            MonoBehaviour* figure = game.AddScript(file, go, "characterBehavior", CharacterFields(game.builder, links));
            if (name == "DemonBoss")
                game.AddScript(file, go, "bossDeathBehavior", BossDeathFields(game.builder, figure));
            AddResourceAsset(*game.resources, name, go);
        }
}
} // namespace

// Lists the field names by script class, in the order written. It calls the same functions that
// produce the data, with an empty builder and null objects, and takes the names while ignoring the
// bytes. A class added to the scenes or prefabs above needs an entry here to be listed.
std::vector<std::pair<std::string, std::vector<std::string>>> WrittenFieldLists()
{
    DataFolderBuilder none;
    return {
        {"Fading", FadingFields(none, nullptr).Names()},
        {"screenFlashScript", ScreenFlashFields(false).Names()},
        {"selectorBehavior", EmptyFields().Names()},
        {"characterBehavior", CharacterFields(none, FigureLinks()).Names()},
        {"bossDeathBehavior", BossDeathFields(none, nullptr).Names()},
        {"dieOfFateBehavior", DieOfFateFields(none).Names()},
        {"particleBehavior", ParticleFields("", 0).Names()},
        {"bloodParticleBehavior", EmptyFields().Names()},
    };
}

// Runs the steps in the order of their dependencies: the globals give the managers and the
// material, the pictures and sounds fill the maps, and the scenes and prefabs read them.
void AddGameDataObjects(DataFolderBuilder& builder)
{
    GameBuild game{builder};
    AddGlobals(game);
    AddPictures(game);
    AddSounds(game);
    if (game.manager != nullptr)
        AddDefaultGlyphwellFontData(builder, *game.manager);
    // The controllers go with the prefabs that play them.
    game.controllers = AddGameControllers(builder, kResourceAssetsFileName);
    AddScenes(game);
    AddPrefabs(game);
    AddBattleRoomData(builder, game.manager, game.resources, game.spriteMaterial);
    AddRemainingDataGlobalManagers(builder);
}

// Returns false as soon as a write fails; files already written by then aren't removed here.
bool BuildGameDataFolder(const std::string& folder)
{
    DataFolderBuilder builder;
    AddGameDataObjects(builder);
    if (!builder.WriteFolder(folder))
        return false;
    // Scene i loads with "sharedassets<i>.assets": the ones no object went
    // into are written empty.
    const std::vector<std::string> names = builder.GetFileNames();
    // Six is the number of entries in kScenes. Index 0 names the shared file that the pictures and
    // sounds go into, so it is skipped once one of them has been made.
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "sharedassets" + std::to_string(i) + ".assets";
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        ByteVector bytes;
        // Gives a serialized file without objects, not a file of zero bytes, so it can still be
        // read as one.
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
} // namespace GameData
