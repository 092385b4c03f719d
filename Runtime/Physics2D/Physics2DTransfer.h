#pragma once
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Transfer/SerializeTraits.h"

// 2D vectors are stored as the engine's "Vector2f": two floats x and y.
template<>
struct SerializeTraits<b2Vec2>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(b2Vec2& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

// Meta flag every 2D vector node carries.
constexpr uint32_t kVector2MetaFlag = 0x200000;
