#include "workbook/workbook_rows.h"

#include "dict/format.h"

namespace px {

std::string CellTooLongReason(uint32_t column) {
  std::string name;
  for (uint32_t c = column; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return Format("%s列单元格的字符数量大于%u个！Excel单个格子中最多保存%u个字符！", name.c_str(), kMostCellUnits,
                kMostCellUnits);
}

uint64_t MostXmlBytes(uint64_t mostTextBytes) {
  if (mostTextBytes > (UINT64_MAX - kLeastXmlBound) / kXmlBytesPerTextByte) return UINT64_MAX;
  return kLeastXmlBound + kXmlBytesPerTextByte * mostTextBytes;
}

std::string XmlTooLargeReason(uint64_t mostXmlBytes) {
  return Format("工作簿的 XML 共大于 %llu 字节，不是导出的工作簿。", static_cast<unsigned long long>(mostXmlBytes));
}

}  // namespace px
