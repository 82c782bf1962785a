// A keyword whose request failed is asked once more when the list has run
// out, the earliest first; what a repeat brings joins the list and the walk
// goes on from there; a repeat that fails again is not asked a third time.
#include "mining/run/mining_run.h"
#include "support/fault_server.h"
#include "support/gbk.h"
#include "support/headless_form_model.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace kw {
namespace {

// Answers each keyword's n-th request with its n-th answer (the last one
// again after the end): a list of related searches, or "fail" for a 500.
class FlakyEngine {
public:
    using Answers = std::map<std::string, std::vector<std::string>>;

    explicit FlakyEngine(Answers answers)
        : answers_(std::move(answers)), server_([this](test::FaultConnection& connection, const std::string& head) {
              connection.send(answerTo(test::requestTarget(head)));
              connection.endSending();
              connection.waitForClientClose();
          })
    {
    }

    std::string address() const { return server_.url("/s?wd="); }
    std::vector<std::string> asked()
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::string answerTo(const std::string& target)
    {
        const std::string keyword = target.substr(target.find("wd=") + 3);
        std::string answer;
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(keyword);
            const std::vector<std::string>& script = answers_.at(keyword);
            answer = script[std::min(times_[keyword]++, script.size() - 1)];
        }
        if (answer == "fail")
            return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        std::string links;
        for (const char related : answer)
            links += "<a href=\"/s?wd=x\">" + std::string(1, related) + "</a>";
        const std::string page = "<html><body><div>" + test::gbk(u8"相关搜索") + "</div><table><tr><td>" + links +
                                 "</td></tr></table><p><a href=\"/help\">help</a></p></body></html>";
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: " +
               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
    }

    const Answers answers_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> times_;
    std::vector<std::string> asked_;
    test::FaultServer server_; // last: its threads end before the rest goes
};

TEST(RunRepeats, FailedRequestsAreMadeOnceMoreWhenTheListRunsOut)
{
    FlakyEngine engine({
        {"s", {"abc"}},
        {"a", {"fail", "d"}}, // fails, then brings d when repeated
        {"b", {"fail"}},      // fails every time
        {"c", {""}},
        {"d", {""}},
    });
    HeadlessFormModel form;
    form.loadWindow(Window::MainWindow, false);
    form.userSetText(Window::MainWindow, Control::编辑框1, "s");
    Globals globals;
    EngineSession session;
    const std::string address = engine.address();
    MiningRun({form, globals, address, session, {}});

    // The list first, then the repeats in the order they failed; a's
    // repeat brought d, which was asked before b's repeat.
    EXPECT_EQ(engine.asked(), (std::vector<std::string>{"s", "a", "b", "c", "a", "d", "b"}));
    EXPECT_EQ(form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption),
              concatTexts(gbk::StatusFinished, gbk::FailedFetchesOpen, "3", gbk::FailedFetchesClose));
    // A repeat is an iteration like any other.
    EXPECT_EQ(globals.IterationCounter, 8);
}

} // namespace
} // namespace kw
