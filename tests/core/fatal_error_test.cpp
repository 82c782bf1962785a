/*
 * Tests how fatal error reports are worded and how failed allocations are reported.
 * composeFatalErrorText adds a code line for codes 4 and -2 but not for 0, and a message line only
 * when the message is not empty. The allocation tests run while a CaptureFatalErrors object is
 * alive, so a raised report is caught as a test::FatalErrorRaised and its text can be checked.
 */
#include "runtime/fatal_error.h"
#include "runtime/memory.h"
#include "support/fatal_capture.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(FatalError, CodeAndMessageLinesOnlyWhenPresent)
{
    struct Case {
        std::int32_t code;
        Text message;
        Text expected;
    };
    const Text header(gbk::FatalHeader);
    const Text codeLabel(gbk::FatalCodeLabel);
    const Text messageLabel(gbk::FatalMessageLabel);
    // A code line is followed by an empty line, and a message line by one line break. For example,
    // code -2 with message "m" gives the header, the code label, "-2", CRLF CRLF, then the message
    // label, "m", CRLF.
    const std::vector<Case> cases{
        {0, "", header},
        {0, "m", header + messageLabel + "m\r\n"},
        {4, "", header + codeLabel + "4\r\n\r\n"},
        {-2, "m", header + codeLabel + "-2\r\n\r\n" + messageLabel + "m\r\n"},
        {0, Text(gbk::StartupWindowFailed), header + messageLabel + Text(gbk::StartupWindowFailed) + "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeFatalErrorText(c.code, c.message), c.expected) << c.code << " " << c.message;
}

TEST(FatalError, AllocationFailureNamesTheRequestedSize)
{
    test::CaptureFatalErrors capture;
    try {
        raiseAllocationFailure(100);
        // This runs only if raiseAllocationFailure came back instead of raising, and that fails
        // the test.
        FAIL() << "raiseAllocationFailure returned";
    } catch (const test::FatalErrorRaised& raised) {
        // 运行时出错!\r\n\r\n 错误信息：分配 100 字节内存失败!\r\n -- no code line
        EXPECT_EQ(raised.text, concatTexts(gbk::FatalHeader, gbk::FatalMessageLabel, gbk::AllocationFailedBefore, "100",
                                           gbk::AllocationFailedAfter, "\r\n"));
    }
}

TEST(FatalError, ACheckedAllocationThatFailsIsReportedWithItsSize)
{
    test::CaptureFatalErrors capture;
    try {
        // The lambda throws bad_alloc as a failing allocation would, and withAllocationCheck must
        // turn that into a fatal report naming the 12345 bytes asked for.
        withAllocationCheck(12345, []() -> int { throw std::bad_alloc(); });
        FAIL() << "the failed allocation was not reported";
    } catch (const test::FatalErrorRaised& raised) {
        // Only the label with the size is searched for, so the header and labels around it are not
        // pinned here.
        EXPECT_NE(raised.text.find(concatTexts(gbk::AllocationFailedBefore, "12345")), Text::npos);
    }
}

} // namespace
} // namespace kw
