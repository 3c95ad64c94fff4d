// Every time limit of a check, in one place: how long a player may take to
// answer, how long its end is waited for, how long the reference decoding
// and the first picture may take. None is a fixed number of seconds: each
// follows the file's length and the machine's speed, which the platform's
// own check measures before the files by timing the movies it knows (a slow
// or loaded machine takes longer with them, and gets that much more time for
// every file). The outer limits stay generous but finite: no file can hang
// the check.
//
// A limit that runs out decides nothing of the file: what was not reached in
// time is the machine's, and the judge says "not judged" of it.
//
// Platform-free, tested natively.
#pragma once

#include <vector>

namespace moviehost {

// How many times slower than an idle machine this one is, from how long the
// platform's own check took over its known movies: 1 for an idle machine or
// a faster one, at most kSlowest (a machine slower than that gets no more,
// so that a file that hangs is still stopped in bounded time).
struct Speed {
    // What the platform's own check takes on an idle machine of this
    // project's kind (the two known movies, quick; measured, see
    // docs/platform-notes.md).
    static constexpr double kIdleCheckSeconds = 3.0;
    static constexpr double kSlowest = 8.0;
    // `checkSeconds`: each known movie's time, from its opening to the end of
    // its looks. None (the check did not answer): the slowest, so that the
    // files get all the time there is.
    static double FromCheck(const std::vector<double>& checkSeconds);
};

// The limits for one file, seconds. `speed` is Speed::FromCheck's (values
// outside 1..kSlowest are held to it); `timeout` is the --timeout the
// person gave (0: none), which takes the place of the end's wait.
struct Budgets {
    // A player's process, COM and graph, until its movie's length is known.
    static constexpr double kStart = 60.0;
    // Room to stop, draw its sheets and answer, beyond its own waits.
    static constexpr double kGrace = 15.0;
    static constexpr double kFloor = 20.0;
    // The most a player is given on an idle machine; a slow one's grows with
    // its speed.
    static constexpr double kCeiling = 600.0;
    // How long the first picture may take before the screen is looked at all
    // the same.
    static constexpr double kFirstPicture = 3.0;
    // What the reference decoding is given: a start, and twice the stretch
    // of the movie that it decodes (decoding and holding every frame against
    // the looks took 1.5 times the stretch at 1.1 cores, on this project's
    // machine at a load of 25 over 15 cores: docs/platform-notes.md).
    static constexpr double kDecodeStart = 10.0;
    static constexpr double kDecodePerSecond = 2.0;
    // After its answer a player only stops its graph and exits.
    static constexpr double kExitAfterAnswer = 10.0;

    // How long the end is waited for after Play: the length one and a half
    // times over with room for the graph to start, or 15 s when the length
    // is not known; --timeout when given.
    static double EndWait(bool hasLength, double length, double timeout, double speed);
    // How long the reference decoding may take to reach `stream` seconds
    // into the movie and hold its frames against the looks.
    static double Decode(double stream, double speed);
    // How long a player may take to answer, from its word to go: kStart
    // while its length is not known, then its end's wait, the decoding of
    // the whole length and room to answer, between a floor and a ceiling
    // (both scaled with the speed). With --timeout the limit is that with
    // room beyond it, and may pass the ceiling.
    static double Player(bool lengthKnown, double length, double timeout, double speed);
    static double FirstPicture(double speed);
    static double ExitAfterAnswer(double speed);
};

}  // namespace moviehost
