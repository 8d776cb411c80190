#include "index/exact/IndexRecords.h"

#include <cstring>

#include "index/source/IndexSource.h"
#include "index/text/ByteScan.h"

namespace quorvel {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfFile = '\x1A';

// Everything from NUL to space except 0x1A counts as blank before a record.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20 && c != kEndOfFile;
}

constexpr ByteSet kLineEnds("\r\n\x1A");

// The first CR, LF or 0x1A from `from` on, or nullptr.
const char *FindLineEnd(const char *from, const char *end) {
    const char *found = FindFirstOf(from, end, kLineEnds);
    return found == end ? nullptr : found;
}

class RecordCollector final : public RecordSink {
public:
    void OnRecord(std::string_view record) override { records.emplace_back(record); }
    IndexRecordList records;
};

}  // namespace

bool RecordReader::Feed(std::string_view bytes) {
    if (phase_ == Phase::Ended) return false;

    // A 0x1A byte behaves exactly like the end of the file in every phase; the scan for line ends
    // finds it on the way.
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        switch (phase_) {
            case Phase::SkipHeader: {
                // The LF of a CR LF may come in the next piece. After the last header line it does not
                // matter: blanks are skipped before a record anyway.
                if (afterHeaderCR_) {
                    afterHeaderCR_ = false;
                    if (*p == kLF) {
                        ++p;
                        break;
                    }
                }
                const char *lineEnd = FindLineEnd(p, end);
                if (!lineEnd) {
                    p = end;
                    break;
                }
                if (*lineEnd == kEndOfFile) {
                    Finish();
                    return false;
                }
                p = lineEnd + 1;
                afterHeaderCR_ = *lineEnd == kCR;
                if (--headerLinesLeft_ == 0) phase_ = Phase::SkipBlanks;
                break;
            }
            case Phase::SkipBlanks:
                while (p < end && IsBlank(*p)) ++p;
                if (p < end && *p == kEndOfFile) {
                    Finish();
                    return false;
                }
                if (p < end) phase_ = Phase::InRecord;
                break;
            case Phase::InRecord: {
                // The LF of a CR LF is a blank before the next record.
                const char *lineEnd = FindLineEnd(p, end);
                if (!lineEnd) {
                    const std::string_view part(p, static_cast<std::size_t>(end - p));
                    if (inLongRecord_) {
                        sink_.OnLongRecordPart(part);
                    } else if (partial_.size() + part.size() > kLongRecord) {
                        inLongRecord_ = true;
                        sink_.OnLongRecordPart(partial_);
                        sink_.OnLongRecordPart(part);
                        partial_.clear();
                        partial_.shrink_to_fit();
                    } else {
                        partial_.append(part);
                    }
                    p = end;
                    break;
                }
                EndRecord(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
                if (*lineEnd == kEndOfFile) {
                    phase_ = Phase::Ended;
                    return false;
                }
                p = lineEnd + 1;
                phase_ = Phase::SkipBlanks;
                break;
            }
            case Phase::Ended:
                p = end;
                break;
        }
    }
    return !Ended();
}

void RecordReader::Finish() {
    if (phase_ == Phase::InRecord) EndRecord({});
    phase_ = Phase::Ended;
}

void RecordSink::OnLongRecordEnd(std::string_view last) {
    longRecord_.append(last);
    OnRecord(longRecord_);
    longRecord_.clear();
}

void RecordReader::EndRecord(std::string_view tail) {
    if (inLongRecord_) {
        inLongRecord_ = false;
        sink_.OnLongRecordEnd(tail);
    } else if (partial_.empty()) {
        sink_.OnRecord(tail);
    } else {
        partial_.append(tail);
        sink_.OnRecord(partial_);
        partial_.clear();
    }
}

IndexRecordList ReadIndexRecordsFromBytes(std::string_view bytes) {
    RecordCollector collector;
    RecordReader reader(collector);
    reader.Feed(bytes);
    reader.Finish();
    return std::move(collector.records);
}

IndexRecordList ReadIndexRecords(const std::string &path) {
    RecordCollector collector;
    RecordReader reader(collector);
    FileSource(path).Read([&reader](std::string_view chunk) { return reader.Feed(chunk); });
    reader.Finish();
    return std::move(collector.records);
}

}  // namespace quorvel
