// The stand-in's report of the framework operations it runs, so that tests can
// tell the framework's side of CD3DApplication from the movie module's. A real
// graphics framework has nothing of the kind, and the module never uses it.
#pragma once

#include "ModuleExports.h"

// szOperation names the member ("CD3DApplication::Run"), pObject the
// application or enumeration it ran on.
typedef void (*FrameworkObserver)(const char* szOperation, const void* pObject);

// Installs the observer (null: none, as at load) and returns the one before.
FRAMEWORK_API FrameworkObserver SetFrameworkObserver(FrameworkObserver observer);
