#pragma once
// A short pause of the brush's deposition (after a tool switch or a view jump): while it lasts the
// pen's pressure and poses are not applied and the brush visuals are hidden; 500 ms later the
// pause ends by itself and the visuals show again. Runs on the program's clock; main thread only.
#include <cstdint>
#include <functional>
#include <memory>

namespace lw {

class TTimer;

class TDepositionPause {
public:
    static constexpr uint32_t kPauseMs = 500;
    // flag: the window's FPauseDeposition, which the pose and pressure paths test; setAlpha: the
    // brush visuals' fader.
    TDepositionPause(bool& flag, std::function<void(float alpha)> setAlpha);
    ~TDepositionPause();
    TDepositionPause(const TDepositionPause&) = delete;
    TDepositionPause& operator=(const TDepositionPause&) = delete;

    bool Paused() const { return FFlag; }
    // On change only: true hides the visuals and starts the 500 ms; false just ends the pause.
    void Set(bool paused);
    TTimer& Timer() { return *FTimer; }

private:
    bool& FFlag;
    std::function<void(float)> FSetAlpha;
    std::unique_ptr<TTimer> FTimer;
};

} // namespace lw
