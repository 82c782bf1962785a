#pragma once
// The HTTP client's handles, each owned by one std::unique_ptr that closes
// it as the client closes that kind: a transfer (easy), a group of transfers
// (multi), a share, a URL, a string list and a string the client allocated.
// (The client's handle types are all void to C++, so each kind has its own
// deleter.)

#include <curl/curl.h>

#include <memory>

namespace kw {

namespace client_cleanup {
struct Easy {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct Multi {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct Share {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct Url {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct List {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct String {
    void operator()(char* text) const { curl_free(text); }
};
} // namespace client_cleanup

using EasyHandle = std::unique_ptr<CURL, client_cleanup::Easy>;
using MultiHandle = std::unique_ptr<CURLM, client_cleanup::Multi>;
using ShareHandle = std::unique_ptr<CURLSH, client_cleanup::Share>;
using UrlHandle = std::unique_ptr<CURLU, client_cleanup::Url>;
using StringList = std::unique_ptr<curl_slist, client_cleanup::List>;
using ClientString = std::unique_ptr<char, client_cleanup::String>;

} // namespace kw
