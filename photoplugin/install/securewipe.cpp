#include "install/securewipe.h"

void secureWipe(void *data, std::size_t size)
{
    // Stores through a volatile pointer count as observable, so they survive optimisation even
    // when the memory is freed right afterwards.
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}
