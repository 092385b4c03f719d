/*
 * Runs interleaved stereo float audio through effect units that CreateKitEffect makes and
 * DestroyKitEffect frees. SetParameter clamps a value into m_Values and calls Changed, where the
 * biquad and the reverb derive their coefficients; echo, distortion and chorus read m_Values at
 * the start of each Process call instead. Filter history, delay lines and the chorus phase carry
 * over between calls, so the blocks of one stream must pass through the same object in order. Each
 * unit reads a frame's or sample's input before writing its output, which lets in and out be the
 * same buffer.
 */
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitInternal.h"

// The built-in units, from their textbook forms: the biquad low- and
// high-pass of the audio-EQ cookbook, a feedback delay line, a soft-clipping
// waveshaper, a three-voice modulated-delay chorus, and a small feedback
// delay network for the reverb.

namespace
{
constexpr float kPi = 3.14159265358979f;
// Times and frequencies are converted with this one fixed rate; audio at another rate would have
// its delays and cutoffs shifted in proportion.
constexpr float kRate = float(kKitOutputRate);

// A row's place in its table is the parameter's index, so reordering rows changes what callers
// set. The initial value is stored without clamping and has to lie within the range.
struct ParameterRange
{
    float minimum;
    float maximum;
    float initial;
};

// Converts a level in hundredths of a decibel to an amplitude factor: 0 gives 1, -2000 gives 0.1.
// At -10000 and below the result is exactly 0, so the bottom of a range is true silence.
inline float Millibels(float mb) { return mb <= -10000.0f ? 0.0f : std::pow(10.0f, mb / 2000.0f); }

// Parameters are kept within their range (a value outside is brought to
// the nearest end); an index the unit does not have is refused.
template<int Count>
class ParameterizedEffect : public KitEffect
{
public:
    // Keeps a reference to the table, which must outlive the effect. Changed is not called here,
    // since a virtual call in a base constructor would not reach the derived class; units that
    // need it call it in their own constructors.
    explicit ParameterizedEffect(const ParameterRange (&ranges)[Count])
        : m_Ranges(ranges)
    {
        for (int i = 0; i < Count; ++i)
            m_Values[i] = ranges[i].initial;
    }
    int SetParameter(int index, float value) override
    {
        if (index < 0 || index >= Count || !KitFinite(value))
            return kAudioKitErrInvalidParam;
        m_Values[index] = std::max(m_Ranges[index].minimum, std::min(m_Ranges[index].maximum, value));
        // Runs after the value is stored because overrides recompute from m_Values.
        Changed();
        return kAudioKitOK;
    }
    int GetParameter(int index, float* value) const override
    {
        if (index < 0 || index >= Count)
            return kAudioKitErrInvalidParam;
        *value = m_Values[index];
        return kAudioKitOK;
    }

protected:
    virtual void Changed() {}
    const ParameterRange (&m_Ranges)[Count];
    float m_Values[Count];
};

// ---- Biquad filters

const ParameterRange kFilterRanges[2] = {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}};

// A second-order filter with separate history for left and right. Changing a parameter replaces
// the coefficients but keeps that history, so the signal is not restarted from silence.
class BiquadFilter final : public ParameterizedEffect<2>
{
public:
    explicit BiquadFilter(bool highPass)
        : ParameterizedEffect<2>(kFilterRanges)
        , m_HighPass(highPass)
    {
        Changed();
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        for (unsigned i = 0; i < frames; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                State& s = m_State[c];
                const float x = in[2 * i + c];
                // Output from the current input, the last two inputs and the last two outputs. The
                // coefficients are already divided by a0, so no division is needed per sample.
                const float y = m_B0 * x + m_B1 * s.x1 + m_B2 * s.x2 - m_A1 * s.y1 - m_A2 * s.y2;
                // The older value has to be moved along before the newer one overwrites it; in the
                // other order both history entries would be equal.
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                out[2 * i + c] = y;
            }
        }
    }

private:
    void Changed() override
    {
        // The cutoff stays below the Nyquist frequency.
        const float f = std::min(m_Values[0], 0.49f * kRate);
        const float q = m_Values[1];
        const float w = 2.0f * kPi * f / kRate;
        const float cosw = std::cos(w);
        const float alpha = std::sin(w) / (2.0f * q);
        // Every coefficient below is divided by a0, which is above 1 here because the cutoff lies
        // between 0 and the Nyquist frequency and q is at least 1.
        const float a0 = 1.0f + alpha;
        if (m_HighPass)
        {
            m_B0 = (1.0f + cosw) * 0.5f / a0;
            m_B1 = -(1.0f + cosw) / a0;
        }
        else
        {
            m_B0 = (1.0f - cosw) * 0.5f / a0;
            m_B1 = (1.0f - cosw) / a0;
        }
        // In both forms the first and third input coefficients are equal. The low-pass then has a
        // gain of 1 at zero frequency, and the high-pass coefficients sum to 0 and block it.
        m_B2 = m_B0;
        m_A1 = -2.0f * cosw / a0;
        m_A2 = (1.0f - alpha) / a0;
    }
    struct State
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    bool m_HighPass;
    float m_B0 = 1.0f, m_B1 = 0.0f, m_B2 = 0.0f, m_A1 = 0.0f, m_A2 = 0.0f;
    State m_State[2];
};

// ---- Delay lines

class DelayLine
{
public:
    // Fills the line with silence, so reads before the first full pass return 0. It must run
    // before Push or Read, which index the buffer without checking.
    void Allocate(size_t frames)
    {
        m_Buffer.assign(frames * 2, 0.0f);
        m_Frames = frames;
        m_Write = 0;
    }
    void Push(float l, float r)
    {
        m_Buffer[2 * m_Write] = l;
        m_Buffer[2 * m_Write + 1] = r;
        // m_Write is the slot of the next frame, so after a Push the newest frame is at delay 1.
        m_Write = m_Write + 1 == m_Frames ? 0 : m_Write + 1;
    }
    // The frame written `delay` frames before the next write (fractional).
    float Read(float delay, int channel) const
    {
        // Below 1 the interpolation would mix in the slot at m_Write, which holds the oldest
        // frame. The upper limit keeps the read from running past the oldest data into the newest.
        const float d = std::max(1.0f, std::min(float(m_Frames - 2), delay));
        const float position = float(m_Write) - d;
        // Floor, not a cast, because the position can be negative. With 100 frames, m_Write 2 and
        // delay 3.25, the position is -1.25: base is -2 and frac 0.75, so the result lies three
        // quarters of the way from frame 98 to frame 99.
        float base = std::floor(position);
        const float frac = position - base;
        long i0 = long(base);
        while (i0 < 0)
            i0 += long(m_Frames);
        const long i1 = (i0 + 1) % long(m_Frames);
        const float a = m_Buffer[size_t(2 * i0 + channel)];
        const float b = m_Buffer[size_t(2 * i1 + channel)];
        return a + (b - a) * frac;
    }

private:
    KitVector<float, kAudioKitMemoryDSPBuffer> m_Buffer;
    size_t m_Frames = 0;
    size_t m_Write = 0;
};

const ParameterRange kEchoRanges[5] = {
    {10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};

class Echo final : public ParameterizedEffect<5>
{
public:
    Echo()
        : ParameterizedEffect<5>(kEchoRanges)
    {
        // Room for the longest delay in kEchoRanges, 5000 ms, plus a few frames so that the limit
        // in Read does not shorten it.
        m_Line.Allocate(size_t(5.0f * kRate) + 4);
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        const float delay = m_Values[0] * 0.001f * kRate;
        const float decay = m_Values[1];
        const float dry = m_Values[3];
        const float wet = m_Values[4];
        for (unsigned i = 0; i < frames; ++i)
        {
            // Reading before the Push makes the delay count from the frame now being processed.
            const float dl = m_Line.Read(delay, 0);
            const float dr = m_Line.Read(delay, 1);
            const float l = in[2 * i];
            const float r = in[2 * i + 1];
            // The delayed signal is fed back with the input. With decay 0.5 and dry and wet at 1,
            // a single pulse of 1 comes out as 1, then 1, 0.5, 0.25 at each delay.
            m_Line.Push(l + dl * decay, r + dr * decay);
            out[2 * i] = dry * l + wet * dl;
            out[2 * i + 1] = dry * r + wet * dr;
        }
    }

private:
    DelayLine m_Line;
};

const ParameterRange kDistortionRanges[1] = {{0.0f, 1.0f, 0.5f}};

class Distortion final : public ParameterizedEffect<1>
{
public:
    Distortion()
        : ParameterizedEffect<1>(kDistortionRanges)
    {
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        // The cap keeps the divisor in the next line above 0 when the level is set to 1.
        const float level = std::min(m_Values[0], 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        for (unsigned i = 0; i < 2 * frames; ++i)
        {
            const float x = in[i];
            // Quiet samples are raised most while full scale stays put: at level 0.5, k is 2, so
            // 0.5 becomes 0.75 and 1 stays 1. The channels need no separating because no history
            // is kept.
            out[i] = (1.0f + k) * x / (1.0f + k * std::fabs(x));
        }
    }
};

const ParameterRange kChorusRanges[7] = {{0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},
    {0.1f, 100.0f, 40.0f}, {0.0f, 20.0f, 0.8f}, {0.0f, 1.0f, 0.03f}};

class Chorus final : public ParameterizedEffect<7>
{
public:
    Chorus()
        : ParameterizedEffect<7>(kChorusRanges)
    {
        // At full depth the delay swings up to twice the base, so the 100 ms maximum needs 200 ms
        // of line.
        m_Line.Allocate(size_t(0.2f * kRate) + 8);
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        const float dry = m_Values[0];
        const float baseDelay = m_Values[4] * 0.001f * kRate;
        const float step = m_Values[5] / kRate;
        const float depth = m_Values[6];
        for (unsigned i = 0; i < frames; ++i)
        {
            const float l = in[2 * i];
            const float r = in[2 * i + 1];
            // Pushed before the reads, so a delay of 1 is the current frame, unlike in Echo.
            m_Line.Push(l, r);
            float wetL = 0.0f;
            float wetR = 0.0f;
            for (int v = 0; v < 3; ++v)
            {
                // The voices share one oscillator a third of a cycle apart, so their delays do not
                // swing together. Parameters 1 to 3 are their levels.
                const float phase = m_Phase + float(v) / 3.0f;
                const float delay = baseDelay * (1.0f + depth * std::sin(2.0f * kPi * phase));
                wetL += m_Values[1 + v] * m_Line.Read(delay, 0);
                wetR += m_Values[1 + v] * m_Line.Read(delay, 1);
            }
            out[2 * i] = dry * l + wetL;
            out[2 * i + 1] = dry * r + wetR;
            m_Phase += step;
            // One subtraction is enough as the step is far below 1; wrapping keeps the phase small
            // and precise however long the effect runs.
            if (m_Phase >= 1.0f)
                m_Phase -= 1.0f;
        }
    }

private:
    DelayLine m_Line;
    float m_Phase = 0.0f;
};

// ---- Reverb

const ParameterRange kReverbRanges[14] = {
    {-10000.0f, 0.0f, 0.0f},      // dry level (mB)
    {-10000.0f, 0.0f, -10000.0f}, // room (mB)
    {-10000.0f, 0.0f, 0.0f},      // room HF (mB)
    {0.1f, 20.0f, 1.0f},          // decay time (s)
    {0.1f, 2.0f, 0.5f},           // decay HF ratio
    {-10000.0f, 1000.0f, -10000.0f}, // reflections (mB)
    {0.0f, 0.3f, 0.02f},          // reflections delay (s)
    {-10000.0f, 2000.0f, 0.0f},   // reverb (mB)
    {0.0f, 0.1f, 0.04f},          // reverb delay (s)
    {0.0f, 100.0f, 100.0f},       // diffusion (%)
    {0.0f, 100.0f, 100.0f},       // density (%)
    {20.0f, 20000.0f, 5000.0f},   // HF reference (Hz)
    {-10000.0f, 0.0f, 0.0f},      // room LF (mB)
    {20.0f, 1000.0f, 250.0f},     // LF reference (Hz)
};

// Input is mixed to mono, filtered and pre-delayed, then split: one tap gives the early
// reflection, another runs through the diffusers into four feedback lines for the tail. At the
// initial values the room level is silent, so only the dry signal passes.
class Reverb final : public ParameterizedEffect<14>
{
public:
    Reverb()
        : ParameterizedEffect<14>(kReverbRanges)
    {
        // Covers the longest late delay, 0.3 + 0.1 seconds, with some to spare.
        m_PreDelay.Allocate(size_t(0.45f * kRate) + 8);
        // Lines get their full length once; density later only changes how much of each is used,
        // so setting a parameter does not reallocate them.
        for (int i = 0; i < kLines; ++i)
            m_Lines[i].assign(size_t(kLineLengths[i]) + 1, 0.0f);
        for (int i = 0; i < kDiffusers; ++i)
            m_Diffusers[i].assign(size_t(kDiffuserLengths[i]), 0.0f);
        // Needed before the first Process: the used line lengths start at 0 and are set there.
        Changed();
    }
    void Process(const float* in, float* out, unsigned frames) override
    {
        for (unsigned i = 0; i < frames; ++i)
        {
            const float l = in[2 * i];
            const float r = in[2 * i + 1];
            // The room's high frequencies are cut before anything else.
            m_InputLowPass += m_InputCoefficient * (0.5f * (l + r) - m_InputLowPass);
            const float mono = 0.5f * (l + r);
            // m_RoomHF sets how much of the part above the low-pass is added back: 1 restores the
            // mono input, 0 leaves the low-passed signal alone.
            const float shaped = m_InputLowPass + m_RoomHF * (mono - m_InputLowPass);
            m_PreDelay.Push(shaped, shaped);
            const float early = m_PreDelay.Read(m_EarlyDelay, 0) * m_Reflections;
            float late = m_PreDelay.Read(m_LateDelay, 0);
            for (int d = 0; d < kDiffusers; ++d)
            {
                KitVector<float, kAudioKitMemoryDSPBuffer>& line = m_Diffusers[d];
                size_t& index = m_DiffuserIndex[d];
                const float delayed = line[index];
                // An all-pass stage: it smears a pulse over time without changing the balance of
                // frequencies. The gain tops out at 0.6, below 1, so its feedback dies away.
                const float v = late + m_Diffusion * delayed;
                line[index] = v;
                late = delayed - m_Diffusion * v;
                index = index + 1 == line.size() ? 0 : index + 1;
            }
            // A Householder mix of four damped lines.
            float taps[kLines];
            float sum = 0.0f;
            for (int k = 0; k < kLines; ++k)
            {
                // All four taps are read before any line is written, as the mix needs their sum.
                taps[k] = m_Lines[k][m_LineIndex[k]];
                sum += taps[k];
            }
            // Subtracting half the sum from each tap spreads sound between the lines without
            // changing its energy: taps 1, 0, 0, 0 become 0.5, -0.5, -0.5, -0.5.
            const float mix = sum * (2.0f / float(kLines));
            for (int k = 0; k < kLines; ++k)
            {
                float feedback = (taps[k] - mix) * m_Feedback[k];
                // A one-pole low-pass inside the loop, so high frequencies lose more on every pass
                // and fade sooner.
                m_Damping[k] = feedback + m_DampingCoefficient[k] * (m_Damping[k] - feedback);
                m_Lines[k][m_LineIndex[k]] = late + m_Damping[k];
                // Wraps at the used length, not at the size of the buffer.
                m_LineIndex[k] = m_LineIndex[k] + 1 >= m_LineLength[k] ? 0 : m_LineIndex[k] + 1;
            }
            // Different lines feed each side, which gives a stereo tail from the mono input.
            const float lateL = (taps[0] + taps[2]) * m_Late;
            const float lateR = (taps[1] + taps[3]) * m_Late;
            out[2 * i] = m_Dry * l + m_Room * (early + lateL);
            out[2 * i + 1] = m_Dry * r + m_Room * (early + lateR);
        }
    }

private:
    static constexpr int kLines = 4;
    static constexpr int kDiffusers = 2;
    static constexpr int kLineLengths[kLines] = {1447, 1597, 1721, 1867};
    static constexpr int kDiffuserLengths[kDiffusers] = {142, 107};

    void Changed() override
    {
        m_Dry = Millibels(m_Values[0]);
        m_Room = Millibels(m_Values[1]);
        m_RoomHF = Millibels(m_Values[2]);
        const float decay = m_Values[3];
        const float hfRatio = m_Values[4];
        m_Reflections = Millibels(m_Values[5]);
        m_EarlyDelay = std::max(1.0f, m_Values[6] * kRate);
        m_Late = Millibels(m_Values[7]) * 0.5f;
        // The late delay adds to the early one: 0.02 and 0.04 seconds start the tail 0.06 seconds
        // after the input.
        m_LateDelay = std::max(1.0f, (m_Values[6] + m_Values[8]) * kRate);
        m_Diffusion = 0.6f * m_Values[9] / 100.0f;
        // Density from 0 to 100 scales the lines from half to full length, so the first goes from
        // 723 to 1447 frames.
        const float density = 0.5f + 0.5f * m_Values[10] / 100.0f;
        m_InputCoefficient = 1.0f - std::exp(-2.0f * kPi * m_Values[11] / kRate);
        for (int k = 0; k < kLines; ++k)
        {
            m_LineLength[k] = size_t(std::max(16.0f, float(kLineLengths[k]) * density));
            // A shorter length can leave the index past the new end, so it restarts at 0.
            if (m_LineIndex[k] >= m_LineLength[k])
                m_LineIndex[k] = 0;
            const float length = float(m_LineLength[k]);
            // The gain for one pass that brings the tail down by 60 dB after the decay time.
            // Longer lines make fewer passes and so get a lower gain each.
            m_Feedback[k] = std::pow(10.0f, -3.0f * length / (decay * kRate));
            const float hf = std::pow(10.0f, -3.0f * length / (decay * hfRatio * kRate));
            // An HF ratio above 1 would ask for highs that outlast the lows; the limit turns that
            // into no damping.
            const float ratio = std::min(1.0f, hf / m_Feedback[k]);
            // Chosen so that the low-pass gain at the Nyquist frequency equals the ratio: 0.9
            // gives 0.1 / 1.9, about 0.053, and 1 gives 0.
            m_DampingCoefficient[k] = (1.0f - ratio) / (1.0f + ratio);
        }
    }

    DelayLine m_PreDelay;
    KitVector<float, kAudioKitMemoryDSPBuffer> m_Lines[kLines];
    KitVector<float, kAudioKitMemoryDSPBuffer> m_Diffusers[kDiffusers];
    size_t m_LineIndex[kLines] = {};
    size_t m_LineLength[kLines] = {};
    size_t m_DiffuserIndex[kDiffusers] = {};
    float m_Feedback[kLines] = {};
    float m_DampingCoefficient[kLines] = {};
    float m_Damping[kLines] = {};
    float m_Dry = 1.0f, m_Room = 0.0f, m_RoomHF = 1.0f, m_Reflections = 0.0f, m_Late = 0.5f;
    float m_EarlyDelay = 1.0f, m_LateDelay = 1.0f, m_Diffusion = 0.6f, m_InputCoefficient = 0.5f, m_InputLowPass = 0.0f;
};
} // namespace

// The caller owns the result and returns it through DestroyKitEffect, which uses the same memory
// label. An unknown type gives null.
KitEffect* CreateKitEffect(AudioKitDSPType type)
{
    switch (type)
    {
        case kAudioKitDSPTypeLowPass: return KitNew<BiquadFilter>(kAudioKitMemoryDSPBuffer, false);
        case kAudioKitDSPTypeHighPass: return KitNew<BiquadFilter>(kAudioKitMemoryDSPBuffer, true);
        case kAudioKitDSPTypeEcho: return KitNew<Echo>(kAudioKitMemoryDSPBuffer);
        case kAudioKitDSPTypeDistortion: return KitNew<Distortion>(kAudioKitMemoryDSPBuffer);
        case kAudioKitDSPTypeChorus: return KitNew<Chorus>(kAudioKitMemoryDSPBuffer);
        case kAudioKitDSPTypeSFXReverb: return KitNew<Reverb>(kAudioKitMemoryDSPBuffer);
        default: return nullptr;
    }
}

void DestroyKitEffect(KitEffect* effect) { KitDelete(effect, kAudioKitMemoryDSPBuffer); }

// Expects the unit made for kAudioKitDSPTypeSFXReverb, since the indices follow kReverbRanges.
// Values outside their range are clamped there, and a non-finite one is refused, leaving that
// parameter as it was.
void ApplyReverbProperties(KitEffect& reverb, const AudioKitReverbProperties& p, float weight)
{
    // The bus is a send: its output is the wet signal only, scaled by how
    // far into its zone the listener is.
    const float weightMillibels = weight > 0.0f ? 2000.0f * std::log10(weight) : -10000.0f;
    reverb.SetParameter(0, -10000.0f);
    // Levels in millibels add where amplitudes multiply: weight 0.5 is about -602, so a room of
    // -1000 becomes -1602.
    reverb.SetParameter(1, float(p.room) + weightMillibels);
    reverb.SetParameter(2, float(p.roomHF));
    reverb.SetParameter(3, p.decayTime);
    reverb.SetParameter(4, p.decayHFRatio);
    reverb.SetParameter(5, float(p.reflections));
    reverb.SetParameter(6, p.reflectionsDelay);
    reverb.SetParameter(7, float(p.reverb));
    reverb.SetParameter(8, p.reverbDelay);
    reverb.SetParameter(9, p.diffusion);
    reverb.SetParameter(10, p.density);
    reverb.SetParameter(11, p.hfReference);
    reverb.SetParameter(12, float(p.roomLF));
    reverb.SetParameter(13, p.lfReference);
}
