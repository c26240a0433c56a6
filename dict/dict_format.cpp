#include "dict/dict_format.h"

#include <cstdio>

#include "dict/string_dict.h"

namespace px {
namespace {

void AppendText(std::string& out, const char* text, uint32_t length) {
  if (text != nullptr && length > 0) out.append(text, length);
}

}  // namespace

void AppendEntry(std::string& out, uint32_t number, const StringDictRes& res) {
  char head[48];
  int n = std::snprintf(head, sizeof head, "\r\nkqmrt_res_No.%08u\r\n", number);
  out.append(head, static_cast<size_t>(n));
  out.append(marker::kEngStart);
  AppendText(out, res.eng, res.engLength);
  out.append("\r\n");
  out.append(marker::kEngEnd);
  out.append(marker::kChiStart);
  AppendText(out, res.chi, res.chiLength);
  out.append("\r\n");
  out.append(marker::kChiEnd);
  out.append(marker::kRemarkStart);
  AppendText(out, res.remark00, res.remark00Length);
  out.append("\r\n");
  out.append(marker::kRemarkEnd);
}

}  // namespace px
