#include "functions/game_report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dict/text_codec.h"
#include "functions/game_pair_check.h"
#include "functions/game_parts.h"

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
// a time, so the report takes no memory in proportion to it. Without a
// file it only gathers, for rows of a batch composed beside others.
class HtmlText {
 public:
  explicit HtmlText(OutputFile* out) : out_(out) {}
  std::string html;

  // Writes what is gathered once it is large; false when a write failed.
  bool Flush(size_t above = 1u << 20) {
    if (out_ == nullptr || html.size() < above) return true;
    const bool ok = out_->Write(html);
    html.clear();
    return ok;
  }

  // GBK bytes as UTF-8 HTML text, in one walk: ASCII, which GBK leaves as
  // it is, is escaped straight from the text, and each run of other
  // characters between goes through the codec, cut where the codec cuts
  // characters (a lead byte takes the next byte whatever it is). Bytes that
  // are not GBK become U+FFFD, a control code its visible symbol.
  void Append(std::string_view gbk) {
    const auto* s = reinterpret_cast<const unsigned char*>(gbk.data());
    const size_t n = gbk.size();
    for (size_t i = 0; i < n;) {
      size_t j = i;
      if (s[i] < 0x80) {
        while (j < n && s[j] < 0x80 && j - i < kPiece) ++j;
        Escape(gbk.substr(i, j - i));
      } else {
        while (j < n && s[j] >= 0x80) j += s[j] >= 0x81 && s[j] <= 0xFE && j + 1 < n ? 2 : 1;
        Convert(gbk.substr(i, j - i));
      }
      i = j;
      Flush();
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
  static constexpr size_t kPiece = 64 * 1024;

  // Characters of GBK, none of them ASCII, a piece at a time.
  void Convert(std::string_view gbk) {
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

  // Written in place, with room for the longest replacement of each byte
  // ("&quot;"), rather than appended a few bytes at a time: text full of
  // tags is mostly replacements.
  void Escape(std::string_view utf8) {
    const size_t at = html.size();
    html.resize(at + utf8.size() * 6);
    char* o = html.data() + at;
    for (size_t i = 0; i < utf8.size(); ++i) {
      // Copied as they are scanned: between tags the runs are a few bytes.
      while (i < utf8.size() && kPlain[static_cast<unsigned char>(utf8[i])]) *o++ = utf8[i++];
      if (i == utf8.size()) break;
      const char c = utf8[i];
      const auto b = static_cast<unsigned char>(c);
      auto put = [&](std::string_view replacement) {
        std::memcpy(o, replacement.data(), replacement.size());
        o += replacement.size();
      };
      switch (c) {
        case '&':
          put("&amp;");
          break;
        case '<':
          put("&lt;");
          break;
        case '>':
          put("&gt;");
          break;
        case '"':
          put("&quot;");
          break;
        case '\r':
          put("\xE2\x86\xB5");  // a visible CR: the break itself comes with LF
          break;
        default:
          if (b < 0x20 && c != '\t' && c != '\n') {
            const char symbol[3] = {'\xE2', '\x90', static_cast<char>(0x80 + b)};  // U+2400 + b
            put({symbol, 3});
          } else {
            *o++ = c;
          }
      }
    }
    html.resize(static_cast<size_t>(o - html.data()));
  }

  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) plain[static_cast<size_t>(c)] = c >= 0x20 || c == '\t' || c == '\n';
    for (const char c : std::string_view("&<>\"")) plain[static_cast<unsigned char>(c)] = false;
    return plain;
  }();

  OutputFile* out_;
  GbkToUtf8 codec_;
  std::string utf8_;
};

// One row of the table; what a thread composing rows keeps between them.
struct RowComposer {
  explicit RowComposer(OutputFile* out) : text(out) {}
  HtmlText text;
  GamePairCheck check;
  std::vector<TokenSpan> engSpans, chiSpans;
  std::string reasons;

  bool Row(const StringDictRes& res, const ReportRow& row) {
    std::string& html = text.html;
    const std::string_view eng(res.eng, res.engLength), chi(res.chi, res.chiLength);
    check.Reset(eng, chi);
    check.DifferingTokens(row.checks, engSpans, chiSpans);
    html += "<tr data-checks=\"";
    bool first = true;
    for (unsigned k = 0; k < kReportChecks; ++k) {
      if ((row.checks & (1u << k)) == 0) continue;
      if (!first) html += ' ';
      html += std::to_string(k);
      first = false;
    }
    html += "\"><td>" + std::to_string(row.number) + "</td><td class=\"eng\">";
    text.AppendMarked(eng, engSpans);
    html += "</td><td class=\"chi\">";
    text.AppendMarked(chi, chiSpans);
    html += "</td><td class=\"problems\">";
    // One reason a line, without the CR that the texts show.
    reasons.assign(res.remark00, row.reasonsLength);
    reasons.erase(std::remove(reasons.begin(), reasons.end(), '\r'), reasons.end());
    text.Append(reasons);
    html += "</td></tr>\n";
    return text.Flush();
  }
};

// Rows go in batches composed on all the cores, but a row whose texts are
// larger than this is written alone, a piece at a time.
constexpr uint64_t kBatchBytes = 2u << 20;
constexpr uint32_t kBatchRows = 1u << 15;

uint64_t RowBytes(const StringDictRes& res, const ReportRow& row) {
  return uint64_t{res.engLength} + res.chiLength + row.reasonsLength + 64;
}

}  // namespace

bool WriteGameReport(OutputFile& out, std::span<const StringDictRes> flagged, std::span<const ReportRow> rows) {
  uint64_t counts[kReportChecks] = {};
  for (const ReportRow& row : rows)
    for (unsigned k = 0; k < kReportChecks; ++k)
      if (row.checks & (1u << k)) ++counts[k];
  std::string html(kHead);
  html += "<p class=\"counts\">有问题的资源：" + std::to_string(rows.size()) + "，显示：<span id=\"shown\">" +
          std::to_string(rows.size()) + "</span><br>\n<button data-check=\"\">全部</button>";
  for (unsigned k = 0; k < kReportChecks; ++k)
    html += "<button data-check=\"" + std::to_string(k) + "\">" + CheckName(k) + " <b class=\"count\">" +
            std::to_string(counts[k]) + "</b></button>";
  html +=
      "</p>\n<p><input id=\"search\" type=\"search\" placeholder=\"搜索ENG、CHI、问题\" size=\"40\"></p>\n"
      "<table><thead><tr><th>原编号</th><th>ENG</th><th>CHI</th><th>问题</th></tr></thead>\n<tbody id=\"rows\">\n";
  if (!out.Write(html)) return false;
  const auto count = static_cast<uint32_t>(std::min(rows.size(), flagged.size()));
  const unsigned cores = GameCores();
  std::vector<std::unique_ptr<RowComposer>> parts;
  for (unsigned p = 0; p < cores; ++p) parts.push_back(std::make_unique<RowComposer>(nullptr));
  RowComposer alone(&out);
  for (uint32_t from = 0; from < count;) {
    if (RowBytes(flagged[from], rows[from]) > kBatchBytes) {
      if (!alone.Row(flagged[from], rows[from]) || !alone.text.Flush(0)) return false;
      ++from;
      continue;
    }
    uint32_t to = from;
    for (uint64_t bytes = 0; to < count && to - from < kBatchRows; ++to) {
      const uint64_t row = RowBytes(flagged[to], rows[to]);
      if (row > kBatchBytes || bytes + row > kBatchBytes) break;
      bytes += row;
    }
    const unsigned used = GamePartsFor(to - from, cores);
    InGameParts(from, to, used, [&](unsigned part, uint32_t begin, uint32_t end) {
      parts[part]->text.html.clear();
      for (uint32_t i = begin; i < end; ++i) parts[part]->Row(flagged[i], rows[i]);
    });
    for (unsigned p = 0; p < used; ++p)
      if (!out.Write(parts[p]->text.html)) return false;
    from = to;
  }
  html = "</tbody></table>\n";
  html += kScript;
  return out.Write(html) && out.Ok();
}

}  // namespace px
