#pragma once
// The main of every GL benchmark (bench/support/BenchMain.cpp, linked by bench/CMakeLists.txt into each
// benchmark that does not define its own main): it makes a headless EGL context current, answers
// prompts with a scripted prompter, runs the benchmarks, then runs the shutdown hooks and frees the
// texture operations while the context is still there.
#include <functional>

namespace lw {
class TGLContext;
}

namespace lw::bench {

// The headless context the benchmark main created (current while the benchmarks run).
TGLContext& Context();

// Runs after the last benchmark, before the texture operations and the context go (last added, first
// run). For worlds that several benchmarks share and that hold GL objects.
void AtShutdown(std::function<void()> fn);

} // namespace lw::bench
