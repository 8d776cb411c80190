// Splitting an index file's bytes into records: one per non-blank line, indentation removed,
// after a fixed header of seven lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using IndexRecord = std::string;
using IndexRecordList = std::vector<IndexRecord>;

class RecordSink {
public:
    virtual ~RecordSink() = default;
    // record is only valid during the call.
    virtual void OnRecord(std::string_view record) = 0;
};

// Push reader: feed the file's bytes in pieces of any size, then call Finish once.
//
// The line rules are those of old 8-bit text files, with the line ends of every system: CR LF, a lone
// CR or a lone LF ends a line, and a 0x1A byte is the end of the file wherever it stands.
class RecordReader {
public:
    static constexpr int kHeaderLines = 7;

    explicit RecordReader(RecordSink &sink) : sink_(sink) {}

    // Returns false once the input has ended, so the caller can stop reading.
    bool Feed(std::string_view bytes);
    void Finish();

    // True once a 0x1A byte has ended the input; later bytes are ignored.
    bool Ended() const { return phase_ == Phase::Ended; }

private:
    enum class Phase { SkipHeader, SkipBlanks, InRecord, Ended };

    void EndRecord(std::string_view tail);

    RecordSink &sink_;
    Phase phase_ = Phase::SkipHeader;
    int headerLinesLeft_ = kHeaderLines;
    bool afterHeaderCR_ = false;  // an LF right after the CR that ended a header line belongs to it
    std::string partial_;         // a record that runs across the end of a piece
};

// Collects every record of the file at path. Throws IndexReadError when it cannot be opened or read.
IndexRecordList ReadIndexRecords(const std::string &path);

// The same for bytes already in memory.
IndexRecordList ReadIndexRecordsFromBytes(std::string_view bytes);

}  // namespace quorvel
