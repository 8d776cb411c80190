#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "index/text/ByteScan.h"

namespace quorvel {
namespace {

struct SetCase {
    const char *name;
    std::string bytes;
    // Fills the space between hits: bytes next to the wanted ones in value, to catch a compare
    // that is off by one or signed where it should not be.
    char filler;
    friend void PrintTo(const SetCase &c, std::ostream *os) { *os << c.name; }
};

// Every length up to several widths of the widest vector, three start offsets, a hit at every
// position (or none), and a second hit after it. Each input sits at the very end of its own
// allocation, so a load past the end is caught by the sanitizers.
void CheckEveryPosition(const SetCase &c, const ByteSet &set) {
    for (std::size_t length = 0; length <= 300; ++length) {
        for (std::size_t offset : {0, 1, 33}) {
            auto buffer = std::make_unique<char[]>(offset + length);
            char *const begin = buffer.get() + offset;
            char *const end = begin + length;
            std::fill(begin, end, c.filler);
            for (std::size_t hit = 0; hit <= length; ++hit) {
                if (hit < length) begin[hit] = c.bytes[hit % c.bytes.size()];
                if (hit + 5 < length) begin[hit + 5] = c.bytes[0];
                const char *expected = begin + hit;
                ASSERT_EQ(FindFirstOfScalar(begin, end, set), expected)
                    << "length " << length << " hit " << hit;
                ASSERT_EQ(FindFirstOf(begin, end, set), expected)
                    << "length " << length << " offset " << offset << " hit " << hit;
                ASSERT_EQ(FindFirstOfNear(begin, end, set), expected)
                    << "near: length " << length << " offset " << offset << " hit " << hit;
                if (hit < length) begin[hit] = c.filler;
                if (hit + 5 < length) begin[hit + 5] = c.filler;
            }
        }
    }
}

class FindFirstOfTest : public testing::TestWithParam<SetCase> {
protected:
    void TearDown() override {
        hwy::SetSupportedTargetsForTest(0);
        UseScalarByteScan(false);
    }
};

// On every instruction set this machine has, the vector path agrees with the one-byte path.
TEST_P(FindFirstOfTest, AgreesWithOneByteAtATime) {
    const SetCase &c = GetParam();
    const ByteSet set(c.bytes);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        UseScalarByteScan(false);
        CheckEveryPosition(c, set);
        if (HasFatalFailure()) return;
    }
}

TEST_P(FindFirstOfTest, ScalarSwitchGivesTheSameAnswers) {
    const SetCase &c = GetParam();
    const ByteSet set(c.bytes);
    std::string text(1000, c.filler);
    text[777] = c.bytes.back();
    for (bool scalar : {false, true}) {
        UseScalarByteScan(scalar);
        EXPECT_EQ(FindFirstOf(text.data(), text.data() + text.size(), set), text.data() + 777);
        EXPECT_EQ(FindFirstOf(text.data(), text.data() + 777, set), text.data() + 777);
        EXPECT_EQ(FindFirstOfNear(text.data() + 770, text.data() + 790, set), text.data() + 777);
        EXPECT_EQ(FindFirstOf(text.data() + 768, text.data() + 780, set), text.data() + 777);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FindFirstOfTest,
    testing::Values(SetCase{"one byte", "\n", '\x0b'}, SetCase{"line ends", "\r\n", '\x0c'},
                    SetCase{"NUL", std::string(1, '\0'), '\x01'}, SetCase{"0xFF", "\xff", '\xfe'},
                    SetCase{"NUL and 0xFF among others", std::string("\0\xff<", 3), '\x7f'},
                    SetCase{"high bytes", "\x80\x81\xc0", '\x7f'}, SetCase{"eight bytes", "<>\"'&=\r\n", ';'},
                    SetCase{"eight bytes against a high filler", "<>\"'&=\r\n", '\x8c'}),
    [](const testing::TestParamInfo<SetCase> &info) {
        std::string name;
        for (char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(ByteSet, KeepsDistinctBytes) {
    constexpr ByteSet set("aab\xff");
    static_assert(set.size() == 3);
    static_assert(set.Contains('\xff') && set.Contains('a') && !set.Contains('c') && !set.Contains('\0'));
    EXPECT_THROW(ByteSet(""), std::invalid_argument);
    EXPECT_THROW(ByteSet("123456789"), std::invalid_argument);
    EXPECT_NO_THROW(ByteSet("12345678"));
}

}  // namespace
}  // namespace quorvel
