/*
 * Finds AddressSanitizer by its init symbol, looked up once and kept.
 */
#include "support/sanitizer_runtime.h"

#include <dlfcn.h>

bool Address_Sanitizer_Running()
{
    static const bool running = dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
    return running;
}
