// The one table behind the combo box, `pxdict list` and `pxdict help`: its
// properties, so that a new row is checked without a line here.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "catalogue/catalogue.h"
#include "runner/job.h"
#include "ui/cues.h"

namespace px::test {
namespace {

const DictFunction& Row(std::string_view number) {
  const DictFunction* row = FindFunctionByNumber(number);
  EXPECT_NE(row, nullptr) << number;
  return *row;
}

TEST(CatalogueTest, NumbersAreUniqueAndInComboOrder) {
  auto rows = FunctionCatalogue();
  std::set<std::string_view> seen;
  // The first release's rows (00 to 25, then 40 and 50) come first, the
  // later ones after them; each part ascends, so the numbers fall once.
  int falls = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    const DictFunction& row = rows[k];
    SCOPED_TRACE(std::string(row.number));
    ASSERT_EQ(row.number.size(), 2u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(row.number[0])) &&
                std::isdigit(static_cast<unsigned char>(row.number[1])));
    EXPECT_TRUE(seen.insert(row.number).second);
    if (k > 0 && row.number < rows[k - 1].number) ++falls;
    EXPECT_EQ(FindFunctionByNumber(row.number), &row);
    EXPECT_EQ(IndexOf(row), static_cast<int>(k));
  }
  EXPECT_LE(falls, 1);
  for (std::string_view first : {"00", "25", "40", "50"}) EXPECT_LT(IndexOf(Row(first)), IndexOf(Row("41")));
  EXPECT_EQ(FindFunctionByNumber("26"), nullptr);
}

TEST(CatalogueTest, EveryRowHasItsTitleHelpAndRule) {
  for (const DictFunction& row : FunctionCatalogue()) {
    SCOPED_TRACE(std::string(row.number));
    // Titles and help texts both open with the function's own number.
    const std::string prefix = "功能号" + std::string(row.number) + "：";
    EXPECT_TRUE(row.title.starts_with(prefix));
    EXPECT_TRUE(row.help.starts_with(prefix));
    EXPECT_EQ(row.title.find('\n'), std::string_view::npos);
    ASSERT_NE(row.job, nullptr);
    EXPECT_NE(row.job->body, nullptr);
    EXPECT_NE(row.job->spec.done, nullptr);
    // Every dictionary output has the title lines of its header.
    const OutputKind output = row.job->spec.output;
    if (output == OutputKind::DictionaryGbk || output == OutputKind::DictionaryUtf8) {
      EXPECT_TRUE(row.job->spec.header != nullptr && std::string_view(row.job->spec.header).starts_with(prefix));
    }
  }
}

// Edit 1003 shows where a function takes something there, and its grey cue
// says what, exactly where it shows; a dictionary 02 can be browsed for.
TEST(CatalogueTest, WhatEdit1003TakesIsShownAndCuedThere) {
  for (const DictFunction& row : FunctionCatalogue()) {
    SCOPED_TRACE(std::string(row.number));
    EXPECT_EQ(row.inputsShown & (kDict01Edit | kDict01Browse), kDict01Edit | kDict01Browse);
    const bool shown = (row.inputsShown & kDict02Edit) != 0;
    const Dict02Role role = row.job->spec.dict02;
    if (role != Dict02Role::None) {
      EXPECT_TRUE(shown);
    }
    if (role == Dict02Role::Dictionary || role == Dict02Role::OptionalDictionary) {
      EXPECT_NE(row.inputsShown & kDict02Browse, 0u);
    }
    if (!shown) {
      EXPECT_EQ(row.inputsShown & kDict02Browse, 0u);
      EXPECT_TRUE(row.dict02Cue.empty());
    }
    EXPECT_EQ(ui::Dict02Cue(row).empty(), !shown);
  }
  EXPECT_EQ(ui::Dict02Cue(Row("02")), "字典02文件");
  EXPECT_EQ(ui::Dict02Cue(Row("43")), "字典02文件（可不填）");
  EXPECT_EQ(ui::Dict02Cue(Row("22")), "字节数");
}

// A function that reads something other than a dictionary file says what in
// its Open dialog's filter.
TEST(CatalogueTest, OnlyRowsWithALoaderOfTheirOwnBrowseForOtherFiles) {
  for (const DictFunction& row : FunctionCatalogue()) {
    SCOPED_TRACE(std::string(row.number));
    const bool ownLoader = row.job->spec.loadDict01 != nullptr;
    EXPECT_EQ(!row.dict01Filter.label.empty(), ownLoader);
    EXPECT_EQ(!row.dict01Filter.patterns.empty(), ownLoader);
  }
  EXPECT_EQ(Row("43").dict01Filter.label, "Excel文件（*.xls;*.xml;*.xlsx）");
  EXPECT_EQ(Row("43").dict01Filter.patterns, "*.xls;*.xml;*.xlsx");
  EXPECT_EQ(Row("52").dict01Filter.label, "翻译交换文件（*.po;*.xlf;*.xliff;*.tmx）");
  EXPECT_EQ(Row("52").dict01Filter.patterns, "*.po;*.xlf;*.xliff;*.tmx");
}

TEST(CatalogueTest, TextsKeepTheirBackslashesQuotesAndLineBreaks) {
  // A backslash before x stays a backslash; a quote in a help text stays a quote.
  EXPECT_EQ(Row("10").title, "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。");
  EXPECT_NE(Row("12").help.find("“.,\"'”"), std::string_view::npos);
  EXPECT_NE(Row("19").help.find("\\x09 \\x0A \\x0D"), std::string_view::npos);
  EXPECT_EQ(Row("00").help, "功能号00：整理资源，去前后空格、查重、排序。\r\n");
  // The one help text written with bare line feeds keeps them.
  EXPECT_NE(Row("25").help.find("源文件不做改动。\n\n有效资源"), std::string_view::npos);
}

}  // namespace
}  // namespace px::test
