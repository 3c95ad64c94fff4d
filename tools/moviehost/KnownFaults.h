// The judge's rule for a player that a known fault of the platform ended: the
// file it was checking is not judged, and its reason names the fault and the
// release it is measured on, not the file. The faults are the table's
// (PlatformFaultRegistry.h).
#pragma once

#include "Facts.h"
#include "Reasons.h"

namespace moviehost {

// When the player gave no answer and what it printed holds the signature of a
// fault measured on the release it ran on, the reason that its end gave is
// made 850, which keeps that end's words after the fault's; true then. Else
// the judgement stays as it is. Judge applies it before it settles a verdict.
bool NameKnownPlatformFault(const ProcessFacts& process, Judgement& judgement);

}  // namespace moviehost
