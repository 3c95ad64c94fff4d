#include "KnownFaults.h"

#include "PlatformFaultRegistry.h"

namespace moviehost {

namespace {

bool PlayerEndCode(ReasonCode code)
{
    for (ReasonCode c : {ReasonCode::kPlayerOutOfMemory, ReasonCode::kPlayerOutOfMemoryTraced, ReasonCode::kPlayerCrashed,
                         ReasonCode::kPlayerEndedWithoutAnswer, ReasonCode::kPlayerNoAnswer,
                         ReasonCode::kMachinePlayerNoAnswer})
        if (code == c) return true;
    return false;
}

}  // namespace

bool NameKnownPlatformFault(const ProcessFacts& process, Judgement& judgement)
{
    // A player that answered is judged by what it saw; one that never started
    // printed nothing of the platform's.
    if (process.end == ProcessFacts::End::kAnswered || process.end == ProcessFacts::End::kNotStarted) return false;
    const PlatformFault* fault = PlatformFaultIn(process.release, process.excerpt);
    if (fault == nullptr) return false;
    for (Reason& reason : judgement.reasons) {
        if (!PlayerEndCode(reason.code)) continue;
        // how it ended stays said, after the fault that ended it
        reason = Reason{ReasonCode::kPlayerEndedByPlatformFault,
                        {fault->name, process.release, fault->words, Words(reason)},
                        {}};
        return true;
    }
    return false;
}

}  // namespace moviehost
