// Keeps the OpenGL drivers a program has loaded mapped until the process ends. Mesa's driver is
// unloaded before the leak check runs, and the block it still points to from its own data (128
// bytes) is then reported as leaked from an unknown module; with the driver mapped its data is
// scanned like any other and the block is reachable, as it is. Display tests call it, and the
// application does in a sanitizer build.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace GlDriverLeaks {

/// Call once the program has drawn (a test's cleanupTestCase, the end of the application's event
/// loop); the drivers are never unloaded.
inline void keepDriversMapped()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const char *name = info->dlpi_name;
            const size_t length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strstr(name, "/dri/") && std::strcmp(name + length - 7, "_dri.so") == 0) {
                // A reference that is never closed, taken with RTLD_NODELETE: the driver stays.
                (void)dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace GlDriverLeaks
