// Splitting an index file's bytes into records: one per non-blank line, indentation removed,
// after a fixed header of seven lines.
#pragma once

#include <cstddef>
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
    // A record longer than RecordReader::kLongRecord comes instead in parts, the last one through
    // OnLongRecordEnd, so that it is never held whole. A sink that does not stream them gets them joined.
    virtual void OnLongRecordPart(std::string_view part) { longRecord_.append(part); }
    virtual void OnLongRecordEnd(std::string_view last);

private:
    std::string longRecord_;
};

// Push reader: feed the file's bytes in pieces of any size, then call Finish once.
//
// The line rules are those of old 8-bit text files, with the line ends of every system: CR LF, a lone
// CR or a lone LF ends a line, and a 0x1A byte is the end of the file wherever it stands.
class RecordReader {
public:
    static constexpr int kHeaderLines = 7;
    // The most bytes of one record held together; a longer one goes to the sink in parts.
    static constexpr std::size_t kLongRecord = 1 << 20;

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
    bool inLongRecord_ = false;   // parts of the record have gone to the sink already
};

// Collects every record of the file at path. Throws IndexReadError when it cannot be opened or read.
IndexRecordList ReadIndexRecords(const std::string &path);

// The same for bytes already in memory.
IndexRecordList ReadIndexRecordsFromBytes(std::string_view bytes);

}  // namespace quorvel
