#include "functions/split_join.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/string_dict.h"
#include "os/file.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr InputSet kWithEdit = kAlwaysLocked | kDict02Edit | kDict02Browse;
// Files that a run holds open besides its outputs, with room to spare: a
// dialog's display connection, fonts, pipes.
constexpr uint64_t kOwnFiles = 256;

constexpr const char* kBadPartSize = "每个文件的资源数量不合法，只能输入大于0的半角十进制数字。";
constexpr const char* kTooManyParts = "分为%d个文件太多了，最多%d个，请加大每个文件的资源数量！没有输出文件！\r\n";
constexpr const char* kPartTooLarge =
    "第%d个文件大于%llu字节的上限，无法再载入，请减小每个文件的资源数量！没有输出文件！\r\n";
constexpr const char* kNoPartName =
    "保存的文件名不合法：%s\r\n各个文件的名字是在它的扩展名前面加上编号，请选择一个文件名（不是文件夹）！没有输出文件！\r\n";
constexpr const char* kPartLine = "  %s：%d条资源\r\n";
constexpr const char* kStalePart =
    "注意：%s 已经存在，它不是这次分出的文件（可能是以前分割时留下的），合并时不要用它。\r\n";
constexpr const char* kJoinTooLarge = "合并后的字典文件有%llu字节，大于%llu字节的上限，无法再载入，没有输出文件！\r\n";

std::span<const StringDictRes> Part(const PXCStringDict& dict, uint32_t begin, uint32_t size) {
  const uint32_t end = dict.Count() - begin > size ? begin + size : dict.Count();
  return dict.View().subspan(begin, end - begin);
}

std::optional<std::string> CheckPartSize(Job& job) {
  if (ParsePartSize(job.ParamGbk())) return std::nullopt;
  return std::string(kBadPartSize);
}

std::optional<Produce> SplitDict(Job& job) {
  const PXCStringDict& dict = job.Dict01();
  const uint32_t count = dict.Count();
  const uint32_t size = *ParsePartSize(job.ParamGbk());
  const uint32_t parts = count / size + (count % size != 0);
  job.ProgressOverAll();
  job.Progress().Finish();
  // A folder ("out/", ".", "..") has no name to number: its parts would be
  // hidden files named ".01" inside it, or "..01" beside it.
  if (!HasPartName(job.OutputPath())) {
    job.Refuse(Format(kNoPartName, job.OutputPath().c_str()));
    return std::nullopt;
  }
  if (parts > kMostParts) {
    job.Refuse(Format(kTooManyParts, static_cast<int>(parts), static_cast<int>(kMostParts)));
    return std::nullopt;
  }
  // Each part is numbered from 0 and has a header of its own, so a part of
  // nearly the whole of a dictionary at the limit may pass it.
  const uint64_t headers = job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
  const uint64_t limit = OutputLimit(job.Spec());
  for (uint32_t k = 0; k < parts; ++k) {
    if (headers + EntriesSize(Part(dict, k * size, size)) <= limit) continue;
    job.Refuse(Format(kPartTooLarge, static_cast<int>(k + 1), static_cast<unsigned long long>(limit)));
    return std::nullopt;
  }
  Produce produce;
  for (uint32_t k = 0; k < parts; ++k) {
    const std::span<const StringDictRes> part = Part(dict, k * size, size);
    produce.paths.push_back(PartPath(job.OutputPath(), k + 1, parts));
    job.Log(Format(kPartLine, produce.paths.back().c_str(), static_cast<int>(part.size())));
    produce.writers.push_back([&job, part](OutputFile& out) {
      out.Write(job.Header());
      return SaveEntries(out, static_cast<uint32_t>(part.size()), AllEntries(part), {.headerLine = job.Now()});
    });
  }
  // An earlier split into more parts leaves its last ones beside these, or
  // all of them when their numbers had another width (past 99 parts, three
  // digits): a join over every file of the name would take their entries
  // twice.
  for (const std::string& left :
       {PartPath(job.OutputPath(), parts + 1, parts), PartPath(job.OutputPath(), 1, parts > 99 ? 99 : 100)})
    if (os::SameExistingFile(left, left)) job.Log(Format(kStalePart, left.c_str()));
  // Every part stays open until the last is complete, and a part's old
  // file is held open while they are put in place; the front end has files
  // of its own. Where the system's limit is lower still, the write fails
  // and says so.
  os::AllowOpenFiles(uint64_t{2} * parts + kOwnFiles);
  produce.count = parts;
  produce.inTurn = true;
  const uint32_t most = count < size ? count : size;
  produce.summary = [count, parts, most] {
    return SummaryLine({{"读入", count}, {"分为", parts, "个文件"}, {"每个最多", most}});
  };
  return produce;
}

std::optional<Produce> JoinDicts(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& dict02 = job.Dict02();
  const uint32_t count01 = dict01.Count();
  const uint32_t count02 = dict02.Count();
  job.ProgressOverAll();
  job.Progress().Finish();
  const uint64_t size = job.Header().size() + SaveHeaderLine(job.Now()).size() + EntriesSize(dict01.View()) +
                        EntriesSize(dict02.View(), count01) + marker::kTail.size();
  const uint64_t limit = OutputLimit(job.Spec());
  // The sum of two counts that each fit a file below the limit fits 32 bits.
  if (size > limit) {
    job.Refuse(Format(kJoinTooLarge, static_cast<unsigned long long>(size), static_cast<unsigned long long>(limit)));
    return std::nullopt;
  }
  const uint32_t total = count01 + count02;
  Produce produce(
      [&job, &dict01, &dict02, count01, total](OutputFile& out) {
        auto joined = [&](unsigned, uint32_t begin, uint32_t end, StringDictRes* entries) {
          for (uint32_t i = begin; i < end; ++i) entries[i - begin] = i < count01 ? dict01[i] : dict02[i - count01];
        };
        out.Write(job.Header());
        return SaveEntries(out, total, joined, {.headerLine = job.Now()});
      },
      total);
  produce.summary = [total, count01, count02] {
    return SummaryLine({{"写出", total}, {"字典01", count01, "条", true}, {"字典02", count02, "条", true}});
  };
  return produce;
}

}  // namespace

std::optional<uint32_t> ParsePartSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  if (value == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

namespace {

// The chosen path without the dots that end its name: Windows drops them
// from a name, so "game." would give parts named "game.01." here and
// "game.01" there; both systems now give the latter.
std::string_view WithoutEndDots(std::string_view path) {
  const size_t nameAt = os::FolderOf(path).size();
  while (path.size() > nameAt && path.back() == '.') path.remove_suffix(1);
  return path;
}

}  // namespace

bool HasPartName(std::string_view path) { return WithoutEndDots(path).size() > os::FolderOf(path).size(); }

std::string PartPath(std::string_view path, uint32_t k, uint32_t parts) {
  path = WithoutEndDots(path);
  const size_t nameAt = os::FolderOf(path).size();
  const size_t dot = path.rfind('.');
  // A name's leading dot (".txt") begins the name, not an extension.
  const size_t at = dot != std::string_view::npos && dot > nameAt ? dot : path.size();
  int digits = 2;
  for (uint32_t n = parts; n >= 100; n /= 10) ++digits;
  return std::string(path.substr(0, at)) + Format(".%0*u", digits, static_cast<unsigned>(k)) +
         std::string(path.substr(at));
}

const FunctionJob kSplitDict{{.locked = kWithEdit,
                              .dict02 = Dict02Role::Parameter,
                              .loadFailed01 = text::kLoadFailed,
                              .check = CheckPartSize,
                              .checkAt = CheckAt::BeforeLoad,
                              .question = "需要开始 整理资源，把字典01分成多个字典文件 吗？",
                              .choiceNamesOutputs = true,
                              .startLine = "开始 整理资源，把字典01分成多个字典文件 ……\r\n",
                              .header = "功能号47：整理资源，把字典01按指定的资源数量分成多个字典文件。",
                              .savingLine = true,
                              .done = "分割字典 完成！\r\n第一个文件：%s\r\n文件数量：%d\r\n"},
                             SplitDict};

const FunctionJob kJoinDicts{{.locked = kWithEdit,
                              .dict02 = Dict02Role::Dictionary,
                              .question = "需要开始 整理资源，把字典01和字典02合并成一个字典 吗？",
                              .startLine = "开始 整理资源，把字典01和字典02合并成一个字典 ……\r\n",
                              .header = "功能号48：整理资源，把字典01和字典02的资源依次合并成一个新字典。",
                              .savingLine = true,
                              .done = "合并字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
                             JoinDicts};

}  // namespace px
