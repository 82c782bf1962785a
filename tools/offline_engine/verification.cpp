/*
 * Produces what the engine serves when it treats a client as a robot: a fixed UTF-8 page, two
 * redirect addresses back to the engine's own port, a one-link body, and a test for the two
 * captcha paths. The tokens come from pageHash with fixed inputs, so logid, ak, ext and signature
 * are the same on every run. Only the port and backurl vary.
 */
#include "tools/offline_engine/verification.h"

#include "tools/offline_engine/markup.h"
#include "tools/offline_engine/page_hash.h"
#include "tools/offline_engine/page_template.h"

namespace kw::engine {

namespace {

// The script's ak and backurl stay empty; the page never carries the values put into a redirect.
constexpr std::u8string_view Page = u8R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0, minimum-scale=1.0, maximum-scale=1.0, user-scalable=no">
<title>百度安全验证</title>
<style>body{margin:0;background:#fff;font-family:Arial,sans-serif}.timeout{position:absolute;top:30%;width:100%;text-align:center}.timeout-img{width:96px;height:96px;margin:0 auto 16px;background:#f5f5f6;border-radius:48px}.timeout-title{font-size:16px;color:#333}.timeout-button{margin-top:24px;padding:8px 24px;font-size:14px;color:#4e6ef2;background:#fff;border:1px solid #4e6ef2;border-radius:16px}.timeout-feedback{position:absolute;bottom:40px;width:100%;text-align:center;font-size:13px;color:#999}</style>
</head>
<body>
<div class="timeout hide-callback"><div class="timeout-img"></div><div class="timeout-title">网络不给力，请稍后重试</div><button type="button" class="timeout-button" onclick="location.href='/'">返回首页</button></div>
<div class="timeout-feedback hide-callback"><div class="timeout-feedback-icon"></div><p class="timeout-feedback-title">问题反馈</p></div>
<script>var verify={ak:"",backurl:"",retry:function(){location.reload();}};</script>
</body>
</html>
)html";

} // namespace

std::string verificationPage()
{
    return utf8Bytes(Page);
}

std::string verificationLocation(std::uint16_t port, std::string_view requestUrl)
{
    // ak is two 16-digit hashes joined, 32 hex digits. backurl percent-encodes the whole requested
    // URL, so its own ? and & cannot split the outer query. The query opens with "?&", an empty
    // first parameter.
    return "http://127.0.0.1:" + std::to_string(port) + std::string(VerificationPath) +
           "?&ak=" + pageHex("tuxing", "ak", 16) + pageHex("tuxing", "ak2", 16) +
           "&backurl=" + percentEncoded(requestUrl);
}

std::string verificationLocationV2(std::uint16_t port, std::string_view requestUrl)
{
    return "http://127.0.0.1:" + std::to_string(port) + std::string(VerificationPathV2) +
           "?&logid=" + std::to_string(pageHash("tuxing", "logid") % 10000000000ULL) +
           "&ak=" + pageHex("tuxing", "ak", 16) + pageHex("tuxing", "ak2", 16) +
           "&backurl=" + percentEncoded(requestUrl) + "&ext=" + pageHex("tuxing", "ext", 24) +
           "&signature=" + pageHex("tuxing", "signature", 16) + "&timestamp=1765500000";
}

std::string verificationLink(std::uint16_t port)
{
    // &amp; is the escaped & inside an HTML attribute, so a client reading the href gets
    // "?&logid=1". Here logid is fixed at 1, not hashed.
    return "<a href=\"http://127.0.0.1:" + std::to_string(port) + std::string(VerificationPathV2) +
           "?&amp;logid=1\">continue</a>";
}

bool isVerificationPath(std::string_view path)
{
    // Exact comparison only: a path still carrying its "?..." query string matches neither
    // constant.
    return path == VerificationPath || path == VerificationPathV2;
}

} // namespace kw::engine
