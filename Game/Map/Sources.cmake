# The Map group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  MapScripts.cpp
  mapScreenBehavior.cpp
)
set(GAME_GROUP_TESTS
)
