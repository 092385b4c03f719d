# The Battle group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  BattleObjects.cpp
  BattleScripts.cpp
  BattleText.cpp
  CombatRules.cpp
  SpellBooks.cpp
  UIscript.cpp
  characterBehavior.cpp
  characterCalloutBehavior.cpp
  dieBehavior.cpp
  dieOfFateBehavior.cpp
  enemyBuildList.cpp
  eventBehavior.cpp
)
set(GAME_GROUP_TESTS
  BattleFightTests.cpp
  BattleFigureTests.cpp
  BattleRegistrationTests.cpp
  BattleTestRoom.cpp
  BattleTestScene.cpp
  CombatRulesTests.cpp
  CombatStatsTests.cpp
  DiceTests.cpp
  EnemiesAndBooksTests.cpp
)
