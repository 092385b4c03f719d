// A save file from disk or a download: the whole-file read, the typed loads
// the game makes, the tag walk and the copy a merging save performs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/Vaultkeep/Vx2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vx2Settings settings;
    settings.saveLocation = Vx2Settings::Memory;
    settings.encryptionPassword = "fuzz";

    {
        Vx2Reader reader(data, size, settings);
        Vx2Data all;
        all.ReadAll(reader);
    }
    {
        Vx2Reader reader(data, size, settings);
        std::vector<std::string> list;
        Vx2Tagged::ReadSequence(reader, "", Vx2Keys::_List, list, [](auto& l, std::string&& e) { l.push_back(std::move(e)); return true; });
    }
    {
        Vx2Reader reader(data, size, settings);
        Vx2Array2D<int32_t> grid;
        if (Vx2Tagged::Read2DArray(reader, "", grid) == kVx2Ok && grid.elements.size() != size_t(grid.length0) * size_t(grid.length1))
            abort();
    }
    {
        Vx2Reader reader(data, size, settings);
        std::map<std::string, Vector3f> map;
        Vx2Tagged::ReadDictionary(reader, "", map);
    }
    {
        Vx2Reader reader(data, size, settings);
        std::vector<std::string> tags = reader.GetTags();
        // Copying every entry but the first must give a content that reads.
        Vx2Writer writer(settings);
        bool dropped = false;
        if (!tags.empty() && reader.DeleteTags({tags[0]}, writer, dropped) == kVx2Ok)
        {
            Vx2Bytes copied;
            writer.Stream().ReadAllBytes(copied);
            Vx2Reader again(copied.data(), copied.size(), settings);
            again.GetTags();
            if (again.Status() != kVx2Ok)
                abort();
        }
    }
    return 0;
}
