// Lumiwash entry point. The full start-up sequence (folders, pre-run check, splash, modules and
// forms) is not built yet; for now the program reports what it is and which resources it carries.
#include <cstdio>

#include "uResources.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("Lumiwash: the start-up sequence and main window are not built yet.\n");
    std::printf("Embedded resources: %zu\n", lw::ResourceNames().size());
    return 0;
}
