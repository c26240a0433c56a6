// What the frame promises for every function of the catalogue, whatever its
// rule: the inputs locked while it runs and unlocked on every path, the
// output put in place whole or not at all, and no output that the next load
// would cut or refuse.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "dict/encoding_guess.h"
#include "dict/file_io.h"
#include "dict/format.h"
#include "runner/job.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

// What each function that takes a parameter is given.
const std::map<std::string_view, std::string> kParameters = {
    {"05", "2D"}, {"12", ","}, {"15", "|"},   {"16", "|"}, {"17", "|"},
    {"22", "1"},  {"23", "1"}, {"25", "ENG"}, {"47", "2"},
};

struct Outcome {
  RunOutcome outcome = RunOutcome::None;
  ScriptedPort port;
};

// A dictionary that every function reads and completes on.
const std::vector<Entry> kEntries = {
    {"Open the file", "Open the file", ""}, {"Save all now", "", "r"}, {"Quit now", "quit", "x"}};

struct CatalogueRun {
  TempDir dir;
  std::string dict01 = dir.File("dict.txt");
  std::string dict02 = dir.File("second.txt");
  std::string output = dir.File("out.txt");

  CatalogueRun() {
    WriteFileBytes(dict01, DictBytes(kEntries));
    WriteFileBytes(dict02, DictBytes(kEntries));
  }

  // The files the run writes: the saved one, or those named after
  // dictionary 01.
  // The saved file's name: an exchange file's format is its extension.
  std::string SavePath(const JobSpec& spec) const {
    return spec.output == OutputKind::Exchange ? dir.File("out.po") : output;
  }

  std::vector<std::string> Outputs(const JobSpec& spec) const {
    if (spec.output != OutputKind::DerivedNames) return {SavePath(spec)};
    std::vector<std::string> paths;
    for (const char* suffix : spec.derivedOutputs)
      if (suffix != nullptr) paths.push_back(dict01 + suffix);
    return paths;
  }

  Outcome Go(const DictFunction& row, const FunctionJob& function) {
    Outcome o;
    o.port.dict01 = dict01;
    const Dict02Role role = function.spec.dict02;
    if (role == Dict02Role::Dictionary || role == Dict02Role::OptionalDictionary) o.port.dict02 = dict02;
    if (role == Dict02Role::Parameter) o.port.dict02 = kParameters.at(row.number);
    o.port.savePath = SavePath(function.spec);
    JobContext context;
    context.port = &o.port;
    RunJob(context, function);
    o.outcome = context.outcome.load();
    return o;
  }
};

// Functions that read a dictionary file as dictionary 01 (43 reads a
// workbook, and has tests of its own).
bool ReadsADictionary(const DictFunction& row) { return row.job->spec.loadDict01 == nullptr; }

bool WritesADictionary(const JobSpec& spec) {
  return spec.output == OutputKind::DictionaryGbk || spec.output == OutputKind::DictionaryUtf8 ||
         spec.output == OutputKind::DerivedNames;
}

void ExpectUnlocked(const Outcome& o, const JobSpec& spec) {
  EXPECT_EQ(o.port.disabled, 0u);
  EXPECT_EQ(o.port.everDisabled & spec.locked, spec.locked);
  EXPECT_FALSE(o.port.progressVisible);
}

TEST(FrameContractTest, EveryFunctionLocksItsInputsAndUnlocksThemAndReplacesItsOutputWhole) {
  for (const DictFunction& row : FunctionCatalogue()) {
    if (!ReadsADictionary(row)) continue;
    SCOPED_TRACE(std::string(row.number));
    CatalogueRun run;
    const JobSpec& spec = row.job->spec;
    for (const std::string& path : run.Outputs(spec)) WriteFileBytes(path, "old");
    const std::vector<std::string> before = NamesIn(run.dir.Path());
    const Outcome done = run.Go(row, *row.job);
    ASSERT_EQ(done.outcome, RunOutcome::Completed) << done.port.log;
    ExpectUnlocked(done, spec);
    // Its outputs replaced the old files, or (a function that names its
    // outputs itself) came beside them.
    bool wrote = NamesIn(run.dir.Path()) != before;
    for (const std::string& path : run.Outputs(spec)) wrote = wrote || ReadFileBytes(path) != "old";
    EXPECT_TRUE(wrote);

    // Declined at the question: nothing written, everything unlocked.
    for (const std::string& path : run.Outputs(spec)) WriteFileBytes(path, "old");
    const std::vector<std::string> written = NamesIn(run.dir.Path());
    Outcome declined;
    {
      declined.port.dict01 = run.dict01;
      declined.port.dict02 = done.port.dict02;
      declined.port.savePath = run.SavePath(spec);
      declined.port.answerYes = false;
      JobContext context;
      context.port = &declined.port;
      RunJob(context, *row.job);
      declined.outcome = context.outcome.load();
    }
    EXPECT_EQ(declined.outcome, RunOutcome::Declined);
    ExpectUnlocked(declined, spec);
    EXPECT_EQ(NamesIn(run.dir.Path()), written);
    for (const std::string& path : run.Outputs(spec)) EXPECT_EQ(ReadFileBytes(path), "old") << path;
  }
}

// An output past the load limit of its kind would be refused by the next
// load: every writer of a dictionary is refused before anything is put in
// place, the limit named (41 and 42 say it in their own words, as they
// count the converted bytes on their way, and so do 44 to 48).
TEST(FrameContractTest, EveryDictionaryWriterRefusesAnOutputPastItsLoadLimit) {
  const std::set<std::string_view> ownBound = {"41", "42", "44", "45", "46", "47", "48"};
  size_t checked = 0;
  for (const DictFunction& row : FunctionCatalogue()) {
    if (!ReadsADictionary(row) || !WritesADictionary(row.job->spec)) continue;
    SCOPED_TRACE(std::string(row.number));
    CatalogueRun run;
    FunctionJob bounded = *row.job;
    bounded.spec.outputLimit = 100;  // less than any header
    const std::vector<std::string> outputs = run.Outputs(bounded.spec);
    for (const std::string& path : outputs) WriteFileBytes(path, "old");
    const std::vector<std::string> before = NamesIn(run.dir.Path());
    const Outcome refused = run.Go(row, bounded);
    EXPECT_EQ(refused.outcome, RunOutcome::Failed);
    ExpectUnlocked(refused, bounded.spec);
    EXPECT_EQ(NamesIn(run.dir.Path()), before);
    for (const std::string& path : outputs) EXPECT_EQ(ReadFileBytes(path), "old") << path;
    const std::vector<Message> errors = refused.port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    // Functions that bound their outputs on their way say so in their own
    // words; the frame bounds the others.
    if (ownBound.contains(row.number)) {
      EXPECT_NE(errors[0].text.find("上限"), std::string::npos) << errors[0].text;
      EXPECT_NE(errors[0].text.find("100"), std::string::npos) << errors[0].text;
    } else {
      EXPECT_EQ(errors[0].text, Format(text::kOutputTooLarge, outputs[0].c_str(), 100ull));
      EXPECT_TRUE(refused.port.log.ends_with(errors[0].text)) << refused.port.log;
    }
    ++checked;
  }
  EXPECT_GE(checked, 25u);
  EXPECT_NE(std::string(text::kOutputTooLarge).find("功能号47"), std::string::npos);
}

// A text that a function makes, or copies into another section, may spell a
// marker line that the next load would cut it at: the one writer of
// entries refuses it, naming the entries, and nothing is written.
TEST(FrameContractTest, WritersRefuseTextsThatSpellAMarkerLine) {
  const std::string spelled = "a\r\nkqmrt_res_CHI_End\r\nb";
  struct Case {
    std::string_view number;
    std::vector<Entry> entries;
    std::string param;
    std::vector<unsigned> refused;  // the entries named, as written
  };
  const Case cases[] = {
      // 42: 発 is B0 6B in GBK, and 6B is "k".
      {"42", {{"fine", "好", ""}, {"e", "\xE7\x99\xBAqmrt_res_CHI_End\r\nmore", ""}}, "", {1}},
      // 05 with the custom byte 6B after a Chinese character.
      {"05", {{"e", "\xD6\xD0qmrt_res_CHI_End\r\nx", ""}, {"f", "plain", ""}}, "6B", {0}},
      // 09 and 18 copy into CHI an ENG that holds CHI's end marker, which
      // loads as part of ENG without a word.
      {"09", {{"fine", "", ""}, {spelled, "", ""}, {spelled, "", ""}}, "", {1, 2}},
      {"18", {{spelled, "x", ""}, {"fine", "", ""}, {spelled, "y", ""}}, "", {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number));
    WorkerRun run;
    run.Run(Worker{c.number}, c.entries, c.param);
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed) << run.port.log;
    std::string expected;
    for (unsigned entry : c.refused)
      expected += Format("第%08u条资源的CHI部分含有字典的标记行 kqmrt_res_CHI_End，保存后无法正确读取。\r\n", entry);
    expected += Format("共有%zu处资源文本无法正确读取，没有输出文件！\r\n", c.refused.size());
    const std::vector<Message> errors = run.port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, expected);
    EXPECT_NE(run.port.log.find(expected), std::string::npos);
    EXPECT_FALSE(FileExists(run.output));
    EXPECT_EQ(run.port.disabled, 0u);
  }
}

TEST(EncodingGuessTest, Utf8IsWellFormedCharactersAndEnoughOfThem) {
  struct Case {
    std::string text;
    int64_t characters;  // -1: not UTF-8
  };
  const Case cases[] = {
      {"plain", 0},
      {"你好", 2},
      {"€ and 😀", 2},
      {"\xC4\xE3\xBA\xC3", -1},  // 你好 in GBK
      {"\xC0\x80", -1},          // overlong
      {"\xED\xA0\x80", -1},      // a surrogate
      {"\xF4\x90\x80\x80", -1},  // past U+10FFFF
      {"\xE4\xBD", -1},          // cut short
      {"\xB0\xA1", -1},          // 啊 in GBK: a trail byte first
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Characters(c.text), c.characters) << c.text;

  auto entries = [](const std::vector<std::string>& chis) {
    std::vector<StringDictRes> out(chis.size());
    for (size_t i = 0; i < chis.size(); ++i) {
      out[i].chi = const_cast<char*>(chis[i].data());
      out[i].chiLength = static_cast<uint32_t>(chis[i].size());
    }
    return out;
  };
  const std::vector<std::string> eight = {"打开文件", "保存全部"}, seven = {"打开文件", "保存全"},
                                 mixed = {"打开文件", "保存全部", "\xC4\xE3"};
  EXPECT_TRUE(LooksUtf8(entries(eight)));
  EXPECT_FALSE(LooksUtf8(entries(seven)));
  EXPECT_FALSE(LooksUtf8(entries(mixed)));
}

// A function that reads GBK refuses a dictionary that is UTF-8, naming it,
// before anything is asked or written; one that reads UTF-8 takes it.
TEST(FrameContractTest, FunctionsThatReadGbkRefuseAUtf8Dictionary) {
  const std::vector<Entry> utf8 = {{"Open the file", "打开文件", ""}, {"Save all", "保存全部", ""}};
  const std::vector<Entry> gbk = {{"Open the file", "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE", ""},
                                  {"Save all", "\xB1\xA3\xB4\xE6\xC8\xAB\xB2\xBF", ""}};
  struct Case {
    std::string_view number;
    const std::vector<Entry>* dict01;
    const std::vector<Entry>* dict02;  // null: none
    const char* refused;               // the dictionary named, or null when the run completes
  };
  const Case cases[] = {
      {"00", &utf8, nullptr, "字典01"}, {"41", &utf8, nullptr, "字典01"}, {"44", &utf8, nullptr, "字典01"},
      {"04", &gbk, &utf8, "字典02"},    {"02", &utf8, &gbk, "字典01"},    {"04", &gbk, &gbk, nullptr},
      {"41", &gbk, nullptr, nullptr},   {"42", &utf8, nullptr, nullptr},  {"40", &utf8, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + (c.refused ? c.refused : ""));
    WorkerRun run;
    const std::string second = run.dir.File("second.txt");
    if (c.dict02 != nullptr) WriteFileBytes(second, DictBytes(*c.dict02));
    run.Run(Worker{c.number}, *c.dict01, c.dict02 != nullptr ? second : "");
    if (c.refused == nullptr) {
      EXPECT_EQ(run.context.outcome.load(), RunOutcome::Completed) << run.port.log;
      continue;
    }
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
    const std::string path = std::string(c.refused) == "字典01" ? run.source : second;
    const std::string expected = Format(text::kIsUtf8, c.refused, path.c_str());
    const std::vector<Message> errors = run.port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, expected);
    EXPECT_NE(expected.find("已经是UTF-8编码"), std::string::npos);
    EXPECT_TRUE(run.port.log.ends_with(expected)) << run.port.log;
    EXPECT_EQ(run.port.messages.size(), 1u);  // not even the question
    EXPECT_EQ(NamesIn(run.dir.Path()), (c.dict02 != nullptr ? std::vector<std::string>{"second.txt", "source.txt"}
                                                            : std::vector<std::string>{"source.txt"}));
  }
}

}  // namespace
}  // namespace px::test
