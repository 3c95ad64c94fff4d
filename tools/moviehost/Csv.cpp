// CSV, for a spreadsheet or a script: a header, then one row a file with its
// verdict, the codes of its reasons, its figures and its reasons in words.
// Fields are quoted as RFC 4180 says, rows end in CRLF; a figure not known
// is an empty field, one known has the JSON lines' digits.
#include <charconv>
#include <cmath>
#include <string>

#include "Text.h"
#include "Writer.h"

namespace moviehost {

namespace {

std::string Field(const std::string& text)
{
    const std::string valid = ValidUtf8(text);
    if (valid.find_first_of(",\"\r\n") == std::string::npos) return valid;
    std::string out = "\"";
    for (char c : valid) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The row's numbers are as the JSON lines give them back: their shortest form
// is those digits.
std::string Figure(bool has, double value)
{
    if (!has || !std::isfinite(value)) return std::string();
    char number[40];
    return std::string(number, std::to_chars(number, number + sizeof number, value).ptr);
}

class CsvWriter : public Writer {
public:
    explicit CsvWriter(Sink sink) : sink_(std::move(sink)) {}
    void File(const FileRow& row) override
    {
        const Judgement& j = row.judgement;
        std::string codes, reasons;
        for (const Reason& r : j.reasons) {
            codes += (codes.empty() ? "" : " ") + std::to_string(CodeNumber(r.code));
            reasons += (reasons.empty() ? "" : "; ") + Words(r);
        }
        rows_ += Field(row.file) + "," + Field(VerdictWords(j.verdict)) + "," + Field(codes) + "," +
                 Figure(j.hasLength, j.length) + "," + Figure(j.hasEnd, j.end) + "," +
                 Figure(j.hasCoverage, j.coverage) + "," + Field(reasons) + "\r\n";
    }
    void Summary(const RunSummary&) override { sink_("file,verdict,codes,length,end,coverage,reasons\r\n" + rows_); }

private:
    Sink sink_;
    std::string rows_;
};

}  // namespace

std::unique_ptr<Writer> MakeCsvWriter(Sink sink) { return std::make_unique<CsvWriter>(std::move(sink)); }

}  // namespace moviehost
