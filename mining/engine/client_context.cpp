#include "mining/engine/client_context.h"

#include <curl/curl.h>

namespace kw {

namespace {

class ClientContext {
public:
    struct Unavailable {};
    ClientContext()
    {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Unavailable{};
    }
    ~ClientContext() { curl_global_cleanup(); }
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;
};

} // namespace

bool openClientContext()
{
    // A function-local static is built once even when two callers start
    // together, and a constructor that throws leaves it to the next call.
    try {
        static ClientContext context;
        return true;
    } catch (const ClientContext::Unavailable&) {
        return false;
    }
}

} // namespace kw
