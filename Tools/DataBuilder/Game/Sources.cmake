# The dice game's content: its scenes, prefabs, sprites, controllers and
# screens, written from the game's own classes. Sources relative to this
# folder; they build into the data builder's library.
set(DATABUILDER_GAME_SOURCES
  GameBattleRoomBuilder.cpp
  GameContent.cpp
  GameControllers.cpp
  GameDataBuilder.cpp
  GameItemsBuilder.cpp
  GameMapBuilder.cpp
  GamePrefabs.cpp
  GameScenes.cpp
  GameScreensBuilder.cpp
  GameSprites.cpp
)
