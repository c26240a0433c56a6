#include "functions/game_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dict/text_codec.h"
#include "functions/game_pair_check.h"

namespace px {
namespace {

// The pair checks are named in their table; these two look at the whole
// dictionary.
const char* CheckName(unsigned check) {
  if (check < kGameCheckCount) return kGameCheckRows[check].reportName;
  return check == kGlossaryBit ? "术语" : "同一ENG多种翻译";
}

constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>检查资源的结果</title>
<style>
body{font-family:sans-serif;margin:1em}
table{border-collapse:collapse;width:100%}
td,th{border:1px solid #ccc;padding:4px;vertical-align:top;white-space:pre-wrap;word-break:break-word}
th{background:#eee}
mark{background:#ffb3b3;outline:1px solid #c00}
.counts button{margin:2px}
.counts button.on{background:#36c;color:#fff}
tr[hidden]{display:none}
</style></head><body>
<h1>检查资源的结果</h1>
)";

constexpr std::string_view kScript = R"(<script>
// The filter is the page's address (#check=N), so that it can be shared and
// a reload keeps it; the search box narrows what the filter shows.
(function () {
  const rows = Array.from(document.querySelectorAll('#rows tr'));
  const search = document.getElementById('search');
  const buttons = Array.from(document.querySelectorAll('.counts button'));
  function apply() {
    const m = /check=(\d+)/.exec(location.hash);
    const check = m ? m[1] : null;
    const words = search.value.trim().toLowerCase();
    let shown = 0;
    for (const row of rows) {
      const ok = (check === null || row.dataset.checks.split(' ').includes(check)) &&
                 (words === '' || row.textContent.toLowerCase().includes(words));
      row.hidden = !ok;
      if (ok) ++shown;
    }
    for (const b of buttons) b.classList.toggle('on', b.dataset.check === (check === null ? '' : check));
    document.getElementById('shown').textContent = shown;
  }
  for (const b of buttons)
    b.addEventListener('click', () => { location.hash = b.dataset.check === '' ? '' : 'check=' + b.dataset.check; });
  search.addEventListener('input', apply);
  window.addEventListener('hashchange', apply);
  apply();
})();
</script>
</body></html>
)";

// Writes as it goes: a text of 100 MB is converted and escaped a piece at
// a time, so the report takes no memory in proportion to it.
class HtmlText {
 public:
  explicit HtmlText(OutputFile& out) : out_(out) {}
  std::string html;

  // Writes what is gathered once it is large; false when a write failed.
  bool Flush(size_t above = 1u << 20) {
    if (html.size() < above) return true;
    const bool ok = out_.Write(html);
    html.clear();
    return ok;
  }

  // GBK bytes as UTF-8 HTML text; bytes that are not GBK become U+FFFD, a
  // control code its visible symbol.
  void Append(std::string_view gbk) {
    constexpr size_t kPiece = 64 * 1024;
    while (!gbk.empty()) {
      CodecFault fault{};
      const bool faulty = codec_.FindFault(gbk, &fault);
      std::string_view clean = gbk.substr(0, faulty ? fault.at : gbk.size());
      while (!clean.empty()) {
        utf8_.resize(std::min(clean.size(), kPiece + 4) * GbkToUtf8::kGrowth);
        const CodecStep step = codec_.Convert(clean, std::min(clean.size(), kPiece), utf8_.data());
        Escape({utf8_.data(), step.written});
        clean.remove_prefix(step.taken);
        Flush();
      }
      if (!faulty) break;
      html += "\xEF\xBF\xBD";
      gbk.remove_prefix(fault.at + fault.length);
    }
  }
  void AppendMarked(std::string_view gbk, const std::vector<TokenSpan>& spans) {
    size_t at = 0;
    for (const TokenSpan& span : spans) {
      if (span.begin < at || span.end > gbk.size()) continue;
      Append(gbk.substr(at, span.begin - at));
      html += "<mark>";
      Append(gbk.substr(span.begin, span.end - span.begin));
      html += "</mark>";
      at = span.end;
      Flush();
    }
    Append(gbk.substr(at));
  }

 private:
  void Escape(std::string_view utf8) {
    for (const char c : utf8) {
      const auto b = static_cast<unsigned char>(c);
      switch (c) {
        case '&':
          html += "&amp;";
          break;
        case '<':
          html += "&lt;";
          break;
        case '>':
          html += "&gt;";
          break;
        case '"':
          html += "&quot;";
          break;
        case '\r':
          html += "\xE2\x86\xB5";  // a visible CR: the break itself comes with LF
          break;
        default:
          if (b < 0x20 && c != '\t' && c != '\n') {
            const unsigned char symbol[3] = {0xE2, 0x90, static_cast<unsigned char>(0x80 + b)};  // U+2400 + b
            html.append(reinterpret_cast<const char*>(symbol), 3);
          } else {
            html += c;
          }
      }
    }
  }

  OutputFile& out_;
  GbkToUtf8 codec_;
  std::string utf8_;
};

}  // namespace

bool WriteGameReport(OutputFile& out, std::span<const StringDictRes> flagged, std::span<const ReportRow> rows) {
  uint64_t counts[kReportChecks] = {};
  for (const ReportRow& row : rows)
    for (unsigned k = 0; k < kReportChecks; ++k)
      if (row.checks & (1u << k)) ++counts[k];
  HtmlText text(out);
  std::string& html = text.html;
  html = kHead;
  html += "<p class=\"counts\">有问题的资源：" + std::to_string(rows.size()) + "，显示：<span id=\"shown\">" +
          std::to_string(rows.size()) + "</span><br>\n<button data-check=\"\">全部</button>";
  for (unsigned k = 0; k < kReportChecks; ++k)
    html += "<button data-check=\"" + std::to_string(k) + "\">" + CheckName(k) + " <b class=\"count\">" +
            std::to_string(counts[k]) + "</b></button>";
  html +=
      "</p>\n<p><input id=\"search\" type=\"search\" placeholder=\"搜索ENG、CHI、问题\" size=\"40\"></p>\n"
      "<table><thead><tr><th>原编号</th><th>ENG</th><th>CHI</th><th>问题</th></tr></thead>\n<tbody id=\"rows\">\n";
  GamePairCheck check;
  std::vector<TokenSpan> engSpans, chiSpans;
  std::string reasons;
  for (size_t i = 0; i < rows.size() && i < flagged.size(); ++i) {
    const StringDictRes& res = flagged[i];
    const std::string_view eng(res.eng, res.engLength), chi(res.chi, res.chiLength);
    check.Reset(eng, chi);
    check.DifferingTokens(rows[i].checks, engSpans, chiSpans);
    html += "<tr data-checks=\"";
    bool first = true;
    for (unsigned k = 0; k < kReportChecks; ++k) {
      if ((rows[i].checks & (1u << k)) == 0) continue;
      if (!first) html += ' ';
      html += std::to_string(k);
      first = false;
    }
    html += "\"><td>" + std::to_string(rows[i].number) + "</td><td class=\"eng\">";
    text.AppendMarked(eng, engSpans);
    html += "</td><td class=\"chi\">";
    text.AppendMarked(chi, chiSpans);
    html += "</td><td class=\"problems\">";
    // One reason a line, without the CR that the texts show.
    reasons.assign(res.remark00, rows[i].reasonsLength);
    reasons.erase(std::remove(reasons.begin(), reasons.end(), '\r'), reasons.end());
    text.Append(reasons);
    html += "</td></tr>\n";
    if (!text.Flush()) return false;
  }
  html += "</tbody></table>\n";
  html += kScript;
  return text.Flush(0) && out.Ok();
}

}  // namespace px
