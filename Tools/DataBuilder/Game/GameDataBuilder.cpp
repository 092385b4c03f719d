/*
 * Builds the whole Data folder of the game. BuildGameData makes the global managers, sprites,
 * sounds, font and controllers first, then runs the scene, prefab, room, item, map and screen
 * writers, which share results through one GameBuild. Passes that link objects of different
 * writers run after all of them. BuildGameDataFolder wraps this, stops on recorded problems and
 * writes the files. The FieldWriter methods here turn a script's fields into the bytes its
 * component stores.
 */
#include "Tools/DataBuilder/Game/GameDataBuilder.h"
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
#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/Game/GameItemsBuilder.h"
#include "Tools/DataBuilder/Game/GameMapBuilder.h"
#include "Tools/DataBuilder/Game/GameScreensBuilder.h"
#include "Tools/DataBuilder/Game/GameControllers.h"
#include "Tools/DataBuilder/Game/GameSprites.h"
#include "Tools/DataBuilder/Game/GameWriters.h"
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
// The position is the scene's build index, and data file names lag one behind it: "map" is scene 3
// but lives in "level2". Reordering the rows changes both the level list and which sharedassets
// file a scene loads.
const SceneEntry kScenes[6] = {
    {"frontEnd", "mainData"},  {"levelSelect", "level0"}, {"introCutScene", "level1"},
    {"map", "level2"},         {"gameOver", "level3"},    {"postGameScreen", "level4"},
};

const std::vector<std::string> kTags = {"node", "animatingBG", "items", "inventory", "inventorySlot", "spellIcons", "sfxObject",
    "audioObject", "UI", "baseBTN", "logicHolder", "frontEndOptionBTNs", "dungeonBTN"};

// A layer's place here is both its user ID and its unique ID, so "Default" must stay at 0 and "ui"
// is 5. Inserting a layer in the middle renumbers those after it.
const std::vector<std::string> kSortingLayers = {"Default", "map", "event", "eventDice", "eventDialog", "ui"};

// Each FieldWriter method records the name in m_Names and appends the value to m_Bytes. The bytes
// carry no names, so the order of the calls alone decides which field a value belongs to.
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

FieldWriter& FieldWriter::Bool(const char* name, bool value)
{
    m_Names.push_back(name);
    m_Bytes.push_back(value ? 1 : 0);
    // The padding after the single byte keeps the next field on an aligned offset; without it, all
    // later values would be read from the wrong place.
    ScriptFieldBytes::Align(m_Bytes);
    return *this;
}

FieldWriter& FieldWriter::Byte(const char* name, uint8_t value)
{
    m_Names.push_back(name);
    m_Bytes.push_back(value);
    ScriptFieldBytes::Align(m_Bytes);
    return *this;
}

FieldWriter& FieldWriter::String(const char* name, const std::string& value)
{
    m_Names.push_back(name);
    ScriptFieldBytes::AppendString(m_Bytes, value);
    return *this;
}

// The count comes first, then the strings one after another; an empty list is just a count of 0.
FieldWriter& FieldWriter::StringList(const char* name, const std::vector<std::string>& values)
{
    m_Names.push_back(name);
    ScriptFieldBytes::Append<int32_t>(m_Bytes, int32_t(values.size()));
    for (const std::string& value : values)
        ScriptFieldBytes::AppendString(m_Bytes, value);
    return *this;
}

// Without a builder the object is ignored and a reference of 0 is written, so the field keeps its
// place and its name is still recorded. That lets a field list be made before there is any file to
// refer into.
FieldWriter& FieldWriter::Reference(const char* name, const DataFolderBuilder* builder, const Object* object)
{
    m_Names.push_back(name);
    if (builder != nullptr)
        ScriptFieldBytes::AppendReference(m_Bytes, *builder, object);
    else
        ScriptFieldBytes::AppendReference(m_Bytes, 0);
    return *this;
}

FieldWriter& FieldWriter::Reference(const char* name, const DataFolderBuilder& builder, const Object* object)
{
    m_Names.push_back(name);
    ScriptFieldBytes::AppendReference(m_Bytes, builder, object);
    return *this;
}

namespace
{
// Frames per second of the generated sounds. Lengths below are fractions of it in whole frames:
// kSampleRate / 8 is 2756, about an eighth of a second.
constexpr int kSampleRate = 22050;

// Every global manager, with the game's tags and sorting layers, its six
// scenes and the mouse messages its buttons need.
void AddGlobals(GameBuild& game)
{
    DataFolderBuilder& builder = game.builder;
    for (int classID : {5, 13})
        builder.CreateObject("mainData", classID);
    if (auto* player = dynamic_cast<PlayerSettings*>(builder.CreateObject("mainData", PlayerSettings::kClassID)))
    {
        player->targetIOSGraphics = game.targetIOSGraphics;
        // The game is laid out for a 16:9 screen; a window opens at that
        // shape.
        player->defaultScreenWidth = 1136;
        // 1136 / 640 is 1.775, within a pixel of 16:9.
        player->defaultScreenHeight = 640;
    }
    {
        // The slot is emptied while the new TagManager is made and filled, then gets its former
        // manager back, so the running tool keeps its own tags. The restore stands outside the
        // `if`, so it also happens when the object could not be made.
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
            // The 32 empty strings leave the layers between the tags and the sorting layers
            // unnamed.
            tags->ReadTagsLayersAndSortingLayers(kTags, std::vector<std::string>(32), layers);
        }
        GetManagerTable().SetManager(kTagManagerSlot, inForce);
    }
    builder.CreateObject("mainData", 30);
    if (auto* build = dynamic_cast<BuildSettings*>(builder.CreateObject("mainData", BuildSettings::kClassID)))
    {
        build->SetVersion(kSerializedFileEngineVersion);
        // Cleared first, so that the list holds the scenes of kScenes and nothing else, with index
        // equal to position.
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

    // As with the tags, the manager in force is put back after the new one is made. game.manager
    // keeps the new one for the writers; when it is null the assembly names and, later, the
    // Glyphwell font data are skipped.
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    game.manager = dynamic_cast<MonoManager*>(builder.CreateObject("mainData", MonoManager::kClassID));
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
    if (game.manager != nullptr)
        game.manager->GetAssemblyNames() = {"TevloEngine.dll", kGameAssembly};
    game.resources = AddResourceManager(builder);
}

// The 32 sounds, synthesised at 22.05 kHz: clicks as noise bursts, hits as
// decaying tones with noise, charges as rising sweeps, the music as chords
// with a root of their own.
void AddSounds(GameBuild& game)
{
    // `rate` is a time in seconds: after that long a sample is down to 1/e, about 37%. The clicks
    // (0.03 over an eighth of a second) and the hits (0.08 over a third) both end near 1.5%, so
    // they stop without an audible cut.
    auto decay = [](std::vector<float> samples, double rate) {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(samples[i] * std::exp(-double(i) / (rate * kSampleRate)));
        return samples;
    };
    // The phase is summed step by step rather than computed as frequency times time, which keeps
    // the wave continuous while its pitch moves.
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
    // The result has the length of `a`; what `b` has beyond it is dropped. Sums are not clamped,
    // so the levels fed in must leave headroom.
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
    // The bound must match the number of names above. Each root is a semitone over the last, from
    // 110 Hz for battleLoop to about 165 Hz for postGameLoop, with a major chord on it: 110, 137.5
    // and 165 Hz for the first. Each lasts four seconds.
    for (int i = 0; i < 8; ++i)
    {
        const double root = 110.0 * std::pow(2.0, i / 12.0);
        add(music[i], GenerateChord({root, root * 1.25, root * 1.5}, 0.3, kSampleRate * 4, kSampleRate));
    }
    const char* clicks[] = {"rollClicked", "diceLandingOnPosition", "collectObject", "teleportSound", "teleporting", "victoryImpact"};
    // The seed runs on from the clicks (1 to 6) into the hits (7 to 15), so no two noises share
    // one and every build makes the same sounds. Adding or moving a name changes the noise of
    // those after it.
    uint32_t seed = 1;
    for (const char* name : clicks)
        add(name, decay(GenerateNoiseBurst(0.4, kSampleRate / 8, seed++, kSampleRate), 0.03));
    const char* hits[] = {"fireHit", "iceHit", "lightningHit", "critHit2", "diceHit23", "diceHit", "explosionSFX", "demonHit", "worldDestroyed"};
    // Rises by 15% per hit, from 180 Hz for fireHit to about 551 Hz for worldDestroyed.
    double pitch = 180.0;
    for (const char* name : hits)
    {
        add(name, decay(mix(GenerateTone(pitch, 0.4, kSampleRate / 3, kSampleRate), GenerateNoiseBurst(0.2, kSampleRate / 3, seed++, kSampleRate)), 0.08));
        pitch *= 1.15;
    }
    const char* charges[] = {"chargeSFX", "demonCharge", "fireCharge", "iceCharge", "lightningCharge", "healCharge", "vampCharge",
        "reflectCharge", "shieldCharge", "rollUpCharge", "attackUpCharge", "critCharge"};
    // Each charge climbs to three times its start in half a second: chargeSFX from 200 to 600 Hz,
    // critCharge from about 466 to 1399 Hz.
    double low = 200.0;
    for (const char* name : charges)
    {
        add(name, sweep(low, low * 3.0, kSampleRate / 2));
        low *= 1.08;
    }
    // The name is the key writers look a sound up by; a repeated name would replace the earlier
    // entry.
    for (const GeneratedClip& clip : clips)
        game.clips[clip.name] = AddGeneratedClip(game.builder, kSharedFile, clip);

}

// The map scene's room screen; the map controller and the HUD find it by name.
void AddBattleRoom(GameBuild& game)
{
    AddBattleRoomData(game);
}
} // namespace

// Joins the lists of the four writers without merging them, so a class named by two of them
// appears twice.
std::vector<std::pair<std::string, std::vector<std::string>>> WrittenFieldLists()
{
    std::vector<std::pair<std::string, std::vector<std::string>>> lists = SceneFieldLists();
    for (auto& entry : PrefabFieldLists())
        lists.push_back(std::move(entry));
    for (auto& entry : MapFieldLists())
        lists.push_back(std::move(entry));
    for (auto& entry : ScreensFieldLists())
        lists.push_back(std::move(entry));
    return lists;
}

void AddGameDataObjects(DataFolderBuilder& builder)
{
    // The GameBuild lives only for this call: what remains is the objects in `builder`. The
    // rendering API cap keeps its default of -1.
    GameBuild game(builder);
    BuildGameData(game);
}

void BuildGameData(GameBuild& game)
{
    DataFolderBuilder& builder = game.builder;
    // Has to run first: it sets the manager, sprite material and resource manager that the later
    // steps take from `game`. The clips and controllers must likewise be in their maps before the
    // scene and prefab writers look them up.
    AddGlobals(game);
    AddGameSprites(game);
    AddSounds(game);
    if (game.manager != nullptr)
        AddDefaultGlyphwellFontData(builder, *game.manager);
    // The controllers go with the prefabs that play them.
    game.controllers = AddGameControllers(builder, kResourceAssetsFileName);
    AddGameScenes(game);
    AddGamePrefabs(game);
    AddBattleRoom(game);
    AddGameItems(game);
    AddGameMap(game);
    AddGameScreens(game);
    // Only now does every object that writers named exist, so a deferred pass can point at any of
    // them whatever the order above.
    game.RunDeferred();
    AddRemainingDataGlobalManagers(builder);
}

// Returns false on a content problem or a failed write. Problems are looked at before anything is
// written, so faulty content leaves the folder as it was; a write that fails later can leave some
// files behind.
bool BuildGameDataFolder(const std::string& folder, int32_t targetIOSGraphics)
{
    DataFolderBuilder builder;
    GameBuild game(builder);
    // Must be set before BuildGameData, as AddGlobals copies it into the player settings.
    game.targetIOSGraphics = targetIOSGraphics;
    BuildGameData(game);
    if (!game.Problems().empty())
    {
        for (const std::string& problem : game.Problems())
            std::fprintf(stderr, "game data: %s\n", problem.c_str());
        return false;
    }
    if (!builder.WriteFolder(folder))
        return false;
    // Scene i loads with "sharedassets<i>.assets": the ones no object went
    // into are written empty.
    const std::vector<std::string> names = builder.GetFileNames();
    // One pass per entry of kScenes. "sharedassets0.assets" holds the sounds and sprites, so it is
    // normally found and skipped.
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "sharedassets" + std::to_string(i) + ".assets";
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        ByteVector bytes;
        BuildSerializedFileBytes({}, {}, SerializedFileWriterLayout(), bytes);
        if (!WriteBytesToFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}
} // namespace GameData
