# The Battle group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  BattleScripts.cpp
)
set(GAME_GROUP_TESTS
)
