// The summary line of every function, on one small dictionary: its counts
// agree with what the run wrote, and no function of the catalogue is left
// without one.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "runner/summary.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/merge_lookup/";
constexpr const char* kDict02 = "DICT02";  // stands for dictionary 02's path

// The six entries of dict01.txt, ENG / CHI / Remark00:
//   "  Start Game  " / 开始 / r0     "start game" / 开始游戏 / -
//   "Open" / - / note                 - / 空 / -
//   "Open" / x / -                    "open" / - / Open
// dict02.txt: Load, Open, "Quit ", Start Game, Zoom (no CHI), zz; no remarks.
struct Case {
  const char* number;
  const char* param;  // edit 1003
  int written;        // entries of the output dictionary; -1: no dictionary
  const char* summary;
};

const Case kCases[] = {
    {"01", "", 2, "读入 6 条，保留 2 条，删除 4 条"},
    {"02", kDict02, 6, "写出 6 条，有CHI 5 条，CHI为空 1 条"},
    // Only an ENG equal to its CHI is cleared; none here.
    {"03", "", 6, "写出 6 条，修改 0 条"},
    // "Start Game" (trimmed) and both "Open"; case matters.
    // Of the three own CHI texts, "Open"'s two are replaced and 开始 lost.
    {"04", kDict02, 6, "读入 6 条，翻译 3 条，未翻译 3 条，原有CHI被清空 2 条，被替换为不同的 2 条"},
    // The three CHI texts with a double-byte character.
    {"05", "2A", 6, "写出 6 条，修改 3 条"},
    {"06", "", 6, "写出 6 条，修改 0 条"},
    {"07", "", 6, "写出 6 条，修改 3 条"},
    {"08", "", 6, "写出 6 条，修改 5 条"},
    // The two empty CHI texts beside an ENG.
    {"09", "", 6, "写出 6 条，修改 2 条"},
    {"10", "", 6, "写出 6 条，修改 0 条"},
    {"11", "", 6, "写出 6 条，修改 0 条"},
    // Only entry 4's CHI holds the listed byte.
    {"12", "x", 6, "写出 6 条，修改 1 条"},
    {"13", kDict02, 3, "读入 6 条，挑出 3 条，未挑出 3 条"},
    {"14", kDict02, 4, "读入 6 条，挑出 4 条，未挑出 2 条"},
    {"15", "X", 6, "写出 6 条，修改 3 条"},
    {"16", "X", 6, "写出 6 条，修改 0 条"},
    {"17", "X", 6, "写出 6 条，修改 3 条"},
    // The empty ENG is left out; both "Open" are marked.
    {"18", "", 5, "读入 6 条，写出 5 条，标记为重复 2 条，ENG为空而略去 1 条"},
    {"19", "", -1, "读入 6 条，导出 5 条，ENG为空而略去 1 条"},
    {"20", "", 3, "读入 6 条，保留 3 条，删除 3 条"},
    {"21", "", 1, "读入 6 条，挑出 1 条，未挑出 5 条"},
    {"22", "5", 2, "读入 6 条，挑出 2 条，未挑出 4 条"},
    {"23", "5", 1, "读入 6 条，挑出 1 条，未挑出 5 条"},
    // Dictionary 02's remarks are empty, and an empty key drops every entry.
    {"24", kDict02, 0, "读入 6 条，保留 0 条，删除 6 条"},
    {"25", "ENG", 5, "读入 6 条，保留 5 条，删除 1 条"},
    {"50", "", -1, "写出记录 6 条"},
    {"41", "", 6, "转换 6 条"},
    // Entries with a CHI are checked; the blanks around "Start Game" are lost.
    {"44", "", 1, "读入 6 条，检查 4 条，有问题 1 条，CHI为空而未查 2 条"},
    // Four entries have a CHI of their own; "Open" is in dictionary 02, and
    // "open" is 75 % like it.
    {"45", kDict02, 6, "读入 6 条，原有翻译 4 条，完全匹配 1 条，模糊匹配 1 条（其中未填入 0 条），未匹配 0 条"},
    // Without numbers, by ENG byte for byte: dictionary 02's "Open" gives
    // both "Open" their CHI; its other five find nothing.
    {"46", kDict02, 6, "读入 6 条，合并 2 条，其中CHI有改动 2 条，字典02中没有对应的 5 条"},
    // The parts are named after the chosen path; none is at it.
    {"47", "4", -1, "读入 6 条，分为 2 个文件，每个最多 4 条"},
    {"48", kDict02, 12, "写出 12 条（字典01 6 条，字典02 6 条）"},
};

std::vector<std::string> Line(const std::string& counts) { return {"结果：" + counts + "。\r\n"}; }

TEST(SummaryTest, EveryFunctionCountsWhatItWrote) {
  std::set<std::string> covered;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    covered.insert(c.number);
    WorkerRun run;
    WriteFileBytes(run.source, ReadFileBytes(kData + "dict01.txt"));
    run.port.dict02 = c.param == kDict02 ? kData + "dict02.txt" : c.param;
    run.Run(Worker{c.number});
    EXPECT_EQ(run.port.summaries, Line(c.summary));
    if (c.written >= 0) {
      EXPECT_EQ(run.OutputEntries().size(), static_cast<size_t>(c.written));
    }
  }

  {
    SCOPED_TRACE("00");
    covered.insert("00");
    WorkerRun run;
    WriteFileBytes(run.source, ReadFileBytes(std::string(PXDICT_TEST_DATA) + "/trim_sort/input.txt"));
    run.Run(Worker{"00"});
    // Two of the eleven have no ENG; of the two repeats, both carry a CHI
    // other than the one kept.
    EXPECT_EQ(run.port.summaries, Line("读入 11 条，ENG为空而略去 2 条，重复而略去 2 条，其中CHI与保留的不同 2 条，"
                                       "每个文件写出 7 条"));
  }

  // The round trip: 41's output through 40, 43 and 42.
  {
    SCOPED_TRACE("40 43 42");
    WorkerRun toUtf8;
    WriteFileBytes(toUtf8.source, ReadFileBytes(kData + "dict01.txt"));
    toUtf8.Run(Worker{"41"});
    const std::string utf8 = toUtf8.output;
    struct Step {
      const char* number;
      std::string source;
      std::string param;
      const char* summary;
    };
    WorkerRun workbook;
    workbook.port.dict01 = utf8;
    workbook.output = workbook.dir.File("book.xls");
    workbook.port.savePath = workbook.output;
    workbook.Run(Worker{"40"});
    EXPECT_EQ(workbook.port.summaries, Line("写出 6 条，共 6 行，分 1 个工作表"));
    const Step steps[] = {
        {"43", workbook.output, "", "写出 6 条，来自 1 个工作表"},
        {"43", workbook.output, utf8, "写出 6 条，来自 1 个工作表，CHI有改动 0 条"},
        {"42", utf8, "", "转换 6 条"},
    };
    for (const Step& step : steps) {
      covered.insert(step.number);
      WorkerRun run;
      run.port.dict01 = step.source;
      run.port.dict02 = step.param;
      run.Run(Worker{step.number});
      EXPECT_EQ(run.port.summaries, Line(step.summary));
      EXPECT_EQ(run.OutputEntries().size(), 6u);
    }
    covered.insert("40");
  }

  // 51's files, read back by 52 with and without the exported dictionary.
  // Entries 1 and 5 ("Open", "open") have no CHI: TMX leaves them out.
  {
    SCOPED_TRACE("51 52");
    const struct {
      const char* extension;
      const char* exported;
      const char* withReference;
      const char* without;
      size_t withoutCount;
    } formats[] = {
        {"po", "写出 6 个单元，CHI为空 2 个", "读入 6 个单元，CHI有改动 0 个", "读入 6 个单元", 6},
        {"xlf", "写出 6 个单元，CHI为空 2 个", "读入 6 个单元，CHI有改动 0 个", "读入 6 个单元", 6},
        {"tmx", "写出 4 个单元，CHI为空未写出 2 个", "读入 4 个单元，CHI有改动 0 个", "读入 4 个单元", 4},
    };
    for (const auto& f : formats) {
      SCOPED_TRACE(f.extension);
      WorkerRun exported;
      WriteFileBytes(exported.source, ReadFileBytes(kData + "dict01.txt"));
      exported.output = exported.dir.File(std::string("out.") + f.extension);
      exported.port.savePath = exported.output;
      exported.Run(Worker{"51"});
      EXPECT_EQ(exported.port.summaries, Line(f.exported));
      for (const bool reference : {true, false}) {
        WorkerRun run;
        run.port.dict01 = exported.output;
        run.port.dict02 = reference ? exported.source : "";
        run.Run(Worker{"52"});
        EXPECT_EQ(run.port.summaries, Line(reference ? f.withReference : f.without));
        EXPECT_EQ(run.OutputEntries().size(), reference ? 6u : f.withoutCount);
      }
    }
    covered.insert("51");
    covered.insert("52");
  }

  for (const DictFunction& row : FunctionCatalogue())
    EXPECT_TRUE(covered.count(std::string(row.number))) << "no summary case for function " << row.number;
}

// Counts that are parts of the one before them go in brackets after it.
TEST(SummaryTest, PartsOfACountInBrackets) {
  EXPECT_EQ(SummaryLine({{"写出", 9}, {"字典01", 5, "条", true}, {"字典02", 4, "条", true}}),
            "结果：写出 9 条（字典01 5 条，字典02 4 条）。\r\n");
  EXPECT_EQ(SummaryLine({{"读入", 9}, {"模糊匹配", 3}, {"其中未填入", 1, "条", true}, {"未匹配", 2}}),
            "结果：读入 9 条，模糊匹配 3 条（其中未填入 1 条），未匹配 2 条。\r\n");
}

// A run that stops before writing has nothing to sum up.
TEST(SummaryTest, NoSummaryWithoutOutput) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "dict01.txt"));
  run.port.answerYes = false;
  run.Run(Worker{"07"});
  EXPECT_TRUE(run.port.summaries.empty());
  run.port.answerYes = true;
  run.port.dict02 = "not a number";
  run.Run(Worker{"22"});
  EXPECT_TRUE(run.port.summaries.empty());
}

}  // namespace
}  // namespace px::test
