#include "Report.h"

#include <cmath>

#include "Judge.h"
#include "Text.h"

namespace moviehost {

namespace {

std::string JsonArray(const std::vector<Reason>& reasons)
{
    std::string out = "[";
    for (size_t i = 0; i < reasons.size(); ++i) out += (i ? "," : "") + JsonString(Words(reasons[i]));
    return out + "]";
}

std::string JsonCodes(const std::vector<Reason>& reasons)
{
    std::string out = "[";
    for (size_t i = 0; i < reasons.size(); ++i) out += (i ? "," : "") + std::to_string(CodeNumber(reasons[i].code));
    return out + "]";
}

// Each reason's parameters, in the order of the reasons: what a program needs
// to act on a code without reading its words.
std::string JsonParams(const std::vector<Reason>& reasons)
{
    std::string out = "[";
    for (size_t i = 0; i < reasons.size(); ++i) {
        out += i ? ",{\"texts\":[" : "{\"texts\":[";
        for (size_t k = 0; k < reasons[i].texts.size(); ++k) out += (k ? "," : "") + JsonString(reasons[i].texts[k]);
        out += "],\"numbers\":[";
        for (size_t k = 0; k < reasons[i].numbers.size(); ++k) {
            const double n = reasons[i].numbers[k];
            out += (k ? "," : "") + (std::isfinite(n) ? Format("%.10g", n) : std::string("null"));
        }
        out += "]}";
    }
    return out + "]";
}

std::string JsonNumber(bool has, double value, const char* format)
{
    return has && std::isfinite(value) ? Format(format, value) : "null";
}


bool NothingRendered(const Facts& f) { return !f.graph.windowlessConnected && f.graph.otherVideoRenderers.empty(); }

std::vector<std::string> DetailLines(const Facts& f, const Judgement& j)
{
    std::vector<std::string> lines;
    if (f.process.end != ProcessFacts::End::kAnswered) {
        // nothing was seen but the player's end: the reasons and the notes say it
        lines.push_back("checked:    in a player process of its own, which gave no answer");
        return lines;
    }
    if (!PathOpens(f.path)) return lines;
    const GraphFacts& g = f.graph;
    if (NothingRendered(f)) {
        lines.push_back("rendered:   no: " +
                        (g.renderStatusWords.empty() ? std::string("no video reached a renderer") : g.renderStatusWords));
        return lines;
    }
    std::string rendered = "rendered:   yes";
    if (g.audioLeftOver) rendered += ", but its sound reaches no renderer";
    if (g.videoLeftOver) rendered += g.audioLeftOver ? ", nor does a video stream" : ", but a video stream reaches no renderer";
    lines.push_back(rendered);
    const PlaybackFacts& p = f.playback;
    const ContainerFacts& c = f.container;
    if (p.hasLength) lines.push_back("length:     " + Seconds(p.length));
    if (c.hasDeclaredLength && (!p.hasLength || std::fabs(c.declaredLength - p.length) >= 0.005))
        lines.push_back("declared:   " + Seconds(c.declaredLength) + " in the file's own header");
    if (g.videoWidth > 0) lines.push_back(Format("size:       %ldx%ld", static_cast<long>(g.videoWidth), static_cast<long>(g.videoHeight)));

    if (p.windowGone)
        lines.push_back("end:        window closed after " + Seconds(p.stoppedAt));
    else if (!p.playingBeforePlay)
        lines.push_back("end:        the module never read it as playing (IsPlaying false at once)");
    else if (p.ended)
        lines.push_back("end:        reached " + Seconds(p.stoppedAt) + " after Play");
    else if (p.quick)
        lines.push_back("end:        not checked (--quick)");
    else
        lines.push_back("end:        not reached within " + Seconds(p.timeLimit) + " (IsPlaying still true)");

    bool outside = false;
    for (const ScreenSample& s : f.screen.samples) outside = outside || s.drawnOutside;
    if (j.hasCoverage)
        lines.push_back(Format("picture:    covers %d%% of the 800x600 rectangle, %s outside it", Percent(j.coverage),
                               outside ? "something drawn" : "nothing"));
    else
        lines.push_back("picture:    none looked at: playback ended at once");
    const PictureFacts& pic = f.screen.picture;
    if (pic.compared) {
        const PictureSummary s = Summarise(pic.samples);
        lines.push_back(Format("compared:   %d looks against the movie's own %ldx%ld frames: %s", s.samples,
                               static_cast<long>(pic.frameWidth), static_cast<long>(pic.frameHeight),
                               s.wrong == 0 ? "each shows its frame" : Format("%d differ", s.wrong).c_str()));
    } else if (!pic.notComparedWhy.empty() && j.hasCoverage) {
        lines.push_back("compared:   no: " + pic.notComparedWhy);
    }
    return lines;
}

const char kStyle[] =
    "body{font-family:sans-serif;background:#fafafa;color:#222;margin:1.5em}"
    // Fixed columns that add up to less than a 1000 px window, and a sheet
    // that gives way on narrow ones: the reasons keep the rest, at least 15em.
    "table{border-collapse:collapse;width:100%;table-layout:fixed}"
    "col.file{width:11.5em}col.verdict{width:6.5em}col.number{width:4.5em}col.coverage{width:6em}"
    "col.sheet{width:clamp(160px,calc(100vw - 54em),540px)}"
    "th,td{border:1px solid #ccc;padding:.4em .6em;vertical-align:top;text-align:left}"
    "th{background:#eee}"
    ".plays{color:#080;font-weight:bold}"
    ".partial{color:#b60;font-weight:bold}"
    ".does-not-play{color:#c00;font-weight:bold}"
    "ul{margin:0;padding-left:1.2em}"
    "img{max-width:100%;display:block}"
    "td{overflow-wrap:anywhere}"
    ".path{font-family:monospace;font-size:85%;word-break:break-all;color:#555}"
    ".name{font-weight:bold;word-break:break-all}";

}  // namespace

std::string ResultWords(const Judgement& j)
{
    std::string out = VerdictWords(j.verdict);
    for (size_t k = 0; k < j.reasons.size(); ++k) out += (k ? "; " : ": ") + Words(j.reasons[k]);
    return out;
}

std::string TextBlock(const Facts& facts, const Judgement& j, const std::string& sheet)
{
    std::string out;
    for (const std::string& line : DetailLines(facts, j)) out += "  " + line + "\n";
    if (!sheet.empty()) out += "  sheet:      " + ValidUtf8(sheet) + "\n";
    for (const Reason& note : j.notes) out += "  note:       " + Words(note) + "\n";
    out += "  result:     " + ResultWords(j) + "\n";
    return out;
}

std::string JsonLine(const std::string& file, const Judgement& j, const std::string& sheet)
{
    return Format("{\"schema\":%d,\"kind\":\"file\",", kJsonSchema) + "\"file\":" + JsonString(file) +
           ",\"verdict\":" + JsonString(VerdictWords(j.verdict)) + ",\"reasons\":" + JsonArray(j.reasons) +
           ",\"codes\":" + JsonCodes(j.reasons) + ",\"params\":" + JsonParams(j.reasons) + ",\"length_s\":" + JsonNumber(j.hasLength, j.length, "%.3f") +
           ",\"end_s\":" + JsonNumber(j.hasEnd, j.end, "%.3f") +
           ",\"coverage\":" + JsonNumber(j.hasCoverage, j.coverage, "%.3f") + ",\"warnings\":" + JsonArray(j.notes) +
           ",\"warning_codes\":" + JsonCodes(j.notes) + ",\"warning_params\":" + JsonParams(j.notes) +
           ",\"sheet\":" + (sheet.empty() ? std::string("null") : JsonString(sheet)) + "}\n";
}

std::string PlatformJsonLine(bool passed, const std::vector<Reason>& faults)
{
    return Format("{\"schema\":%d,\"kind\":\"platform\",\"passed\":%s", kJsonSchema, passed ? "true" : "false") +
           ",\"reasons\":" + JsonArray(faults) + ",\"codes\":" + JsonCodes(faults) +
           ",\"params\":" + JsonParams(faults) + "}\n";
}

void Tally::Add(Verdict verdict)
{
    if (verdict == Verdict::kPlays)
        ++plays;
    else if (verdict == Verdict::kPartial)
        ++partial;
    else
        ++failed;
}

int ExitStatus(const Tally& t) { return t.partial + t.failed ? 1 : 0; }

std::string SummaryLine(const Tally& t, size_t given)
{
    const unsigned checked = static_cast<unsigned>(t.Checked());
    const std::string files = checked == given ? Format("%u files", checked)
                                               : Format("%u of %u files checked", checked, static_cast<unsigned>(given));
    return Format("%s: %d %s, %d partial, %d %s\n", files.c_str(), t.plays, t.plays == 1 ? "plays" : "play",
                  t.partial, t.failed, t.failed == 1 ? "does not play" : "do not play");
}

std::string Html(const std::string& text)
{
    std::string out;
    for (char c : ValidUtf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ReportPage(const std::vector<ReportRow>& rows, bool quick)
{
    int plays = 0;
    for (const ReportRow& row : rows) plays += row.judgement.verdict == Verdict::kPlays;
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>moviehost check</title>\n<style>";
    page += kStyle;
    page += "</style></head>\n<body>\n<h1>moviehost check</h1>\n";
    page += Format("<p id=\"summary\">%d of %u files play as a game host expects.%s</p>\n", plays,
                   static_cast<unsigned>(rows.size()), quick ? " Quick check: the end of each movie was not checked." : "");
    page += "<table>\n<colgroup><col class=\"file\"><col class=\"verdict\"><col><col class=\"number\">"
            "<col class=\"number\"><col class=\"coverage\"><col class=\"sheet\"></colgroup>\n<tr><th>file</th>"
            "<th>verdict</th><th>reasons and notes</th><th>length</th><th>end</th><th>coverage</th>"
            "<th>contact sheet</th></tr>\n";
    for (const ReportRow& row : rows) {
        const Judgement& j = row.judgement;
        const char* cls = j.verdict == Verdict::kPlays ? "plays" : j.verdict == Verdict::kPartial ? "partial" : "does-not-play";
        const size_t slash = row.file.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? row.file : row.file.substr(slash + 1);
        page += "<tr><td><div class=\"name\">" + Html(name) + "</div><div class=\"path\">" + Html(row.file) +
                "</div></td><td class=\"verdict " + cls + "\">" + Html(VerdictWords(j.verdict)) +
                "</td><td class=\"reasons\"><ul>";
        for (const Reason& reason : j.reasons) page += "<li class=\"reason\">" + Html(Words(reason)) + "</li>";
        for (const Reason& note : j.notes) page += "<li class=\"warning\">note: " + Html(Words(note)) + "</li>";
        page += "</ul></td>";
        page += "<td>" + (j.hasLength ? Html(Seconds(j.length)) : std::string("&ndash;")) + "</td>";
        page += "<td>" + (j.hasEnd ? Html(Seconds(j.end)) : std::string("&ndash;")) + "</td>";
        page += "<td>" + (j.hasCoverage ? Format("%d%%", Percent(j.coverage)) : std::string("&ndash;")) + "</td>";
        if (row.sheetFile.empty())
            page += "<td>&ndash;</td>";
        else
            page += "<td><a href=\"" + Html(row.sheetFile) + "\"><img class=\"sheet\" src=\"" + Html(row.sheetFile) +
                    "\" alt=\"contact sheet of " + Html(row.file) + "\"></a></td>";
        page += "</tr>\n";
    }
    page += "</table>\n</body></html>\n";
    return page;
}

}  // namespace moviehost
