// A stop ends a request that waits for a name server that never answers.
// This program puts a name look-up of its own in place of the system's for
// the names it makes up (the rest go to the system's): one that blocks
// until the test lets it go, as a dead name server does.
#include "mining/engine/fetch.h"
#include "support/gate.h"
#include "support/request_targets.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string_view>
#include <thread>

namespace {

constexpr std::string_view DeadSuffix = ".unanswering.test";

// Where a look-up of a made-up name waits.
kw::test::Gate& deadLookup()
{
    static kw::test::Gate gate;
    return gate;
}

std::atomic<int> lookupsUnderway{0};

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    if (node && std::string_view(node).ends_with(DeadSuffix)) {
        ++lookupsUnderway;
        deadLookup().arriveAndWait();
        --lookupsUnderway;
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(node, service, hints, result);
}

namespace kw {
namespace {

using namespace std::chrono_literals;

TEST(NameLookup, AStopEndsARequestWaitingForADeadNameServerAtOnce)
{
    // Straight to the name server: no proxy of the environment in between.
    for (const char* proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(proxy);
    HttpClient client;
    std::stop_source stop;
    std::promise<bool> failed;
    std::future<bool> returned = failed.get_future();
    std::jthread request([&] {
        failed.set_value(
            client.fetch(test::targetOf("http://search" + std::string(DeadSuffix) + "/s?wd=a"), stop.get_token())
                .failed);
    });
    // However the test ends, the look-up is let go before the request's
    // thread is joined.
    struct Release {
        ~Release() { deadLookup().open(); }
    } release;
    ASSERT_TRUE(deadLookup().waitForArrival(10s));
    const auto stoppedAt = std::chrono::steady_clock::now();
    stop.request_stop();
    // The request ends while the look-up still waits for its answer.
    ASSERT_EQ(returned.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, 500ms);
    EXPECT_TRUE(returned.get());
    EXPECT_EQ(lookupsUnderway.load(), 1);
}

} // namespace
} // namespace kw
