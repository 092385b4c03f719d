# The Map group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  MapRules.cpp
  MapScripts.cpp
  mapScreenBehavior.cpp
  MapPlay.cpp
  MapNodes.cpp
  MapPieces.cpp
  MapSave.cpp
)
set(GAME_GROUP_TESTS
  MapGenerationTests.cpp
  MapPlayTests.cpp
  MapDataTests.cpp
)
