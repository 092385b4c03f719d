/*
 * Evaluates a colour ramp in fixed point and bakes it into a table. Colour and alpha keys share
 * m_Keys but have their own times and counts, so Evaluate16 runs FindSegment and LerpByte once for
 * each kind. Evaluate only scales its float time for Evaluate16, and BuildOptimized samples
 * Evaluate16 at the key times. ValidateKeyCounts changes the stored counts, while the const
 * methods limit local copies.
 */
#include "Runtime/Core/Gradient.h"
#include <cmath>

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::ValidateKeyCounts()
{
    // A stored count above eight would index past the key arrays.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Only r, g and b are copied: the a of key 1 belongs to the alpha keys, which are repaired
        // separately below.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

// The weight is f reduced to 0..256, so f = 65536 gives exactly b. From 0 to 255 at f = 32768 the
// weight is 128 and the result 32640 >> 8 = 127.
static inline uint8_t LerpByte(uint8_t a, uint8_t b, uint32_t f)
{
    return uint8_t(int(a) + ((int(f >> 8) * (int(b) - int(a))) >> 8));
}

// Segment i and fraction f (16.16) of time t among `count` ascending times;
// false when no segment holds it.
static bool FindSegment(const uint16_t* times, int count, uint32_t& t, int& segment, uint32_t& f)
{
    int last = count - 1;
    // The clamp changes the caller's t, which is why Evaluate16 reloads it before the alpha pass.
    if (t < times[0])
        t = times[0];
    if (t > times[last])
        t = times[last];
    for (int i = 0; i < last; ++i)
    {
        // A time equal to a later key ends the earlier segment with f = 65536; at the first key f
        // is 0.
        if (times[i + 1] >= t)
        {
            uint32_t span = uint32_t(times[i + 1]) > times[i] ? uint32_t(times[i + 1]) - times[i] : 1u;
            uint32_t offset = t >= times[i] ? t - times[i] : 0u;
            f = (offset << 16) / span;
            segment = i;
            return true;
        }
    }
    return false;
}

ColorRGBA32 Gradient::Evaluate16(uint32_t time) const
{
    ColorRGBA32 result(255, 255, 255, 255);
    int colorCount = m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys;
    int alphaCount = m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys;
    int i;
    uint32_t f;
    uint32_t t = time;
    if (colorCount >= 2 && FindSegment(m_ColorTimes, colorCount, t, i, f))
    {
        const ColorRGBA32& a = m_Keys[i];
        const ColorRGBA32& b = m_Keys[i + 1];
        // The a blended here on colour times survives only with fewer than two alpha keys;
        // otherwise the alpha pass replaces it.
        result = ColorRGBA32(LerpByte(a.r, b.r, f), LerpByte(a.g, b.g, f), LerpByte(a.b, b.b, f), LerpByte(a.a, b.a, f));
    }
    t = time;
    if (alphaCount >= 2 && FindSegment(m_AlphaTimes, alphaCount, t, i, f))
        result.a = LerpByte(m_Keys[i].a, m_Keys[i + 1].a, f);
    return result;
}

ColorRGBA32 Gradient::Evaluate(float time) const
{
    // NaN fails the first comparison and becomes 0. The added 0.5 rounds to the nearest step, so
    // 0.5 maps to 32768.
    float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    return Evaluate16(uint32_t(clamped * 65535.0f + 0.5f));
}

void Gradient::BuildOptimized(OptimizedGradient& out) const
{
    int colorCount = m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys;
    int alphaCount = m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys;
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        out.times[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        out.times[count++] = m_AlphaTimes[i];

    // Duplicates: each later equal entry is replaced by the current last one.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            // j stays put after a replacement because the moved entry is still unchecked: 0,
            // 65535, 0, 32768, 65535 shrinks to 0, 65535, 32768.
            if (out.times[j] == out.times[i])
                out.times[j] = out.times[--count];
            else
                ++j;
        }
    }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (out.times[j] < out.times[i])
            {
                uint32_t tmp = out.times[i];
                out.times[i] = out.times[j];
                out.times[j] = tmp;
            }

    for (int k = 0; k < count; ++k)
    {
        out.colors[k] = Evaluate16(out.times[k]).GetPacked();
        if (k >= 1)
        {
            uint32_t span = out.times[k] != out.times[k - 1] ? out.times[k] - out.times[k - 1] : 1u;
            // The division rounds down, so the added 1 keeps span times reciprocal above 2^24: a
            // span of 65535 gives 256 + 1 = 257.
            out.reciprocals[k] = (1u << 24) / span + 1;
        }
    }
    out.keyCount = count;
}
