/*
 * Works out how many seconds a player may take for each stage, stretched by how slowly the machine
 * runs. FromCheck turns measured check times into a speed factor, which the budgets pass through
 * Held before multiplying by it. Player builds on EndWait and Decode.
 */
#include "Budgets.h"

#include <algorithm>
#include <cmath>

namespace moviehost {

namespace {

// A speed that is no number, or below 1, is an idle machine's; above the
// slowest, the slowest.
double Held(double speed)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 1.0.
    if (!(speed >= 1.0)) return 1.0;
    return std::min(speed, Speed::kSlowest);
}

bool Usable(double seconds) { return std::isfinite(seconds) && seconds > 0; }

}  // namespace

double Speed::FromCheck(const std::vector<double>& checkSeconds)
{
    double total = 0.0;
    for (double s : checkSeconds)
        if (Usable(s)) total += s;
    if (!(total > 0)) return kSlowest;
    return Held(total / kIdleCheckSeconds);
}

double Budgets::EndWait(bool hasLength, double length, double timeout, double speed)
{
    if (Usable(timeout)) return timeout;
    const double s = Held(speed);
    if (!hasLength || !Usable(length)) return 15.0 * s;
    // A 10 second movie at speed 1 gets 10 * 1.5 + 5 = 20 seconds.
    return (length * 1.5 + 5.0) * s;
}

double Budgets::Decode(double stream, double speed)
{
    return (kDecodeStart + kDecodePerSecond * (Usable(stream) ? stream : 0.0)) * Held(speed);
}

double Budgets::Player(bool lengthKnown, double length, double timeout, double speed)
{
    const double s = Held(speed);
    // A given timeout is not itself stretched, only its grace, and the ceiling does not apply.
    if (Usable(timeout)) return std::max(kFloor * s, timeout + kGrace * s);
    if (!lengthKnown || !Usable(length)) return kStart * s;
    const double wanted = EndWait(true, length, 0.0, s) + Decode(length, s) + kGrace * s;
    return std::min(kCeiling * s, std::max(kFloor * s, wanted));
}

double Budgets::FirstPicture(double speed) { return kFirstPicture * Held(speed); }

double Budgets::ExitAfterAnswer(double speed) { return kExitAfterAnswer * Held(speed); }

}  // namespace moviehost
