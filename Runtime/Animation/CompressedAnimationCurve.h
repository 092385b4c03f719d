#pragma once
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Animation/PackedVectors.h"

// A rotation curve as compressed clips store it: key times in hundredths of
// a second, delta-coded; values in 32 bits each; slopes in 6 bits each.
struct CompressedAnimationCurve
{
    AnimationString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    // Fills this record from the curve.
    void CompressQuatCurve(const QuaternionCurve& curve);
    // Rebuilds the curve from this record; false (the curve left without
    // keys) when the packed data does not hold what its counts announce.
    bool DecompressQuatCurve(QuaternionCurve& curve) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
