// The time and input managers read from arbitrary bytes, then run a few
// frames: reading must stay in bounds and the frame must end.
#include <cstdint>
#include "Fuzz/PlayerClassesFuzzSupport.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartPlayerClassesForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ByteVector bytes(data + 1, data + size);
    if ((data[0] & 1) != 0)
    {
        TimeManager* time = ProduceForFuzzing<TimeManager>();
        ReadObjectFromBuffer(*time, bytes, 0);
        time->AwakeFromLoad(kDidLoadFromDisk);
        if ((data[0] & 2) != 0)
            time->CheckConsistency();
        for (int frame = 0; frame < 4; ++frame)
        {
            time->Update();
            int steps = 0;
            while (time->StepFixedTime())
                ++steps;
        }
        Object::DestroyImmediate(time);
    }
    else
    {
        InputManager* input = ProduceForFuzzing<InputManager>();
        ReadObjectFromBuffer(*input, bytes, 0);
        for (int code = 0; code < kKeyCodeCount; code += 7)
            input->SetKeyState(code, true);
        input->SetJoystickPosition(1, 0, 0.7f);
        input->ProcessInput(0.02f);
        for (const InputAxis& axis : input->GetAxes())
        {
            input->GetAxis(axis.m_Name);
            input->GetButtonDown(axis.m_Name);
        }
        ByteVector written;
        WriteObjectToBuffer(*input, written, 0);
        Object::DestroyImmediate(input);
    }
    return 0;
}
