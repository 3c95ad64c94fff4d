// Fuzz target of the background list reader: for any bytes, reading ends,
// hands over exactly the entries that a plain extraction loop reads, with and
// without positions, and says where it stopped in a way that fits the bytes.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BackgroundList.h"
#include "FuzzCheck.h"

namespace {

using Entry = std::tuple<std::string, int, int>;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::vector<Entry> read;
    std::istringstream in(bytes);
    const BackgroundListEnd end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) {
        Check(e.offName >= 0 && static_cast<size_t>(e.offName) < size && !IsSpace(bytes[e.offName]));
        Check(bytes.compare(e.offName, e.strName.size(), e.strName) == 0);
        read.emplace_back(e.strName, e.nValue1, e.nValue2);
    });

    std::vector<Entry> plain;
    std::istringstream again(bytes);
    std::string name;
    int n1 = 0;
    int n2 = 0;
    while (again >> name >> n1 >> n2) plain.emplace_back(name, n1, n2);
    Check(read == plain);

    // The background set's reading, without positions, reads the same.
    std::vector<Entry> fast;
    std::istringstream third(bytes);
    const BackgroundListEnd fastEnd = ReadBackgroundEntries(third, [&](const BackgroundListEntry& e) {
        Check(e.offName == -1);
        fast.emplace_back(e.strName, e.nValue1, e.nValue2);
    });
    Check(fast == plain);
    Check(fastEnd.nField == end.nField);
    Check(fastEnd.stop == end.stop ||
          (end.stop == BackgroundListStop::NotANumber && fastEnd.stop == BackgroundListStop::MissingNumber));

    // A string is always readable; where reading stopped lies within it.
    Check(end.stop != BackgroundListStop::ReadError);
    Check(end.offField >= 0 && static_cast<size_t>(end.offField) <= size);
    switch (end.stop) {
    case BackgroundListStop::EndOfFile:
        Check(end.nField == 0 && static_cast<size_t>(end.offField) == size);
        break;
    case BackgroundListStop::MissingNumber:
        Check(end.nField != 0 && static_cast<size_t>(end.offField) == size);
        break;
    case BackgroundListStop::NotANumber:
    case BackgroundListStop::OutOfRange:
        Check(end.nField != 0 && static_cast<size_t>(end.offField) < size && !IsSpace(bytes[end.offField]));
        break;
    case BackgroundListStop::ReadError:
        break;
    }
    return 0;
}
