// The module's copy operations of the animation library's background records.
// They are the plain member-wise copies of the shared declaration; everything
// else of both classes, the frame record's destructor included, is the
// animation library's, and the copies reach it only through that destructor,
// wherever a record is discarded.
#include "Background.h"

#include <climits>

// Both libraries, and every host, lay the records out alike only if the
// members have the widths they are declared with everywhere.
static_assert(sizeof(int) * CHAR_BIT == 32 && sizeof(DWORD) * CHAR_BIT == 32, "32-bit members");
static_assert(sizeof(BYTE) * CHAR_BIT == 8, "8-bit members");

stBackgroundFrame::stBackgroundFrame() : m_Value(0) {}

stBackgroundFrame::stBackgroundFrame(const stBackgroundFrame& other) = default;

stBackgroundFrame& stBackgroundFrame::operator=(const stBackgroundFrame& other) = default;

// Member-wise in declaration order. If the frame list or the text cannot be
// built, the language destroys the members made before it (the list through the
// library's record destructor), so a failed copy leaves nothing behind.
cBackground::cBackground(const cBackground& other) = default;

// Member-wise in declaration order; the frame list by the container's own
// assignment, which overwrites the records the target has, copies the missing
// ones and destroys the surplus.
cBackground& cBackground::operator=(const cBackground& other) = default;
