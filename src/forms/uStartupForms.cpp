#include "uStartupForms.h"
