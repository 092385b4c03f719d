// Launch-nib files of arbitrary bytes: reading never fails hard, and what
// is read is a view whose colour parts lie in 0..1 and whose image, if any,
// is one file of the bundle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Classes/LaunchScreen.h"
#include "Fuzz/FuzzRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LaunchNibView view;
    std::string error;
    if (!ParseLaunchNib(bytes, view, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    for (float part : {view.red, view.green, view.blue})
        if (!(part >= 0.0f && part <= 1.0f))
            std::abort();
    if (!view.image.empty() && (view.image[0] == '.' || view.image.find('/') != std::string::npos))
        std::abort();
    return 0;
}
