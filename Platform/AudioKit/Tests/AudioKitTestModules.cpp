#include "Platform/AudioKit/Tests/AudioKitTestModules.h"
#include <cstring>
#include "Platform/AudioKit/AudioKit.h"

namespace
{
constexpr int kModuleSpeed = 6;
constexpr int kModuleTempo = 125;
constexpr int kModuleSampleLength = 32;
// The row that ends the song: a pattern break there leads to an order past
// the last one.
constexpr int kModuleLastRow = kTestModuleRows - 1;

class ModuleBytes
{
public:
    void U8(int v) { out.push_back(uint8_t(v)); }
    void Le16(uint32_t v)
    {
        U8(int(v & 0xFF));
        U8(int((v >> 8) & 0xFF));
    }
    void Le32(uint32_t v)
    {
        Le16(v & 0xFFFF);
        Le16(v >> 16);
    }
    void Be16(uint32_t v)
    {
        U8(int((v >> 8) & 0xFF));
        U8(int(v & 0xFF));
    }
    void Text(const char* text, size_t width)
    {
        const size_t n = std::strlen(text);
        for (size_t i = 0; i < width; ++i)
            U8(i < n ? text[i] : 0);
    }
    void Fill(int v, size_t count) { out.insert(out.end(), count, uint8_t(v)); }
    void PadTo(size_t size) { out.resize(size > out.size() ? size : out.size(), 0); }
    void SetLe16(size_t at, uint32_t v)
    {
        out[at] = uint8_t(v & 0xFF);
        out[at + 1] = uint8_t((v >> 8) & 0xFF);
    }
    void SetLe32(size_t at, uint32_t v)
    {
        SetLe16(at, v & 0xFFFF);
        SetLe16(at + 2, v >> 16);
    }
    size_t Size() const { return out.size(); }
    std::vector<uint8_t> out;
};

// Half the period up, half down, signed.
int ModuleSquareSample(int i) { return i < kModuleSampleLength / 2 ? 64 : -64; }

std::vector<uint8_t> BuildModFile()
{
    ModuleBytes b;
    b.Text("kit test mod", 20);
    // 31 sample headers; only the first holds a sample. Lengths in words.
    b.Text("square", 22);
    b.Be16(kModuleSampleLength / 2);
    b.U8(0);  // finetune
    b.U8(64); // volume
    b.Be16(0);
    b.Be16(kModuleSampleLength / 2);
    for (int i = 1; i < 31; ++i)
    {
        b.Fill(0, 22 + 2 + 1 + 1 + 2);
        b.Be16(1); // no loop
    }
    b.U8(1);   // song length
    b.U8(127); // restart byte
    b.Fill(0, 128);
    b.Text("M.K.", 4);
    // 64 rows of 4 channels of 4 bytes: sample, period, effect, parameter.
    constexpr int kPeriod = 428;
    for (int row = 0; row < 64; ++row)
        for (int channel = 0; channel < 4; ++channel)
        {
            // The two left-and-right channels strike the note.
            const bool note = row == 0 && channel < 2;
            const bool end = row == kModuleLastRow && channel == 0;
            b.U8(note ? (kPeriod >> 8) & 0x0F : 0);
            b.U8(note ? kPeriod & 0xFF : 0);
            b.U8((note ? 1 << 4 : 0) | (end ? 0x0D : 0));
            b.U8(0);
        }
    for (int i = 0; i < kModuleSampleLength; ++i)
        b.U8(ModuleSquareSample(i) & 0xFF);
    return b.out;
}

std::vector<uint8_t> BuildS3mFile()
{
    ModuleBytes b;
    b.Text("kit test s3m", 28);
    b.U8(0x1A);
    b.U8(16); // module type
    b.Le16(0);
    b.Le16(2); // orders
    b.Le16(1); // samples
    b.Le16(1); // patterns
    b.Le16(0); // flags
    b.Le16(0x1320);
    b.Le16(2); // unsigned samples
    b.Text("SCRM", 4);
    b.U8(64); // global volume
    b.U8(kModuleSpeed);
    b.U8(kModuleTempo);
    b.U8(0x80 | 48); // stereo, master volume
    b.U8(0);
    b.U8(0); // no pan table
    b.Fill(0, 8);
    b.Le16(0);
    // Channel 1 on the left, channel 2 on the right, the rest unused.
    b.U8(0);
    b.U8(8);
    b.Fill(255, 30);
    b.U8(0);
    b.U8(255); // the end of the song
    const size_t samplePointer = b.Size();
    b.Le16(0);
    const size_t patternPointer = b.Size();
    b.Le16(0);

    b.PadTo((b.Size() + 15) & ~size_t(15));
    const size_t sampleHeader = b.Size();
    b.SetLe16(samplePointer, uint32_t(sampleHeader / 16));
    b.U8(1); // a sample
    b.Text("SQUARE.SMP", 12);
    const size_t dataPointer = b.Size();
    b.Fill(0, 3);
    b.Le32(kModuleSampleLength);
    b.Le32(0);
    b.Le32(kModuleSampleLength);
    b.U8(64); // volume
    b.U8(0);
    b.U8(0);  // not packed
    b.U8(1);  // loops
    b.Le32(8363);
    b.Fill(0, 12);
    b.Text("square", 28);
    b.Text("SCRS", 4);

    b.PadTo((b.Size() + 15) & ~size_t(15));
    const size_t pattern = b.Size();
    b.SetLe16(patternPointer, uint32_t(pattern / 16));
    b.Le16(0);
    for (int row = 0; row < 64; ++row)
    {
        if (row == 0)
            for (int channel = 0; channel < 2; ++channel)
            {
                b.U8(0x20 | channel);
                b.U8(0x40); // C in the fourth octave
                b.U8(1);
            }
        if (row == kModuleLastRow)
        {
            b.U8(0x80);
            b.U8(3); // pattern break
            b.U8(0);
        }
        b.U8(0);
    }
    b.SetLe16(pattern, uint32_t(b.Size() - pattern));

    b.PadTo((b.Size() + 15) & ~size_t(15));
    const size_t data = b.Size() / 16;
    b.out[dataPointer] = uint8_t(data >> 16);
    b.SetLe16(dataPointer + 1, uint32_t(data & 0xFFFF));
    for (int i = 0; i < kModuleSampleLength; ++i)
        b.U8(ModuleSquareSample(i) + 128);
    return b.out;
}

std::vector<uint8_t> BuildXmFile()
{
    ModuleBytes b;
    b.Text("Extended Module: ", 17);
    b.Text("kit test xm", 20);
    b.U8(0x1A);
    b.Text("kit tests", 20);
    b.Le16(0x0104);
    b.Le32(276); // header size from here
    b.Le16(1);   // song length
    b.Le16(0);   // restart
    b.Le16(2);   // channels
    b.Le16(1);   // patterns
    b.Le16(1);   // instruments
    b.Le16(1);   // linear frequencies
    b.Le16(kModuleSpeed);
    b.Le16(kModuleTempo);
    b.Fill(0, 256); // order table
    // The pattern: exactly the song's rows, packed.
    b.Le32(9);
    b.U8(0);
    b.Le16(kTestModuleRows);
    const size_t packedSize = b.Size();
    b.Le16(0);
    const size_t packed = b.Size();
    for (int row = 0; row < kTestModuleRows; ++row)
        for (int channel = 0; channel < 2; ++channel)
        {
            if (row == 0)
            {
                b.U8(0x80 | 0x01 | 0x02); // note and instrument follow
                b.U8(49);                 // C-4
                b.U8(1);
            }
            else
                b.U8(0x80); // nothing
        }
    b.SetLe16(packedSize, uint32_t(b.Size() - packed));
    // The instrument: one sample, no envelopes.
    b.Le32(263);
    b.Text("square", 22);
    b.U8(0);
    b.Le16(1);
    b.Le32(40);
    b.Fill(0, 96);     // every note plays sample 0
    b.Fill(0, 48 * 2); // envelope points
    b.Fill(0, 2 + 3 + 3 + 2);
    b.Fill(0, 4); // vibrato
    b.Le16(0);    // fade-out
    b.Fill(0, 22);
    // The sample header, then its bytes as differences.
    b.Le32(kModuleSampleLength);
    b.Le32(0);
    b.Le32(kModuleSampleLength);
    b.U8(64);  // volume
    b.U8(0);   // finetune
    b.U8(1);   // forward loop, 8-bit
    b.U8(128); // centre
    b.U8(0);   // relative note
    b.U8(0);
    b.Text("square", 22);
    int previous = 0;
    for (int i = 0; i < kModuleSampleLength; ++i)
    {
        b.U8((ModuleSquareSample(i) - previous) & 0xFF);
        previous = ModuleSquareSample(i);
    }
    return b.out;
}

std::vector<uint8_t> BuildItFile()
{
    ModuleBytes b;
    b.Text("IMPM", 4);
    b.Text("kit test it", 26);
    b.Le16(0x1004);
    b.Le16(2); // orders
    b.Le16(0); // instruments: samples play directly
    b.Le16(1); // samples
    b.Le16(1); // patterns
    b.Le16(0x0214);
    b.Le16(0x0214);
    b.Le16(0x0001 | 0x0008); // stereo, linear slides
    b.Le16(0);
    b.U8(128); // global volume
    b.U8(48);  // mix volume
    b.U8(kModuleSpeed);
    b.U8(kModuleTempo);
    b.U8(128); // separation
    b.U8(0);
    b.Le16(0);
    b.Le32(0);
    b.Le32(0);
    // Two channels in the centre, the rest off.
    b.U8(32);
    b.U8(32);
    b.Fill(32 | 128, 62);
    b.Fill(64, 64);
    b.U8(0);
    b.U8(255); // the end of the song
    const size_t sampleOffset = b.Size();
    b.Le32(0);
    const size_t patternOffset = b.Size();
    b.Le32(0);

    b.SetLe32(sampleOffset, uint32_t(b.Size()));
    b.Text("IMPS", 4);
    b.Text("SQUARE.SMP", 12);
    b.U8(0);
    b.U8(64);          // global volume
    b.U8(0x01 | 0x10); // has data, loops
    b.U8(64);          // volume
    b.Text("square", 26);
    b.U8(1); // signed
    b.U8(32);
    b.Le32(kModuleSampleLength);
    b.Le32(0);
    b.Le32(kModuleSampleLength);
    b.Le32(8363);
    b.Le32(0);
    b.Le32(0);
    const size_t dataPointer = b.Size();
    b.Le32(0);
    b.Fill(0, 4); // vibrato

    b.SetLe32(patternOffset, uint32_t(b.Size()));
    const size_t length = b.Size();
    b.Le16(0);
    b.Le16(32); // rows
    b.Le32(0);
    const size_t packed = b.Size();
    for (int row = 0; row < 32; ++row)
    {
        if (row == 0)
            for (int channel = 0; channel < 2; ++channel)
            {
                b.U8(0x80 | (channel + 1));
                b.U8(0x01 | 0x02); // note and sample
                b.U8(60);          // C-5
                b.U8(1);
            }
        if (row == kModuleLastRow)
        {
            b.U8(0x80 | 1);
            b.U8(0x08); // command
            b.U8(3);    // pattern break
            b.U8(0);
        }
        b.U8(0);
    }
    b.SetLe16(length, uint32_t(b.Size() - packed));

    b.SetLe32(dataPointer, uint32_t(b.Size()));
    for (int i = 0; i < kModuleSampleLength; ++i)
        b.U8(ModuleSquareSample(i) & 0xFF);
    return b.out;
}
} // namespace

std::vector<uint8_t> BuildTestModule(TestModuleFormat format)
{
    switch (format)
    {
        case TestModuleFormat::kIT: return BuildItFile();
        case TestModuleFormat::kMOD: return BuildModFile();
        case TestModuleFormat::kS3M: return BuildS3mFile();
        case TestModuleFormat::kXM: return BuildXmFile();
    }
    return {};
}

const char* TestModuleExtension(TestModuleFormat format)
{
    switch (format)
    {
        case TestModuleFormat::kIT: return "it";
        case TestModuleFormat::kMOD: return "mod";
        case TestModuleFormat::kS3M: return "s3m";
        case TestModuleFormat::kXM: return "xm";
    }
    return "";
}

int TestModuleSoundType(TestModuleFormat format)
{
    switch (format)
    {
        case TestModuleFormat::kIT: return kAudioKitSoundTypeIT;
        case TestModuleFormat::kMOD: return kAudioKitSoundTypeMOD;
        case TestModuleFormat::kS3M: return kAudioKitSoundTypeS3M;
        case TestModuleFormat::kXM: return kAudioKitSoundTypeXM;
    }
    return kAudioKitSoundTypeUnknown;
}
