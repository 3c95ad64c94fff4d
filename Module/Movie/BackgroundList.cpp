#include "BackgroundList.h"

#include <istream>
#include <limits>

namespace {

std::streamoff Position(std::istream& in)
{
    // Asked of the buffer, which leaves the stream's state alone: tellg()
    // would fail once the end of the input has been seen.
    return static_cast<std::streamoff>(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

enum class Field { Follows, Missing, Unreadable };

// Skips the white space that the extraction would skip anyway, so that the
// field's position is known and a missing field tells itself apart from a bad
// one. Extraction reads the same with or without it.
Field NextField(std::istream& in, std::streamoff& offField)
{
    in >> std::ws;
    offField = Position(in);
    if (in.bad()) return Field::Unreadable;
    if (in.eof()) return Field::Missing;
    return in.good() ? Field::Follows : Field::Unreadable;
}

// A failed number read tells why from the stream and the value the extraction
// left: a number that does not fit reads as the nearest limit, one without
// digits as zero.
BackgroundListStop WhyNoNumber(const std::istream& in, int nValue)
{
    if (in.bad()) return BackgroundListStop::ReadError;
    if (nValue == std::numeric_limits<int>::max() || nValue == std::numeric_limits<int>::min())
        return BackgroundListStop::OutOfRange;
    return BackgroundListStop::NotANumber;
}

// Reading with the positions of the fields, for tools: the white space before
// each field is skipped first, so that where a field begins is known and a
// missing field tells itself apart from a bad one.
struct WithPositions {
    static bool ReadName(std::istream& in, BackgroundListEntry& entry, BackgroundListEnd& end)
    {
        end.nField = 0;
        switch (NextField(in, end.offField)) {
        case Field::Missing: end.stop = BackgroundListStop::EndOfFile; return false;
        case Field::Unreadable: end.stop = BackgroundListStop::ReadError; return false;
        case Field::Follows: break;
        }
        entry.offName = end.offField;
        if (in >> entry.strName) return true;
        end.stop = BackgroundListStop::ReadError;
        return false;
    }

    static bool ReadNumber(std::istream& in, int nField, int& nValue, BackgroundListEnd& end)
    {
        end.nField = nField;
        switch (NextField(in, end.offField)) {
        case Field::Missing: end.stop = BackgroundListStop::MissingNumber; return false;
        case Field::Unreadable: end.stop = BackgroundListStop::ReadError; return false;
        case Field::Follows: break;
        }
        if (in >> nValue) return true;
        end.stop = WhyNoNumber(in, nValue);
        return false;
    }
};

// Reading as a background set does it: the extraction alone. Asking a file
// stream where it stands costs a system call each time, several times what
// reading the field costs, so no position is asked for.
struct EntriesOnly {
    static bool ReadName(std::istream& in, BackgroundListEntry& entry, BackgroundListEnd& end)
    {
        end.nField = 0;
        if (in >> entry.strName) return true;
        // a name can only be missing: any byte that is not white space is one
        end.stop = in.bad() ? BackgroundListStop::ReadError : BackgroundListStop::EndOfFile;
        return false;
    }

    static bool ReadNumber(std::istream& in, int nField, int& nValue, BackgroundListEnd& end)
    {
        end.nField = nField;
        // An extraction that finds no field leaves the value as it was, and
        // the entry's storage still holds the entry before: a limit there
        // would read as a number out of range.
        nValue = 0;
        if (in >> nValue) return true;
        end.stop = WhyNoNumber(in, nValue);
        if (end.stop == BackgroundListStop::NotANumber && in.eof()) end.stop = BackgroundListStop::MissingNumber;
        return false;
    }
};

template <class Reading>
BackgroundListEnd ReadEntries(std::istream& in, const std::function<void(const BackgroundListEntry&)>& onEntry,
                              std::streamoff offUnknown)
{
    BackgroundListEnd end{BackgroundListStop::EndOfFile, offUnknown, 0};
    // One entry for the whole file: the extraction overwrites the name in the
    // storage it already has, instead of allocating anew for every entry.
    BackgroundListEntry entry{std::string(), 0, 0, offUnknown};
    for (;;) {
        try {
            if (!Reading::ReadName(in, entry, end) || !Reading::ReadNumber(in, 1, entry.nValue1, end) ||
                !Reading::ReadNumber(in, 2, entry.nValue2, end))
                return end;
        } catch (const std::ios_base::failure&) {
            // Only a stream whose mask holds badbit throws, and it throws this
            // for a read error; other failures (no memory) go on to the caller.
            end.stop = BackgroundListStop::ReadError;
            return end;
        }
        onEntry(entry);
    }
}

}  // namespace

const char* BackgroundListPath()
{
#if defined(_WIN32)
    return "client_config\\permovie.ini";
#else
    return "client_config/permovie.ini";
#endif
}

BackgroundListEnd ReadBackgroundList(std::istream& in, const std::function<void(const BackgroundListEntry&)>& onEntry)
{
    return ReadEntries<WithPositions>(in, onEntry, 0);
}

BackgroundListEnd ReadBackgroundEntries(std::istream& in,
                                        const std::function<void(const BackgroundListEntry&)>& onEntry)
{
    return ReadEntries<EntriesOnly>(in, onEntry, -1);
}

bool OpenBackgroundList(std::ifstream& file)
{
    file.open(BackgroundListPath());
    if (!file.is_open()) return false;
    file.exceptions(std::ios_base::badbit);
    return true;
}
