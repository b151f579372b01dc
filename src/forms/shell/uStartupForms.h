#pragma once
// The long-lived windows start-up creates after the main window, gathered for start-up: the settling
// overlay, the settings window and the start page.
#include "uFormHUDSettlePaint.h"
#include "uFormSettings.h"
#include "uFormWelcome.h"
