// Functions 47 and 48: the parts' names and sizes, all parts or none, the
// load limit, and a dictionary split and joined again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dict/output_file.h"
#include "functions/split_join.h"
#include "runner/job.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

// PXDICT_TEST_DATA must be a string literal set by the build. The slash at the end lets a test
// append a bare file name.
const std::string kData = std::string(PXDICT_TEST_DATA) + "/split_join/";

// The whole text has to be digits: a sign, blank, comma or exponent gives an empty optional, and
// so does a value of zero however many zeros spell it. Leading zeros are allowed, so "007" is 7. A
// number too big for 32 bits is not refused but held at the maximum: "99999999999" gives
// 4294967295.
TEST(SplitJoinRules, PartSizeIsDecimalDigitsAboveZero) {
  struct Case {
    const char* text;
    std::optional<uint32_t> size;
  };
  const Case cases[] = {
      {"1", 1},
      {"1000", 1000},
      {"007", 7},
      {"4294967295", 4294967295u},
      {"99999999999", 4294967295u},
      {"0", {}},
      {"000", {}},
      {"", {}},
      {" 5", {}},
      {"5 ", {}},
      {"-5", {}},
      {"+5", {}},
      {"5e3", {}},
      {"1,000", {}},
      {"\xa3\xb5", {}},  // full-width 5
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePartSize(c.text), c.size) << c.text;
}

// The width of the number follows the count of parts, not the part's own number, so all names of
// one split are equally long and sort in order: part 7 of 100 is "007", part 3 of 5 is "03". The
// extension starts at the last dot of the file name alone, so the dot in "dir.v2/game" is not
// taken for one, nor is the dot that begins ".txt".
TEST(SplitJoinRules, PartsAreNamedBeforeTheExtension) {
  struct Case {
    const char* path;
    // k counts from 1 up to and including parts.
    uint32_t k, parts;
    const char* name;
  };
  const Case cases[] = {
      {"game.txt", 1, 2, "game.01.txt"},
      {"game.txt", 12, 99, "game.12.txt"},
      {"game.txt", 7, 100, "game.007.txt"},
      {"game.txt", 999, 999, "game.999.txt"},
      {"game", 3, 5, "game.03"},
      {"my.game.txt", 2, 2, "my.game.02.txt"},
      {"dir.v2/game", 1, 2, "dir.v2/game.01"},
      {"dir/.txt", 1, 2, "dir/.txt.01"},
      // Dots that end a name are dropped, as Windows drops them.
      {"game.", 1, 2, "game.01"},
      {"dir.v2/game.txt..", 2, 2, "dir.v2/game.02.txt"},
      {"dir/.txt.", 1, 2, "dir/.txt.01"},
      {"/abs/dir/game.dict.txt", 10, 10, "/abs/dir/game.dict.10.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(PartPath(c.path, c.k, c.parts), c.name) << c.path;
}

// What follows the last slash must hold something other than dots. "game." passes because a name
// remains once its last dot is dropped; "..." and "dir/" leave nothing to put a number on.
TEST(SplitJoinRules, APathNamesPartsOnlyWithAName) {
  for (const char* path : {"game.txt", "game", "game.", ".txt", "dir.v2/game", "a/b/.x"})
    EXPECT_TRUE(HasPartName(path)) << path;
  for (const char* path : {"", ".", "..", "...", "dir/", "dir/.", "dir/..", "/"})
    EXPECT_FALSE(HasPartName(path)) << path;
}

// The result is a whole vector, so comparing it with a run's summaries also checks that exactly
// one summary was given.
std::vector<std::string> Line(const std::string& counts) { return {"结果：" + counts + "。\r\n"}; }

// Five entries at two to a file make three parts of 2, 2 and 1 entries, the last taking the
// remainder.
TEST(SplitJoinTest, SplitWritesTheGoldenPartsAndLogsThem) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.output = run.dir.File("part.txt");
  run.port.savePath = run.output;
  // For function 47 the second dictionary's field carries the part size as text; for 48 it carries
  // a path.
  run.port.dict02 = "2";
  run.Run(Worker{"47"});
  std::string parts;
  for (const char* k : {"01", "02", "03"}) {
    const std::string path = run.dir.File(std::string("part.") + k + ".txt");
    // The output holds times that change with each run, so they are masked before the comparison;
    // the golden files are stored in the masked form.
    EXPECT_EQ(MaskTimes(ReadFileBytes(path)), ReadFileBytes(kData + "expected.47." + k + ".txt")) << k;
    // k is a plain char pointer, so one side has to be a std::string for the texts to be compared
    // and not the addresses.
    parts += "  " + path + "：" + (k == std::string("03") ? "1" : "2") + "条资源\r\n";
  }
  // The chosen path only lends its name to the parts; no file may appear at the path itself.
  EXPECT_FALSE(FileExists(run.output));
  const std::string done = "分割字典 完成！\r\n第一个文件：" + run.dir.File("part.01.txt") + "\r\n文件数量：3\r\n";
  // Comparing the entire log fixes the order too: the loaded count, the start, one line for each
  // part, the saving notice, then the closing text.
  EXPECT_EQ(run.port.log, "资源数量：5\r\n开始 整理资源，把字典01分成多个字典文件 ……\r\n" + parts +
                              "正在保存内存数据到文件中，请等待……\r\n" + done);
  EXPECT_EQ(run.port.summaries, Line("读入 5 条，分为 3 个文件，每个最多 2 条"));
  // The first message is the question before the work, the second the closing report. The
  // assertion stops the test here, as the next lines index both.
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把字典01分成多个字典文件 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(run.dir.Path()))
    names.push_back(item.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared. The
  // list being complete also shows that no temporary file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"part.01.txt", "part.02.txt", "part.03.txt", "source.txt"}));
}

TEST(SplitJoinTest, SplitRefusesBeforeWriting) {
  const std::vector<Entry> thousand = NumberedEntries(1000);
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    const char* param;
    const char* sourceName;  // dictionary 01's file name
    const char* caption;
    const char* message;
    // True when the refusal needs the entry count or the part names and so comes after the load
    // and the question, which makes two messages. A bad part size is found earlier and gives one.
    bool loaded;
  };
  // The sums behind the last two cases: 1000 entries at 1 each need 1000 parts, one over the
  // maximum, and 1000 at 500 each make two parts, the second of which is named part.02.txt, just
  // like the source.
  const Case cases[] = {
      {"not a number, refused before the load", thousand, "ten", "d.txt", "错误",
       "每个文件的资源数量不合法，只能输入大于0的半角十进制数字。", false},
      {"zero", thousand, "0", "d.txt", "错误", "每个文件的资源数量不合法，只能输入大于0的半角十进制数字。", false},
      {"more than 999 parts", thousand, "1", "d.txt", "错误",
       "分为1000个文件太多了，最多999个，请加大每个文件的资源数量！没有输出文件！\r\n", true},
      // The chosen path is not the source, but a part's would be.
      {"a part would replace the source", thousand, "500", "part.02.txt", "提示",
       "保存后的新资源文件不能是来源文件！！！\n\n即：必须保存为新文件！！！防止丢失原版资源！！！", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerRun run;
    run.source = run.dir.File(c.sourceName);
    // The source was renamed on the line before, so the path the job reads has to be set again to
    // match.
    run.port.dict01 = run.source;
    run.output = run.dir.File("part.txt");
    run.port.savePath = run.output;
    WriteFileBytes(run.source, DictBytes(c.entries));
    // Kept to show after the run that a refusal leaves the source unchanged byte for byte.
    const std::string before = ReadFileBytes(run.source);
    run.port.dict02 = c.param;
    run.Run(Worker{"47"});
    ASSERT_FALSE(run.port.messages.empty());
    EXPECT_EQ(run.port.messages.back().caption, c.caption);
    EXPECT_EQ(run.port.messages.back().text, c.message);
    // Refused before the load: no question either.
    EXPECT_EQ(run.port.messages.size(), c.loaded ? 2u : 1u);
    EXPECT_EQ(ReadFileBytes(run.source), before);
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(run.dir.Path())) files += item.exists();
    EXPECT_EQ(files, 1u);  // the source alone
    EXPECT_TRUE(run.port.summaries.empty());
  }
}

// The chosen path only names the parts: a dictionary's own name may be
// chosen to split it, the source staying as it was.
TEST(SplitJoinTest, SplitTakesTheSourcesOwnNameForItsParts) {
  WorkerRun run;
  run.source = run.dir.File("game.txt");
  run.port.dict01 = run.source;
  run.output = run.source;
  run.port.savePath = run.output;
  // This form of Run takes the entries of dictionary 01 and the text of the second field, so the
  // test need not write the source itself.
  run.Run(Worker{"47"}, NumberedEntries(3), "2");
  EXPECT_EQ(run.port.summaries, Line("读入 3 条，分为 2 个文件，每个最多 2 条"));
  EXPECT_EQ(ReadFileBytes(run.source), DictBytes(NumberedEntries(3)));
  EXPECT_TRUE(FileExists(run.dir.File("game.01.txt")));
  EXPECT_TRUE(FileExists(run.dir.File("game.02.txt")));
}

// A chosen path that names a folder has no name for the parts to take:
// they would be hidden files (".01") inside it.
TEST(SplitJoinTest, SplitRefusesAFolderAsTheChosenPath) {
  // The part size of "1" is valid for three entries, so the path is the one thing left to refuse.
  for (const char* name : {"", ".", ".."}) {
    SCOPED_TRACE(name);
    WorkerRun run;
    run.output = run.dir.File(name);
    run.port.savePath = run.output;
    run.Run(Worker{"47"}, NumberedEntries(3), "1");
    ASSERT_FALSE(run.port.messages.empty());
    EXPECT_EQ(run.port.messages.back().text, "保存的文件名不合法：" + run.output +
                                                 "\r\n各个文件的名字是在它的扩展名前面加上编号，请选择一个文件名"
                                                 "（不是文件夹）！没有输出文件！\r\n");
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(run.dir.Path())) files += item.exists();
    EXPECT_EQ(files, 1u);  // the source alone
    EXPECT_TRUE(run.port.summaries.empty());
  }
}

// A part that cannot be put in place keeps every part from its target.
TEST(SplitJoinTest, SplitPutsAllPartsInPlaceOrNone) {
  WorkerRun run;
  run.output = run.dir.File("part.txt");
  run.port.savePath = run.output;
  // Six entries at two each make three parts. The first already exists as a file, the second is
  // blocked by a folder of its name, and the third is new, so the checks cover a part on either
  // side of the one that fails.
  WriteFileBytes(run.dir.File("part.01.txt"), "old 1");
  ASSERT_TRUE(std::filesystem::create_directory(run.dir.File("part.02.txt")));
  run.Run(Worker{"47"}, NumberedEntries(6), "2");
  EXPECT_EQ(ReadFileBytes(run.dir.File("part.01.txt")), "old 1");
  EXPECT_FALSE(FileExists(run.dir.File("part.03.txt")));
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[1].caption, "错误");
  EXPECT_NE(run.port.messages[1].text.find("本次运行的输出文件都没有写入"), std::string::npos);
  EXPECT_TRUE(run.port.summaries.empty());
}

// With many parts, the failure names the first ten and counts the rest.
TEST(SplitJoinTest, AFailedSplitNamesTheFirstTenParts) {
  WorkerRun run;
  run.output = run.dir.File("part.txt");
  run.port.savePath = run.output;
  // The blocked part is the last of the 30, so the failure concerns a target that the shortened
  // list does not show; the message therefore has to name it separately, at its start.
  ASSERT_TRUE(std::filesystem::create_directory(run.dir.File("part.30.txt")));
  run.Run(Worker{"47"}, NumberedEntries(30), "1");
  ASSERT_EQ(run.port.messages.size(), 2u);
  std::string listed;
  for (int k = 1; k <= 10; ++k)
    listed += "\n" + run.dir.File(k < 10 ? "part.0" + std::to_string(k) + ".txt" : "part.10.txt");
  EXPECT_EQ(run.port.messages[1].text,
            "写入文件失败：" + run.dir.File("part.30.txt") +
                "\n\n这是一个文件夹\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：" + listed +
                "\n……共30个文件，以上只列出前10个");
  EXPECT_FALSE(FileExists(run.dir.File("part.01.txt")));
}

// A part left by an earlier split into more parts is named: joined with
// the new ones, its entries would come twice.
TEST(SplitJoinTest, SplitNamesAPartLeftByAnEarlierSplit) {
  // The next number, and the first of a split past 99 parts.
  for (const char* left : {"", "part.04.txt", "part.001.txt"}) {
    SCOPED_TRACE(left);
    WorkerRun run;
    run.output = run.dir.File("part.txt");
    run.port.savePath = run.output;
    // The empty name stands for a folder with nothing left over, the case that must give no note.
    if (*left != '\0') WriteFileBytes(run.dir.File(left), "an old part");
    run.Run(Worker{"47"}, NumberedEntries(6), "2");
    size_t notes = 0;
    // Each search starts one byte past the last hit, so every note is counted and a second one for
    // the same file would fail the test.
    for (size_t at = run.port.log.find("注意："); at != std::string::npos; at = run.port.log.find("注意：", at + 1))
      ++notes;
    EXPECT_EQ(notes, *left != '\0' ? 1u : 0u) << run.port.log;
    if (*left != '\0') {
      EXPECT_NE(run.port.log.find("注意：" + run.dir.File(left) +
                                  " 已经存在，它不是这次分出的文件（可能是以前分割时留下的），合并时不要用它。\r\n"),
                std::string::npos)
          << run.port.log;
    }
    // The leftover file only brings a note; the split still runs to its end.
    EXPECT_TRUE(FileExists(run.dir.File("part.03.txt")));
  }
}

// The entries of several files, one after another.
std::vector<Entry> EntriesOf(const std::vector<std::string>& paths) {
  // The texts are copied by their lengths into strings, as each dictionary lives for just one
  // round of the loop. A failed load is reported with EXPECT because the fatal ASSERT macros work
  // only in functions that return void.
  std::vector<Entry> entries;
  for (const std::string& path : paths) {
    PXCStringDict dict;
    EXPECT_NE(dict.LoadFromTXTFileA(path.c_str()), 0u) << path;
    for (const StringDictRes& res : dict.View())
      entries.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                         std::string(res.remark00, res.remark00Length)});
  }
  return entries;
}

std::vector<Entry> Generated(unsigned count) {
  // 7919 and 10007 share no factor, so the ENG texts differ for every k below 10007, and they come
  // out of order: 0, 7919, 5831. CHI is empty for every third entry and the remark for every even
  // k, so entry 0 has neither and entry 1 has both, with a line break inside its remark.
  std::vector<Entry> entries;
  for (unsigned k = 0; k < count; ++k)
    entries.push_back({"Text " + std::to_string(k * 7919 % 10007), k % 3 == 0 ? "" : "\xd6\xd0" + std::to_string(k),
                       k % 2 == 0 ? "" : "line one\r\nline two " + std::to_string(k)});
  return entries;
}

// 47, then 48 over its parts: the original entries, numbered from 0 again.
TEST(SplitJoinTest, SplitThenJoinGivesTheOriginalEntries) {
  // 2500 entries at 1000 each make parts of 1000, 1000 and 500.
  const std::vector<Entry> original = Generated(2500);
  WorkerRun split;
  split.output = split.dir.File("game.txt");
  split.port.savePath = split.output;
  split.Run(Worker{"47"}, original, "1000");
  const std::vector<std::string> parts{split.dir.File("game.01.txt"), split.dir.File("game.02.txt"),
                                       split.dir.File("game.03.txt")};
  EXPECT_EQ(EntriesOf({parts[0]}).size(), 1000u);
  EXPECT_EQ(EntriesOf({parts[2]}).size(), 500u);
  EXPECT_EQ(split.port.summaries, Line("读入 2500 条，分为 3 个文件，每个最多 1000 条"));

  // A join takes two dictionaries, so three parts need two runs: the first output becomes
  // dictionary 01 of the second run. The order matters, since the entries are compared with the
  // originals by position.
  WorkerRun firstTwo;
  firstTwo.port.dict01 = parts[0];
  firstTwo.port.dict02 = parts[1];
  firstTwo.Run(Worker{"48"});
  EXPECT_EQ(firstTwo.port.summaries, Line("写出 2000 条（字典01 1000 条，字典02 1000 条）"));
  WorkerRun all;
  all.port.dict01 = firstTwo.output;
  all.port.dict02 = parts[2];
  all.Run(Worker{"48"});
  EXPECT_EQ(all.port.summaries, Line("写出 2500 条（字典01 2000 条，字典02 500 条）"));
  const std::vector<Entry> joined = all.OutputEntries();
  ASSERT_EQ(joined.size(), original.size());
  for (size_t i = 0; i < joined.size(); ++i) {
    ASSERT_EQ(joined[i].eng, original[i].eng) << i;
    ASSERT_EQ(joined[i].chi, original[i].chi) << i;
    ASSERT_EQ(joined[i].remark00, original[i].remark00) << i;
  }
  // Numbered from 0 in one run: the last entry's number follows the others.
  EXPECT_NE(all.OutputBytes().find("kqmrt_res_No.00002499\r\n"), std::string::npos);
  // 2500 entries numbered from 0 end at 2499, so the number 2500 must not occur.
  EXPECT_EQ(all.OutputBytes().find("kqmrt_res_No.00002500"), std::string::npos);
}

// More than 99 parts take three digits; each is a whole dictionary. With
// named temporary files too (as on Windows), of which none is left.
TEST(SplitJoinTest, SplitIntoManyParts) {
  const std::vector<Entry> original = Generated(450);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary files" : "named temporary files");
    SetUnnamedTemporaryFilesForTesting(unnamed);
    WorkerRun split;
    split.output = split.dir.File("game.txt");
    split.port.savePath = split.output;
    split.Run(Worker{"47"}, original, "3");
    // Set back right after the run and before any ASSERT, which could leave the test early and let
    // the changed setting reach later tests.
    SetUnnamedTemporaryFilesForTesting(true);
    std::vector<std::string> parts;
    // 450 entries at 3 each make 150 parts, and the names are built with that same total to get
    // three digits.
    for (uint32_t k = 1; k <= 150; ++k) parts.push_back(PartPath(split.output, k, 150));
    EXPECT_EQ(parts.back(), split.dir.File("game.150.txt"));
    const std::vector<Entry> entries = EntriesOf(parts);
    ASSERT_EQ(entries.size(), original.size());
    for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entries[i].eng, original[i].eng) << i;
    EXPECT_EQ(split.port.summaries, Line("读入 450 条，分为 150 个文件，每个最多 3 条"));
    EXPECT_EQ(split.port.messages.back().caption, "信息");
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(split.dir.Path())) files += item.exists();
    // A named temporary file left in the folder would raise this count.
    EXPECT_EQ(files, 151u);  // the parts and the source
  }
}

TEST(SplitJoinTest, JoinWritesTheGoldenFile) {
  WorkerRun run;
  const std::string second = run.dir.File("second.txt");
  // The inputs are golden parts of function 47, the last one first: one entry from dictionary 01,
  // then two from dictionary 02. Changing those files changes what expected.48.txt must hold.
  WriteFileBytes(run.source, ReadFileBytes(kData + "expected.47.03.txt"));
  WriteFileBytes(second, ReadFileBytes(kData + "expected.47.01.txt"));
  run.port.dict02 = second;
  run.Run(Worker{"48"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.48.txt"));
  const std::string done = "合并字典 完成！\r\n保存到文件：" + run.output + "\r\n资源总数量：3\r\n";
  // The count logged at the start is that of dictionary 01 alone; the closing text gives the total
  // of 3.
  EXPECT_EQ(run.port.log,
            "资源数量：1\r\n开始 整理资源，把字典01和字典02合并成一个字典 ……\r\n"
            "正在保存内存数据到文件中，请等待……\r\n" +
                done);
  EXPECT_EQ(run.port.summaries, Line("写出 3 条（字典01 1 条，字典02 2 条）"));
  EXPECT_EQ(run.port.messages.back().text, done);
}

// The bound of what they write (what the functions that read it can
// load), at a size a test can reach: the functions as the catalogue has
// them, with a smaller bound.
void RunWithLimit(WorkerRun& run, const FunctionJob& function, uint64_t limit) {
  // The spec is copied, changed and returned by a lambda called on the spot, so the shared
  // catalogue entry keeps its own limit for other tests.
  const FunctionJob limited{[&] {
                              JobSpec spec = function.spec;
                              spec.outputLimit = limit;
                              return spec;
                            }(),
                            function.body};
  // The job runs directly on the context, so the caller must have written the source and set the
  // fields beforehand.
  RunJob(run.context, limited);
}

TEST(SplitJoinTest, NothingIsWrittenPastTheLoadLimit) {
  const std::vector<Entry> entries = Generated(40);
  // The joined file's size, when nothing bounds it.
  WorkerRun unbounded;
  const std::string second = unbounded.dir.File("second.txt");
  WriteFileBytes(second, DictBytes(entries));
  unbounded.Run(Worker{"48"}, entries, second);
  // Measured first and used as the limit below, which relies on a later run over the same entries
  // giving a file of the same size.
  const uint64_t size = unbounded.OutputBytes().size();
  ASSERT_GT(size, 0u);

  // The limit is inclusive: a file of exactly that size is written, and one byte less refuses it.
  for (const uint64_t limit : {size, size - 1}) {
    SCOPED_TRACE(limit);
    WorkerRun run;
    WriteFileBytes(run.source, DictBytes(entries));
    WriteFileBytes(run.dir.File("second.txt"), DictBytes(entries));
    run.port.dict02 = run.dir.File("second.txt");
    RunWithLimit(run, kJoinDicts, limit);
    EXPECT_EQ(FileExists(run.output), limit == size);
    if (limit < size) {
      EXPECT_EQ(run.port.messages.back().text, "合并后的字典文件有" + std::to_string(size) + "字节，大于" +
                                                   std::to_string(limit) +
                                                   "字节的上限，无法再载入，没有输出文件！\r\n");
    }
  }

  // A part of 47 has a header of its own, so it may pass the limit that its
  // source was within.
  WorkerRun whole;
  whole.output = whole.dir.File("part.txt");
  whole.port.savePath = whole.output;
  // Forty entries at 40 each make a single part, so part.01.txt holds them all and its size is the
  // one to test against.
  whole.Run(Worker{"47"}, entries, "40");
  const uint64_t partSize = ReadFileBytes(whole.dir.File("part.01.txt")).size();
  for (const uint64_t limit : {partSize, partSize - 1}) {
    SCOPED_TRACE(limit);
    WorkerRun run;
    run.output = run.dir.File("part.txt");
    run.port.savePath = run.output;
    run.port.dict02 = "40";
    WriteFileBytes(run.source, DictBytes(entries));
    RunWithLimit(run, kSplitDict, limit);
    EXPECT_EQ(FileExists(run.dir.File("part.01.txt")), limit == partSize);
    if (limit < partSize) {
      EXPECT_EQ(run.port.messages.back().text,
                "第1个文件大于" + std::to_string(limit) +
                    "字节的上限，无法再载入，请减小每个文件的资源数量！没有输出文件！\r\n");
    }
  }
}

}  // namespace
}  // namespace px::test
