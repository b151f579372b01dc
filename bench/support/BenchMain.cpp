// The shared main of the GL benchmarks (see BenchMain.h).
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "uGLContext.h"
#include "uPrompter.h"
#include "uSimBase.h"

namespace lw::bench {

namespace {
std::unique_ptr<TGLContext> gContext;
std::vector<std::function<void()>> gShutdown;
} // namespace

// Valid only from CreateHeadless to the reset at the end of main; outside that span gContext is
// null.
TGLContext& Context() {
    return *gContext;
}

void AtShutdown(std::function<void()> fn) {
    gShutdown.push_back(std::move(fn));
}

} // namespace lw::bench

int main(int argc, char** argv) {
    using namespace lw::bench;
    try {
        gContext = lw::TGLContext::CreateHeadless();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "No GL context: %s\n", e.what());
        return 1;
    }
    gContext->MakeCurrent();
    int rc = 0;
    {
        lw::TScriptedPrompter prompter;
        // Declared after prompter, so it is destroyed first, while the prompter it refers to still
        // exists.
        lw::TScopedPrompter scoped{prompter};
        benchmark::Initialize(&argc, argv);
        // Initialize has removed the flags it knows; an argument left over gives exit code 1, but
        // the cleanup below still runs.
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::Shutdown();
        // A hook must not call AtShutdown: push_back may reallocate the vector under this
        // iterator.
        for (auto it = gShutdown.rbegin(); it != gShutdown.rend(); ++it) (*it)();
        gShutdown.clear();
    }
    lw::FreeTextureOps();
    // Left to static destruction, the context would go only after main returns.
    gContext.reset();
    return rc;
}
