// JUnit XML, the form CI systems show test results in: a test case a file,
// named by its path; a file that does not play or is partial is a failure
// whose message is its verdict and reasons; a file not judged is skipped, the
// same way, since the machine said nothing of it; and the reasons' and notes' codes
// are the test case's properties, so that a CI page lists them and a program
// can pick files by code.
#include <string>
#include <vector>

#include "Text.h"
#include "Writer.h"

namespace moviehost {

namespace {

// Text put into XML: & < > " ' escaped, invalid UTF-8 replaced, and the
// control characters XML 1.0 cannot hold (all but tab, newline and carriage
// return) as U+FFFD.
std::string Xml(const std::string& text)
{
    std::string out;
    for (char c : ValidUtf8(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

class JunitWriter : public Writer {
public:
    explicit JunitWriter(Sink sink) : sink_(std::move(sink)) {}
    void File(const FileRow& row) override
    {
        const Judgement& j = row.judgement;
        std::string c = "    <testcase classname=\"moviehost.check\" name=\"" + Xml(row.file) + "\">\n";
        c += "      <properties>\n";
        c += "        <property name=\"verdict\" value=\"" + Xml(VerdictWords(j.verdict)) + "\"/>\n";
        for (const Reason& r : j.reasons)
            c += Format("        <property name=\"code\" value=\"%d\"/>\n", CodeNumber(r.code));
        for (const Reason& r : j.notes)
            c += Format("        <property name=\"warning_code\" value=\"%d\"/>\n", CodeNumber(r.code));
        c += "      </properties>\n";
        if (j.verdict != Verdict::kPlays) {
            const bool skipped = j.verdict == Verdict::kNotJudged;
            ++(skipped ? skipped_ : failures_);
            const char* element = skipped ? "skipped" : "failure";
            std::string lines;
            for (const Reason& r : j.reasons) lines += Words(r) + "\n";
            c += std::string("      <") + element + " type=\"" + Xml(VerdictWords(j.verdict)) + "\" message=\"" +
                 Xml(ResultWords(j)) + "\">" + Xml(lines) + "</" + element + ">\n";
        }
        if (!j.notes.empty()) {
            std::string notes;
            for (const Reason& r : j.notes) notes += "note: " + Words(r) + "\n";
            c += "      <system-out>" + Xml(notes) + "</system-out>\n";
        }
        c += "    </testcase>\n";
        cases_ += c;
        ++tests_;
    }
    void Summary(const RunSummary&) override
    {
        const std::string counts = Format("tests=\"%d\" failures=\"%d\" errors=\"0\"", tests_, failures_);
        sink_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"moviehost check\" " + counts +
              ">\n  <testsuite name=\"moviehost check\" " + counts + Format(" skipped=\"%d\">\n", skipped_) + cases_ +
              "  </testsuite>\n</testsuites>\n");
    }

private:
    Sink sink_;
    std::string cases_;
    int tests_ = 0, failures_ = 0, skipped_ = 0;
};

}  // namespace

std::unique_ptr<Writer> MakeJunitWriter(Sink sink) { return std::make_unique<JunitWriter>(std::move(sink)); }

}  // namespace moviehost
