// The result page of about 2008, in GBK. The markup of the related-searches
// block keeps its line breaks as the engine sent them: a label cell, then a
// nested table whose cells each hold one link followed by &nbsp;.
#include "tools/offline_engine/era_writers.h"
#include "tools/offline_engine/gbk_encode.h"
#include "tools/offline_engine/markup.h"
#include "tools/offline_engine/page_hash.h"
#include "tools/offline_engine/page_template.h"

namespace kw::engine {

namespace {

// Written as UTF-8 in the source and turned into GBK once by Templates; {{title}}, {{query}} and
// {{queryUrl}} are filled for every page, and homePage2008 fills them with the home title and
// empty strings.
constexpr std::u8string_view PageHead = u8R"html(<html><head>
<meta http-equiv="content-type" content="text/html;charset=gb2312">
<title>{{title}}</title>
<style>
body{margin:4px 0 0 0;font-family:arial}
p,form,table,td{font-size:12px}
.f14{font-size:14px}
.f,.f a{font-size:100%}
.m,a.m:link{color:#666666;font-size:100%}
a.m:visited{color:#660066}
.g{color:#008000;font-size:12px}
.bi{background-color:#D9E1F7;height:20px;margin-bottom:12px}
.Tit{height:21px;font-size:14px}
.mo,a.mo:link,a.mo:visited{color:#666666;font-size:100%;line-height:10px}
.i{font-size:16px}
.p{font-size:14px;padding-left:18px}
</style>
<script>
function h(obj){obj.style.behavior='url(#default#homepage)';var a=obj.setHomePage('http://www.baidu.com/');}
function c(q){var p=encodeURIComponent||escape;var r=[];for(var v in q){r.push(v+'='+p(q[v]));}(new Image()).src='http://s.baidu.com/w.gif?'+r.join('&')+'&t='+new Date().getTime();return true;}
</script>
</head>
<body link="#261CDC">
<table width="100%" height="54" align="center" cellpadding="0" cellspacing="0">
<tr valign="middle">
<td width="100%" valign="top" style="padding-left:8px;width:137px;" nowrap>
<a href="http://www.baidu.com/"><img src="http://www.baidu.com/img/logo-yy.gif" border="0" width="137" height="46" alt="到百度首页" title="到百度首页"></a>
</td>
<td>&nbsp;&nbsp;&nbsp;</td>
<td width="100%" valign="top">
<div class="Tit"><a href="http://news.baidu.com/ns?cl=2&rn=20&tn=news&word={{queryUrl}}">新&nbsp;闻</a>&nbsp;&nbsp;&nbsp;<b>网&nbsp;页</b>&nbsp;&nbsp;&nbsp;<a href="http://tieba.baidu.com/f?kw={{queryUrl}}">贴&nbsp;吧</a>&nbsp;&nbsp;&nbsp;<a href="http://zhidao.baidu.com/q?ct=17&pn=0&tn=ikaslist&rn=10&word={{queryUrl}}">知&nbsp;道</a>&nbsp;&nbsp;&nbsp;<a href="http://mp3.baidu.com/m?tn=baidump3&ct=134217728&lm=-1&word={{queryUrl}}">MP3</a>&nbsp;&nbsp;&nbsp;<a href="http://image.baidu.com/i?tn=baiduimage&ct=201326592&lm=-1&cl=2&word={{queryUrl}}">图&nbsp;片</a>&nbsp;&nbsp;&nbsp;<a href="http://video.baidu.com/v?ct=301989888&rn=20&pn=0&db=0&s=21&word={{queryUrl}}">视&nbsp;频</a></div>
<table cellspacing="0" cellpadding="0">
<tr><td valign="top" nowrap><form name="f" action="/s"><input name="wd" id="kw" size="42" class="i" value="{{query}}" maxlength="100"> <input type="submit" value="百度一下"> <input type="hidden" name="tn" value="baidu"><input type="hidden" name="ie" value="gb2312">&nbsp;&nbsp;&nbsp;</form></td>
<td valign="middle" nowrap><a href="http://www.baidu.com/search/jiqiao.html" target="_blank">帮助</a> | <a href="http://www.baidu.com/gaoji/advanced.html">高级</a></td></tr></table>
</td>
<td></td>
</tr></table>
)html";

// {{time}} follows a literal "0.", and page2008 keeps it between 100 and 999, so the time always
// shows three decimals.
constexpr std::u8string_view ResultsHead =
    u8R"html(<table width="100%" border="0" align="center" cellpadding="0" cellspacing="0" class="bi">
<tr>
<td nowrap>&nbsp;&nbsp;&nbsp;<a onclick="h(this)" href="javascript:;" class="mo">把百度设为主页</a></td>
<td align="right" nowrap>百度一下，找到相关网页约{{count}}篇，用时0.{{time}}秒&nbsp;&nbsp;</td>
</tr>
</table>
)html";

// Filled three times per page with n from 1 to 3, so the id, link, snippet and cache link each
// carry the result's number.
constexpr std::u8string_view Result =
    u8R"html(<table border="0" cellpadding="0" cellspacing="0" id="{{n}}"><tr><td class="f"><a onmousedown="return c({'fm':'as','F':'77717EA','F1':'9D73F1E4','F2':'4CA6DE6A','F3':'54E5243F','T':'1212820553','title':this.innerHTML,'url':this.href,'p1':{{n}},'y':'{{mark}}'})" href="http://www.example.com/{{n}}.html" target="_blank"><font size="3"><font color="#CC0000">{{query}}</font>_相关网页{{n}}</font></a><br><font size="-1">{{query}}的介绍、评论和最新消息。<br><font color="#008000">www.example.com/{{n}}.html {{n}}2K 2008-6-1 </font> - <a href="http://cache.baidu.com/c?m={{mark}}&p={{n}}&user=baidu" target="_blank" class="m">百度快照</a><br></font></td></tr></table><br>
)html";

// A plain string rather than a template since it has no placeholders; it ends inside an open row
// of the nested table, where relatedBlock appends the cells.
constexpr std::u8string_view BlockHead =
    u8"<table cellpadding=\"0\" cellspacing=\"0\" style=\"margin-top:6px;\"><tr><td "
    u8"style=\"font-size:14px;font-weight:bold;height:40px;width:70px;\">相关搜索</td>\n"
    u8"<td rowspan=\"2\" valign=\"middle\">\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr>\r\n";

// Fills the second search box at the bottom with the same escaped query; its links carry queryUrl,
// already percent-encoded.
constexpr std::u8string_view Pager = u8R"html(<br>
<div class="p"><font size="3">1</font>&nbsp;<a href="s?wd={{queryUrl}}&pn=10&ie=gb2312"><font size="3">[2]</font></a>&nbsp;<a href="s?wd={{queryUrl}}&pn=20&ie=gb2312"><font size="3">[3]</font></a>&nbsp;<a href="s?wd={{queryUrl}}&pn=10&ie=gb2312"><font size="3">下一页</font></a>&nbsp;</div>
<br>
<table cellpadding="0" cellspacing="0" width="100%" class="bi"><tr><td>&nbsp;</td></tr></table>
<table width="100%" height="60" border="0" cellpadding="0" cellspacing="0"><tr><td align="center" valign="middle"><form name="f2" action="/s"><input name="wd" size="35" value="{{query}}" maxlength="100"> <input type="submit" value="百度一下"><input type="hidden" name="ie" value="gb2312"> <a href="http://www.baidu.com/search/jiqiao.html" target="_blank">帮助</a></form></td></tr></table>
)html";

// No placeholders: appended as it is, after the pager, or right after the head on the home page.
constexpr std::u8string_view Footer =
    u8R"html(<div style="text-align:center;height:50px;line-height:20px"><a href="http://jingjia.baidu.com" target="_blank">企业推广</a> | <a href="http://www.baidu.com/search/jubao.html" target="_blank">举报</a> | <a href="http://www.baidu.com/duty/" target="_blank">使用百度前必读</a><br><font color="#666666">&copy;2008 Baidu</font></div>
</body></html>
)html";

// The fixed markup, in GBK once and for all.
struct Templates {
    // The placeholders are ASCII, and ASCII bytes are the same in GBK, so the converted text still
    // holds them unchanged.
    PageTemplate head{utf8ToGbk(PageHead)};
    PageTemplate resultsHead{utf8ToGbk(ResultsHead)};
    PageTemplate result{utf8ToGbk(Result)};
    std::string blockHead = utf8ToGbk(BlockHead);
    PageTemplate pager{utf8ToGbk(Pager)};
    std::string footer = utf8ToGbk(Footer);
    // The prefix goes before the escaped query in each result title; the home title fills
    // {{title}} as a whole.
    std::string titlePrefix = utf8ToGbk(u8"百度搜索_");
    std::string homeTitle = utf8ToGbk(u8"百度一下，你就知道");
};

const Templates& templates()
{
    // Built on the first call and shared afterwards; C++ runs this initialisation once even with
    // several threads, and if utf8ToGbk throws, the next call tries again.
    static const Templates converted;
    return converted;
}

std::string relatedBlock(const std::vector<std::string>& related)
{
    std::string block = templates().blockHead;
    for (std::size_t i = 0; i < related.size(); ++i) {
        // Five cells per row: ten related searches make two rows, and any past the tenth also go
        // into the second row.
        if (i == 5)
            block += "</tr><tr>\r\n";
        // The link carries the GBK bytes percent-encoded and rsp, the position counted from 0; the
        // visible text is only HTML-escaped, so it stays GBK.
        block += "<td nowrap class=\"f14\"><a href=\"s?wd=" + percentEncoded(related[i]) +
                 "&lm=0&si=&rn=10&ie=gb2312&ct=0&cl=3&f=1&rsp=" + std::to_string(i) + "\">" + htmlEscaped(related[i]) +
                 "</a>&nbsp;</td>\r\n";
    }
    // Closes the nested table, then adds the second outer row, which the links cell's rowspan
    // covers, with a spacer cell under the label.
    block += "</tr></table></td></tr>\r\n<tr><td>&nbsp;</td></tr></table>\r\n";
    return block;
}

} // namespace

std::string page2008(const PageWords& words)
{
    const Templates& t = templates();
    // Two forms of the query: escaped for text and attribute values, percent-encoded for the
    // links.
    const std::string query = htmlEscaped(words.query);
    const std::string queryUrl = percentEncoded(words.query);
    const std::string title = t.titlePrefix + query + "      ";
    // The count falls between 1000 and 900999.
    const std::string count = std::to_string(1000 + pageHash(words.query, "count") % 900000);
    const std::string time = std::to_string(100 + pageHash(words.query, "time") % 900);

    std::string page = t.head.filled({{"title", title}, {"query", query}, {"queryUrl", queryUrl}});
    page += t.resultsHead.filled({{"count", count}, {"time", time}});
    for (int n = 1; n <= 3; ++n) {
        const std::string number = std::to_string(n);
        // Each of the three results gets its own mark, from the query and a label naming that
        // result.
        const std::string mark = pageHex(words.query, "result" + number, 8);
        page += t.result.filled({{"n", number}, {"mark", mark}, {"query", query}});
    }
    // Appended without escaping, so it lands in the page exactly as given, between the results and
    // the clearing break.
    page += words.filler;
    page += "<br clear=\"all\">\r\n";
    // An empty list leaves out the whole block, label included; the pager follows either way.
    if (!words.related.empty())
        page += relatedBlock(words.related);
    page += t.pager.filled({{"query", query}, {"queryUrl", queryUrl}});
    page += t.footer;
    return page;
}

std::string homePage2008()
{
    const Templates& t = templates();
    // A home page is the head with empty query fields, then the footer: no results, related block
    // or pager.
    return t.head.filled({{"title", t.homeTitle}, {"query", ""}, {"queryUrl", ""}}) + t.footer;
}

} // namespace kw::engine
