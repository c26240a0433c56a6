// The one table behind the combo box, `pxdict list` and `pxdict help`.

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"

namespace px::test {
namespace {

TEST(CatalogueTest, HasAllRowsInComboOrder) {
  auto rows = FunctionCatalogue();
  ASSERT_EQ(rows.size(), 38u);
  const char* numbers[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12",
                           "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25",
                           "40", "50", "51", "52", "41", "42", "43", "44", "45", "46", "47", "48"};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(IndexOf(rows[i]), static_cast<int>(i));
    EXPECT_EQ(rows[i].number, numbers[i]);
    // Titles and help texts both open with the function's own number.
    std::string prefix = std::string("功能号") + numbers[i] + "：";
    EXPECT_EQ(rows[i].title.substr(0, prefix.size()), prefix);
    EXPECT_EQ(rows[i].help.substr(0, prefix.size()), prefix);
    EXPECT_NE(rows[i].job, nullptr);
    EXPECT_EQ(rows[i].inputsShown & (kDict01Edit | kDict01Browse), kDict01Edit | kDict01Browse);
  }
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("40")), 26);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("50")), 27);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("51")), 28);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("52")), 29);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("43")), 32);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("44")), 33);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("45")), 34);
  EXPECT_EQ(IndexOf(*FindFunctionByNumber("48")), 37);
  EXPECT_EQ(FindFunctionByNumber("26"), nullptr);
}

TEST(CatalogueTest, InputsShownPerRow) {
  auto rows = FunctionCatalogue();
  const InputSet both = kDict01Edit | kDict01Browse;
  const InputSet withParam = both | kDict02Edit;
  const InputSet withDict02 = withParam | kDict02Browse;
  for (int i : {0, 1, 3, 7, 8, 9, 10, 11, 18, 19, 20, 21, 26, 27, 28, 30, 31})
    EXPECT_EQ(rows[i].inputsShown, both) << i;
  for (int i : {12, 15, 16, 17, 22, 23, 36}) EXPECT_EQ(rows[i].inputsShown, withParam) << i;
  for (int i : {2, 4, 5, 6, 13, 14, 24, 25, 29, 32, 33, 34, 35, 37}) EXPECT_EQ(rows[i].inputsShown, withDict02) << i;
}

TEST(CatalogueTest, OnlyTheImportsBrowseForOtherFiles) {
  auto rows = FunctionCatalogue();
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].dict01Filter.label.empty() && rows[i].dict01Filter.patterns.empty(), i != 29 && i != 32) << i;
  EXPECT_EQ(rows[29].dict01Filter.label, "翻译交换文件（*.po;*.xlf;*.xliff;*.tmx）");
  EXPECT_EQ(rows[29].dict01Filter.patterns, "*.po;*.xlf;*.xliff;*.tmx");
  EXPECT_EQ(rows[32].dict01Filter.label, "Excel文件（*.xls;*.xml;*.xlsx）");
  EXPECT_EQ(rows[32].dict01Filter.patterns, "*.xls;*.xml;*.xlsx");
}

TEST(CatalogueTest, TextsKeepTheirBackslashesQuotesAndLineBreaks) {
  auto rows = FunctionCatalogue();
  // A backslash before x stays a backslash; a quote in a help text stays a quote.
  EXPECT_EQ(rows[10].title, "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。");
  EXPECT_NE(rows[12].help.find("“.,\"'”"), std::string_view::npos);
  EXPECT_NE(rows[19].help.find("\\x09 \\x0A \\x0D"), std::string_view::npos);
  EXPECT_EQ(rows[0].help, "功能号00：整理资源，去前后空格、查重、排序。\r\n");
  // The one help text written with bare line feeds keeps them.
  EXPECT_NE(rows[25].help.find("源文件不做改动。\n\n有效资源"), std::string_view::npos);
}

}  // namespace
}  // namespace px::test
