// The check's time limits at their edges: each follows the file's length and
// the machine's measured speed, never falls below its floor, stays within
// its ceiling, and gives way to --timeout where the person gave one.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Budgets.h"

using moviehost::Budgets;
using moviehost::Speed;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The machine's speed from the platform's check's timings: as measured
// against an idle machine's, held between 1 and the slowest; no timing at
// all is the slowest (the files then get all the time there is).
TEST(MoviehostBudgetsTest, SpeedFromThePlatformsCheck)
{
    const double idle = Speed::kIdleCheckSeconds;
    const struct {
        std::vector<double> seconds;
        double speed;
    } cases[] = {
        {{idle / 2, idle / 2}, 1.0},            // an idle machine
        {{idle / 4}, 1.0},                      // a faster one: no less than an idle one's limits
        {{idle, idle}, 2.0},                    // twice as long
        {{idle * 1.5, 0.0}, 1.5},               // a movie it could not time counts for nothing
        {{idle * 3, kNaN, -1.0}, 3.0},
        {{idle * 100}, Speed::kSlowest},        // a machine slower than that gets no more
        {{kInf}, Speed::kSlowest},
        {{}, Speed::kSlowest},                  // the check gave no answer
        {{0.0, kNaN}, Speed::kSlowest},
    };
    for (const auto& c : cases) {
        std::string given;
        for (double s : c.seconds) given += std::to_string(s) + " ";
        EXPECT_DOUBLE_EQ(Speed::FromCheck(c.seconds), c.speed) << given;
    }
}

// The end's wait: the length one and a half times over and 5 s, times the
// speed; 15 s times the speed for a length not known; --timeout as given,
// whatever the speed.
TEST(MoviehostBudgetsTest, TheEndsWaitFollowsLengthAndSpeed)
{
    const struct {
        bool hasLength;
        double length, timeout, speed, wait;
    } cases[] = {
        {true, 4, 0, 1, 11},
        {true, 4, 0, 2, 22},
        {true, 0.2, 0, 1, 5.3},
        {true, 4, 0, 0.5, 11},                 // faster than idle: an idle machine's
        {true, 4, 0, kNaN, 11},
        {true, 4, 0, 100, 11 * Speed::kSlowest},  // held to the slowest
        {false, 0, 0, 1, 15},
        {false, 0, 0, 3, 45},
        {true, -4, 0, 1, 15},                  // a length that is none
        {true, kNaN, 0, 1, 15},
        {true, kInf, 0, 2, 30},
        {true, 4, 7, 1, 7},                    // asked for
        {true, 4, 7, 5, 7},
        {false, 0, 7, 5, 7},
        {true, 4, -7, 1, 11},                  // no timeout
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Budgets::EndWait(c.hasLength, c.length, c.timeout, c.speed), c.wait)
            << c.hasLength << " " << c.length << " " << c.timeout << " " << c.speed;
}

// The reference decoding: 10 s and twice the stretch it decodes, times the
// speed.
TEST(MoviehostBudgetsTest, TheDecodingFollowsTheStretchAndSpeed)
{
    const struct {
        double stream, speed, limit;
    } cases[] = {
        {3, 1, 16}, {8, 1, 26}, {20, 1, 50}, {3, 2, 32}, {0, 1, 10}, {-1, 1, 10}, {kNaN, 2, 20},
        {3, 50, 16 * Speed::kSlowest},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Budgets::Decode(c.stream, c.speed), c.limit) << c.stream << " " << c.speed;
}

// A player's whole limit: kStart until its length is known, then its waits
// and room to answer, between floor and ceiling, each times the speed; with
// --timeout that and room beyond it, past the ceiling if need be.
TEST(MoviehostBudgetsTest, APlayersLimitBetweenFloorAndCeiling)
{
    const double slow = Speed::kSlowest;
    const struct {
        bool known;
        double length, timeout, speed, limit;
    } cases[] = {
        {false, 0, 0, 1, Budgets::kStart},        // nothing known yet
        {false, 0, 0, 3, 3 * Budgets::kStart},    // ... on a machine three times slower
        {true, -1, 0, 1, Budgets::kStart},
        {true, kNaN, 0, 1, Budgets::kStart},
        {true, 0.5, 0, 1, 31.75},                 // 1.5 x 0.5 + 5 of the end's wait, 10 + 2 x 0.5 of decoding, 15
        {true, 4, 0, 1, 44},                      // 1.5 x 4 + 5, 10 + 2 x 4, 15
        {true, 4, 0, 2, 88},
        {true, 0.01, 0, 1, 30.035},
        {true, 1e9, 0, 1, Budgets::kCeiling},
        {true, 1e9, 0, 2, 2 * Budgets::kCeiling},
        {true, 1e9, 0, 1e6, slow * Budgets::kCeiling},
        {true, 4, 3, 1, Budgets::kFloor},         // the child's own wait with room, at least the floor
        {true, 4, 3, 2, 2 * Budgets::kFloor},
        {true, 4, 100, 1, 115},
        {true, 4, 100, 2, 130},
        {false, 0, 3000, 1, 3015},                // asked for: past the ceiling
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Budgets::Player(c.known, c.length, c.timeout, c.speed), c.limit)
            << c.known << " " << c.length << " " << c.timeout << " " << c.speed;
}

// A player's limit always covers what it waits for itself, at every speed:
// the end's wait and the decoding of what it played, so that a player is
// never stopped while it still waits by its own rule.
TEST(MoviehostBudgetsTest, APlayersLimitCoversItsOwnWaits)
{
    for (double speed : {1.0, 1.7, 4.0, Speed::kSlowest})
        for (double length : {0.04, 1.0, 15.0, 60.0, 150.0}) {
            const double own = Budgets::EndWait(true, length, 0, speed) + Budgets::Decode(length, speed);
            EXPECT_GT(Budgets::Player(true, length, 0, speed), own) << length << " s at " << speed;
        }
}

TEST(MoviehostBudgetsTest, TheShortWaitsFollowTheSpeed)
{
    const struct {
        double speed, firstPicture, exitAfterAnswer;
    } cases[] = {{1, 3, 10}, {2, 6, 20}, {0, 3, 10}, {kNaN, 3, 10}, {1e3, 3 * Speed::kSlowest, 10 * Speed::kSlowest}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Budgets::FirstPicture(c.speed), c.firstPicture) << c.speed;
        EXPECT_DOUBLE_EQ(Budgets::ExitAfterAnswer(c.speed), c.exitAfterAnswer) << c.speed;
    }
}

}  // namespace
