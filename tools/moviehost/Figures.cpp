#include "Figures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace moviehost {

namespace {

// Past this a figure is shown in three significant digits: well beyond any
// length, count or size a check meets, and well inside what %f prints in a
// few characters.
constexpr double kPlainLimit = 1e12;

std::string Printed(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Rounded to a whole number, halves up, with a result of zero made +0, so
// that -0.4% does not show as "-0%".
double Whole(double value)
{
    const double r = std::floor(value + 0.5);
    return r == 0 ? 0.0 : r;
}

// Two decimals as printf rounds the value itself (once: rounding it to
// hundredths first would round a second time, and 3.3349999999 s, which a
// JSON line keeps as 3.335, would show as 3.34 s), without the sign of a
// value that shows as zero, so that -0.001 s does not show as "-0.00 s".
std::string Hundredths(double value)
{
    std::string printed = Printed("%.2f", value);
    if (printed == "-0.00") printed = "0.00";
    return printed;
}

std::string Hex(double value)
{
    // a status result is a 32-bit pattern, written signed or not
    if (value != std::floor(value) || value < -2147483648.0 || value > 4294967295.0) return Printed("%.3g", value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(static_cast<int64_t>(value))));
    return buffer;
}

}  // namespace

std::string Figure(double value, FigureKind kind)
{
    if (!std::isfinite(value)) return "?";
    switch (kind) {
    case FigureKind::kSeconds:
        return std::fabs(value) < kPlainLimit ? Hundredths(value) + " s" : Printed("%.3g s", value);
    case FigureKind::kSecondsBare:
        return std::fabs(value) < kPlainLimit ? Hundredths(value) : Printed("%.3g", value);
    case FigureKind::kPercent: {
        const double percent = value * 100;
        if (!std::isfinite(percent)) return "?";
        return std::fabs(percent) < kPlainLimit ? Printed("%.0f%%", Whole(percent)) : Printed("%.3g%%", percent);
    }
    case FigureKind::kWhole:
        return std::fabs(value) < kPlainLimit ? Printed("%.0f", Whole(value)) : Printed("%.3g", value);
    case FigureKind::kStatus: return Hex(value);
    case FigureKind::kExitCode:
        if (value >= 0 && value < 65536 && value == std::floor(value)) return Printed("%.0f", value);
        return Hex(value);
    }
    return "?";
}

std::string ImpossibleFigures(const Judgement& j)
{
    const auto shown = [](double v) { return Printed("%.6g", v); };
    if (j.hasCoverage && !(j.coverage >= 0 && j.coverage <= 1))
        return "coverage " + shown(j.coverage) + " is not a share from 0 to 1";
    const struct {
        bool has;
        double value;
        const char* key;
    } times[] = {{j.hasLength, j.length, "length_s"}, {j.hasEnd, j.end, "end_s"}};
    for (const auto& t : times) {
        if (!t.has) continue;
        if (!std::isfinite(t.value) || t.value < 0)
            return std::string(t.key) + " " + shown(t.value) + " is not a time a check measures";
        if (t.value > kLongestPlayable)
            return std::string(t.key) + " " + shown(t.value) + " s is longer than any movie the module can play";
    }
    return {};
}

}  // namespace moviehost
