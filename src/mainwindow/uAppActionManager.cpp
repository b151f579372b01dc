/*
 * Holds the working mark from OnActionStart until a rest timer, restarted by each OnActionEnd, has
 * run out.
 */
#include "uAppActionManager.h"

#include "uClock.h"

namespace lw {

TAppActionManager::TAppActionManager() = default;
TAppActionManager::~TAppActionManager() = default;

void TAppActionManager::OnActionStart() {
    // Otherwise an end at 0 ms would clear the mark at 750 ms, in the middle of an action begun at
    // 500 ms.
    if (FActionRestTimer) FActionRestTimer->SetEnabled(false);
    FIsWorking = true;
}

void TAppActionManager::OnActionEnd() {
    if (!FActionRestTimer) {
        FActionRestTimer = Clock().CreateTimer();
        FActionRestTimer->SetEnabled(false);
        FActionRestTimer->SetInterval(kRestMs);
        FActionRestTimer->OnTimer = [this](TTimer& t) {
            t.SetEnabled(false);
            FIsWorking = false;
        };
    }
    FActionRestTimer->SetEnabled(false);
    FActionRestTimer->SetEnabled(true);
}

} // namespace lw
