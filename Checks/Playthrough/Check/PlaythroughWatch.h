#pragma once
// What the playthrough watches while it plays, apart from its steps: every
// hit of a battle against the combat formula, and every reward chest, its
// entries against the reward table when it appears and each popped entry
// against the change it made to the player's stats. A breach fails the run
// at the frame it happened, with the run's last log lines; what was checked
// goes into the transcript.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Tools/GameExpectations/GameExpectations.h"

class Playthrough;
struct UIscript;
class GameObject;
struct HurtReport;

// The live instances of a game script class on active objects, by the
// instance id of their behaviour.
std::map<int, void*> ScriptInstances(const char* className);
// The same with the game object each behaviour sits on.
using ScriptBehaviourMap = std::map<int, std::pair<GameObject*, void*>>;
ScriptBehaviourMap ScriptBehaviours(const char* className);
// Those of several classes in one walk over the scene, in the names' order.
std::vector<ScriptBehaviourMap> ScriptBehaviours(std::initializer_list<const char*> classNames);
template<class T>
T* FirstScript(const char* className)
{
    const std::map<int, void*> found = ScriptInstances(className);
    return found.empty() ? nullptr : static_cast<T*>(found.begin()->second);
}

// The player's stats a chest's entries change, as the combat display and
// the stored gems (`currency`) hold them, and the gems the display shows.
struct PlayerStats : GameExpectations::RewardStats
{
    int shownGems = 0;
    static bool Read(PlayerStats& stats);
    std::string Text() const;
};

class HitWatch
{
public:
    explicit HitWatch(Playthrough& p);
    ~HitWatch();
    HitWatch(const HitWatch&) = delete;
    HitWatch& operator=(const HitWatch&) = delete;

    // After every frame: a reflection owed by a hit of the frame that did
    // not come is a breach.
    void AfterFrame();
    int Hits() const { return m_Hits; }
    int DiceHits() const { return m_DiceHits; }

private:
    static void OnHurt(const UIscript& ui, const HurtReport& report, void* context);
    void Check(const UIscript& ui, const HurtReport& report);

    Playthrough& m_P;
    int m_Hits = 0;
    int m_DiceHits = 0;
    // The reflection the last hit owes: its victim and amount; none when
    // the victim is 0.
    int m_OwedVictim = 0;
    int m_OwedAmount = 0;
};

class ChestWatch
{
public:
    explicit ChestWatch(Playthrough& p) : m_P(p) {}
    void AfterFrame();
    // Chests seen and entries popped so far.
    int Chests() const { return m_Chests; }
    int Pops() const { return m_Pops; }

private:
    struct Seen
    {
        std::vector<std::string> contents;
    };
    bool CheckFill(const std::string& kind, int level, bool battleChest, int chestNumber, const std::vector<std::string>& contents,
        std::string& why) const;

    // The reward lines a chest's pops bring out: each read once it has
    // grown to its size.
    void CheckShownLines(size_t popped, const ScriptBehaviourMap& lines);

    Playthrough& m_P;
    std::map<int, Seen> m_Seen;
    std::map<int, long> m_Lines;
    PlayerStats m_Last;
    bool m_HaveLast = false;
    int m_Chests = 0;
    int m_Pops = 0;
};
