#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TESSERA_FUZZ_TARGET(data, size);
    return 0;
}
