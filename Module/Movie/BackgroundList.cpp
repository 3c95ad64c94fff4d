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

// Each returns false, with the reason filled in, when reading is over.
bool ReadName(std::istream& in, BackgroundListEntry& entry, BackgroundListEnd& end)
{
    end.nField = 0;
    switch (NextField(in, end.offField)) {
    case Field::Missing: end.stop = BackgroundListStop::EndOfFile; return false;
    case Field::Unreadable: end.stop = BackgroundListStop::ReadError; return false;
    case Field::Follows: break;
    }
    entry.offName = end.offField;
    if (!(in >> entry.strName)) {
        end.stop = BackgroundListStop::ReadError;
        return false;
    }
    return true;
}

bool ReadNumber(std::istream& in, int nField, int& nValue, BackgroundListEnd& end)
{
    end.nField = nField;
    switch (NextField(in, end.offField)) {
    case Field::Missing: end.stop = BackgroundListStop::MissingNumber; return false;
    case Field::Unreadable: end.stop = BackgroundListStop::ReadError; return false;
    case Field::Follows: break;
    }
    if (in >> nValue) return true;
    if (in.bad())
        end.stop = BackgroundListStop::ReadError;
    else if (nValue == std::numeric_limits<int>::max() || nValue == std::numeric_limits<int>::min())
        end.stop = BackgroundListStop::OutOfRange;  // a number that does not fit reads as the nearest limit
    else
        end.stop = BackgroundListStop::NotANumber;  // and one without digits as zero
    return false;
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
    BackgroundListEnd end{BackgroundListStop::EndOfFile, 0, 0};
    for (;;) {
        BackgroundListEntry entry{std::string(), 0, 0, 0};
        try {
            if (!ReadName(in, entry, end) || !ReadNumber(in, 1, entry.nValue1, end) ||
                !ReadNumber(in, 2, entry.nValue2, end))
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

bool OpenBackgroundList(std::ifstream& file)
{
    file.open(BackgroundListPath());
    if (!file.is_open()) return false;
    file.exceptions(std::ios_base::badbit);
    return true;
}
