/*
 * Turns a translation exchange file into the entries of a GBK dictionary. LoadExchange picks a
 * reader by the path's extension; the reader hands units to ImportSink, which converts their texts
 * in an arena, appends one store entry for each and notes those that do not convert.
 * ExchangeImport then refuses if a fault was noted, writes the units as they stand when there is
 * no dictionary 02, or calls WithReference, which finds each unit's entry by id and takes over its
 * CHI if it differs. The entries point into the sink's arena, so the loaded object must live as
 * long as they are used.
 */
#include "export/exchange_import.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/text_codec.h"
#include "dict/text_routines.h"
#include "export/exchange_po.h"
#include "export/exchange_text.h"
#include "export/exchange_tmx.h"
#include "export/exchange_xliff.h"
#include "os/memory.h"
#include "runner/job.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输入资源，从翻译交换格式（PO、XLIFF、TMX）导入，输出GBK字典 吗？";
constexpr const char* kStartLine = "整理翻译交换文件中的单元 ……\r\n";
constexpr const char* kHeader = "功能号52：输入资源，从翻译交换格式（PO、XLIFF、TMX）导入，输出GBK字典。";
constexpr const char* kDoneText =
    "输入资源，从翻译交换格式（PO、XLIFF、TMX）导入，输出GBK字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
constexpr const char* kFileFault = "文件：%s\n\n%s";
constexpr const char* kNoFormat = "文件的扩展名必须是 .po、.xlf、.xliff 或 .tmx（由扩展名决定读入的格式）。";
constexpr const char* kNoUnit = "文件中没有单元。";

// Indexed by the same s as the arrays in ImportSink::Unit, so the order must stay the same there
// and here.
constexpr const char* kSectionWords[] = {"eng", "chi", "remark00"};
constexpr const char* kNotUtf8 = "单元“%s”的%s部分含有不是UTF-8编码的字节：%s\r\n";
constexpr const char* kNotInGbk = "单元“%s”的%s部分含有GBK编码中没有的字符：%s\r\n";
// ListMessage gives the first text of such a pair the total alone, and the "Cut" one the total and
// then the number listed.
constexpr const char* kFaultCount = "共有%d个单元无法转换为GBK，没有输出文件！\r\n";
constexpr const char* kFaultCountCut = "共有%d个单元无法转换为GBK，以上只列出前%d个。没有输出文件！\r\n";

constexpr const char* kNoReference =
    "警告：没有指定字典02（用功能号51导出这个文件时的GBK字典）：资源按文件中单元的顺序输出，"
    "ENG是否被改动、单元是否缺少都无法检查；TMX文件中没有CHI为空的资源。\r\n";
constexpr const char* kUnknownId = "单元“%s”：字典02中没有这个编号的资源。\r\n";
constexpr const char* kTwiceId = "单元“%s”：这个编号在文件中出现了不止一次。\r\n";
constexpr const char* kEngChanged = "单元“%s”：ENG（原文）与字典02中的资源不同。\r\n";
constexpr const char* kRefusedCount =
    "共有%d个单元与字典02不符，没有输出文件！字典02必须是用功能号51导出这个文件时的GBK字典，ENG不能修改。\r\n";
constexpr const char* kRefusedCountCut =
    "共有%d个单元与字典02不符，以上只列出前%d个，没有输出文件！字典02必须是用功能号51导出这个文件时的GBK字典，"
    "ENG不能修改。\r\n";
constexpr const char* kMissing = "警告：字典02中有%d个资源在文件中没有对应的单元（第%s个资源），按字典02输出。\r\n";
constexpr const char* kLeftOut = "字典02中CHI为空的%d个资源不在TMX文件中（导出时未写出），按字典02输出。\r\n";
constexpr const char* kNoteKept =
    "文件中有%d个单元的注释与字典02的Remark00不同（单元“%s”……），输出的是字典02中的Remark00。\r\n";
constexpr const char* kRestored = "ENG、Remark00和没有修改的CHI按字典02输出，修改过的CHI有%d个。\r\n";
constexpr const char* kOutputTooLarge = "输出的字典文件大于%llu字节的上限，无法再载入，没有输出文件！\r\n";

// Has two uses: EntryOfId's answer for an id that is no entry number, and the mark in unitOf of an
// entry that no unit has claimed.
constexpr uint32_t kNoUnitId = UINT32_MAX;

// Room for the texts of the units, in blocks that never move, so that the
// entries can point into them. The blocks are big ones, in whole huge
// pages: a million units' texts faulted in 4 KB at a time cost a quarter
// of the reading.
class TextArena {
 public:
  TextArena() = default;
  // A copy would hold the same blocks and free them a second time.
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena() {
    for (const Block& block : blocks_) os::FreeBig(block.start, block.size);
  }

  const char* Add(std::string_view text) {
    // The extra byte is for the NUL that Keep writes.
    char* const start = Room(text.size() + 1);
    std::memcpy(start, text.data(), text.size());
    return Keep(text.size());
  }

  // Room for `need` bytes at the end, to be written in place (a text
  // converted straight into the arena, not copied there); Keep then takes
  // the first `length` of them and ends them with a NUL.
  char* Room(size_t need) {
    // When the block is too short, its rest is given up and a new block starts; earlier texts stay
    // put. Nothing is used up until Keep, so space from a Room without a Keep is handed out again
    // by the next call.
    if (left_ < need) {
      const size_t size = need > kBlock ? os::RoundToHugePages(need) : kBlock;
      char* const start = static_cast<char*>(os::AllocateBig(size));
      if (start == nullptr) throw std::bad_alloc();
      blocks_.push_back({start, size});
      at_ = start;
      left_ = size;
    }
    return at_;
  }

  // The Room call before it must have asked for at least length + 1 bytes, or left_ wraps around.
  // For a length of 3 the NUL goes to start[3] and at_ moves on by 4.
  const char* Keep(size_t length) {
    char* const start = at_;
    start[length] = '\0';
    at_ += length + 1;
    left_ -= length + 1;
    return start;
  }

 private:
  static constexpr size_t kBlock = 16 * os::kHugePage;
  struct Block {
    char* start;
    size_t size;
  };
  std::vector<Block> blocks_;
  char* at_ = nullptr;
  size_t left_ = 0;
};

struct UnitFault {
  uint32_t entry;  // the unit's place in the file
  std::string line;
};

// The units as GBK entries of a store, in the file's order, with their ids.
class ImportSink : public ExchangeSink {
 public:
  explicit ImportSink(PXCStringDict& store) : store_(store) {}

  // Returns true even for a unit that does not convert, so reading goes on and one run can report
  // several faults.
  bool Unit(ExchangeUnit& unit) override {
    // ids_ and the store grow by one in each call, so ids_[k] is the id of the store's entry k.
    // WithReference relies on that.
    const auto place = static_cast<uint32_t>(ids_.size());
    ids_.push_back(arena_.Add(unit.id));
    StringDictRes res{};
    // These three arrays run in step: 0 is the source as ENG, 1 the target as CHI, 2 the note as
    // Remark00.
    std::string* texts[] = {&unit.source, &unit.target, &unit.note};
    char* StringDictRes::*fields[] = {&StringDictRes::eng, &StringDictRes::chi, &StringDictRes::remark00};
    uint32_t StringDictRes::*lengths[] = {&StringDictRes::engLength, &StringDictRes::chiLength,
                                          &StringDictRes::remark00Length};
    bool whole = true;
    for (int s = 0; s < 3 && whole; ++s) {
      const std::string& text = *texts[s];
      // Converted first, as the dictionary conversions do: a text that
      // stops short is then looked at again for the message.
      char* const gbk = arena_.Room(text.size() + 5);
      const CodecStep step = codec_.Convert(text, text.size(), gbk);
      if (step.taken != text.size()) {
        CodecFault fault{step.taken, 1, CodecFaultKind::kNotSource};
        codec_.FindFault(text, &fault);
        const std::string_view bytes = std::string_view(text).substr(fault.at, fault.length);
        // A character that GBK lacks is still good UTF-8 and can be shown as itself beside its hex
        // bytes; a byte that is not UTF-8 is shown in hex alone.
        const std::string shown = fault.kind == CodecFaultKind::kNotInTarget
                                      ? "“" + std::string(bytes) + "”（" + HexBytes(bytes) + "）"
                                      : HexBytes(bytes);
        faults_.Note({place, Format(fault.kind == CodecFaultKind::kNotInTarget ? kNotInGbk : kNotUtf8, unit.id.c_str(),
                                    kSectionWords[s], shown.c_str())});
        // The first fault ends the unit, so the fault count is a count of units, as the messages
        // word it.
        whole = false;
        break;
      }
      res.*fields[s] = const_cast<char*>(arena_.Keep(step.written));
      res.*lengths[s] = static_cast<uint32_t>(step.written);
    }
    // A failed unit still gets an entry, with three empty texts, to keep the store in step with
    // ids_. It is never written, since ExchangeImport refuses when there are faults.
    if (!whole) res = StringDictRes{const_cast<char*>(""), const_cast<char*>(""), const_cast<char*>(""), 0, 0, 0};
    store_.AppendResRef(res);
    return true;
  }

  const BigVector<const char*>& Ids() const { return ids_; }
  const FirstPlaces<UnitFault, 10>& Faults() const { return faults_; }

 private:
  PXCStringDict& store_;
  Utf8ToGbkStrict codec_;
  TextArena arena_;
  BigVector<const char*> ids_;
  FirstPlaces<UnitFault, 10> faults_;
};

// What LoadExchange leaves with the job for ExchangeImport. The sink holds the arena behind the
// store's texts, and the format is needed again to tell which absent units are normal.
struct LoadedExchange {
  explicit LoadedExchange(PXCStringDict& store) : sink(store) {}
  std::string path;
  ExchangeFormat format = ExchangeFormat::kPo;
  ImportSink sink;
};

// The file takes the place of dictionary 01, read whole before the count
// line; like a dictionary it is a source, which no output may replace.
bool LoadExchange(Job& job) {
  PXCStringDict& store = job.NewStore();
  LoadedExchange& loaded = job.KeepLoaded<LoadedExchange>(store);
  loaded.path = job.Dict01Text();
  // The store is still empty here; the reader below fills it through the sink's reference.
  job.UseAsDict01(store, loaded.path);
  auto refuse = [&](const std::string& why) {
    job.Log(why + "\r\n");
    job.Fail(Format(kFileFault, loaded.path.c_str(), why.c_str()));
    return false;
  };
  const std::optional<ExchangeFormat> format = ExchangeFormatOf(loaded.path);
  if (!format) return refuse(kNoFormat);
  loaded.format = *format;
  std::string why;
  const ExchangeRead read = *format == ExchangeFormat::kPo      ? ReadPo(loaded.path, loaded.sink, &why)
                            : *format == ExchangeFormat::kXliff ? ReadXliff(loaded.path, loaded.sink, &why)
                                                                : ReadTmx(loaded.path, loaded.sink, &why);
  // ImportSink never asks for a stop, so any result but kDone is a reading fault, told in `why`.
  if (read != ExchangeRead::kDone) return refuse(why);
  // A well-formed file can hold no unit, such as a PO file with just its header entry.
  if (store.Count() == 0) return refuse(kNoUnit);
  return true;
}

// The id as function 51 writes it, a decimal entry number; kNoUnitId when
// it is none.
uint32_t EntryOfId(const char* id) {
  if (*id == '\0') return kNoUnitId;
  uint64_t v = 0;
  for (const char* p = id; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kNoUnitId;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    // Tested after each digit, so v is below 2^32 before the next multiplication and cannot
    // overflow, however long the id is. Leading zeros change nothing: "00000012" and "12" both
    // name entry 12, and a file with both is refused as a repeat.
    if (v >= kNoUnitId) return kNoUnitId;
  }
  return static_cast<uint32_t>(v);
}

void FailWith(Job& job, const std::string& message) { job.Refuse(message); }

std::string ListMessage(const FirstPlaces<UnitFault, 10>& list, const char* countText, const char* cutText) {
  std::string message;
  for (const UnitFault& fault : list.first) message += fault.line;
  // The list keeps just the first faults but counts them all: with 25 noted and 10 kept, the cut
  // text reports 25 and 10.
  message += list.count > list.first.size()
                 ? Format(cutText, static_cast<int>(list.count), static_cast<int>(list.first.size()))
                 : Format(countText, static_cast<int>(list.count));
  return message;
}

// The output limit: the file that function 52 writes must load again.
bool RefuseTooLarge(Job& job, const PXCStringDict& dict) {
  uint64_t bytes = job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
  for (uint32_t i = 0; i < dict.Count(); ++i) bytes += EntrySize(dict[i], i);
  const uint64_t limit = OutputLimit(job.Spec());
  // Summed before anything is written; a file of exactly the limit passes.
  if (bytes <= limit) return false;
  FailWith(job, Format(kOutputTooLarge, static_cast<unsigned long long>(limit)));
  return true;
}

std::string NamedEntries(const std::vector<uint32_t>& entries, uint32_t count) {
  std::string out;
  for (size_t k = 0; k < entries.size(); ++k) out += Format(k == 0 ? "%08u" : "、%08u", entries[k]);
  // Entries 3 and 7 with a count of 12 give "00000003、00000007……".
  if (count > entries.size()) out += "……";
  return out;
}

// With the reference, the file gives back only what a translator changes:
// CHI. Each unit is the reference's entry of its id, and its ENG must be the
// reference's; where it is not, nothing is written.
std::optional<Produce> WithReference(Job& job, const LoadedExchange& loaded) {
  const PXCStringDict& units = job.Dict01();
  const PXCStringDict& reference = job.Dict02();
  const BigVector<const char*>& ids = loaded.sink.Ids();
  // The ids turned round: unitOf[entry] is the unit that claimed the entry.
  BigVector<uint32_t> unitOf(reference.Count(), kNoUnitId);
  FirstPlaces<UnitFault, 10> refused;
  for (uint32_t u = 0; u < units.Count(); ++u) {
    job.Progress().Before(u);
    const uint32_t entry = EntryOfId(ids[u]);
    // Also catches an id that is no number: kNoUnitId is the largest uint32_t, so it is never
    // below the count.
    if (entry >= reference.Count()) {
      refused.Note({u, Format(kUnknownId, ids[u])});
    } else if (unitOf[entry] != kNoUnitId) {
      refused.Note({u, Format(kTwiceId, ids[u])});
    } else {
      // Claimed even if its ENG turns out to differ, so a later unit with the same id is reported
      // as a repeat.
      unitOf[entry] = u;
      if (TextOf(units[u], TextSection::Eng) != TextOf(reference[entry], TextSection::Eng))
        refused.Note({u, Format(kEngChanged, ids[u])});
    }
  }
  // Beyond this point each unit has an entry of its own, with the same ENG.
  if (refused.count != 0) {
    FailWith(job, ListMessage(refused, kRefusedCount, kRefusedCountCut));
    return std::nullopt;
  }
  PXCStringDict& out = job.NewStore();
  out.ReserveRes(reference.Count());
  uint32_t edited = 0, leftOut = 0, notesDiffer = 0;
  const char* firstNoteDiffers = "";
  struct Missing {
    std::vector<uint32_t> first;
    uint32_t count = 0;
  } missing;
  // The output has the reference's entries in the reference's order, whatever the order of the
  // units in the file.
  for (uint32_t i = 0; i < reference.Count(); ++i) {
    // A copy of the pointers and lengths: replacing CHI below leaves dictionary 02 as it is.
    StringDictRes entry = reference[i];
    const uint32_t u = unitOf[i];
    if (u == kNoUnitId) {
      // An entry with an empty CHI has no unit in a TMX file, so its absence is counted apart; in
      // PO and XLIFF it counts as missing.
      if (loaded.format == ExchangeFormat::kTmx && entry.chiLength == 0) {
        ++leftOut;
      } else {
        if (missing.first.size() < 10) missing.first.push_back(i);
        ++missing.count;
      }
    } else {
      // The increment is reached only when the notes differ, so it counts those units, and the
      // first of them gives its id to the log line.
      if (TextOf(units[u], TextSection::Remark00) != TextOf(entry, TextSection::Remark00) && notesDiffer++ == 0)
        firstNoteDiffers = ids[u];
      // A CHI that was emptied in the file differs too: it is taken over as empty and counted as
      // edited.
      if (TextOf(units[u], TextSection::Chi) != TextOf(entry, TextSection::Chi)) {
        entry.chi = units[u].chi;
        entry.chiLength = units[u].chiLength;
        ++edited;
      }
    }
    out.AppendResRef(entry);
  }
  if (missing.count != 0)
    job.Log(Format(kMissing, static_cast<int>(missing.count), NamedEntries(missing.first, missing.count).c_str()));
  if (leftOut != 0) job.Log(Format(kLeftOut, static_cast<int>(leftOut)));
  if (notesDiffer != 0) job.Log(Format(kNoteKept, static_cast<int>(notesDiffer), firstNoteDiffers));
  job.Log(Format(kRestored, static_cast<int>(edited)));
  // The two checks answer in opposite senses: false from RefuseMarkerCuts and true from
  // RefuseTooLarge both mean refused.
  if (!job.RefuseMarkerCuts(out.View()) || RefuseTooLarge(job, out)) return std::nullopt;
  Produce produce = job.WriteAll(out, out.Count());
  const uint32_t read = units.Count();
  // Captured by value, since the returned Produce outlives these locals.
  produce.summary = [read, edited] { return SummaryLine({{"读入", read, "个单元"}, {"CHI有改动", edited, "个"}}); };
  return produce;
}

std::optional<Produce> ExchangeImport(Job& job) {
  const LoadedExchange& loaded = job.Loaded<LoadedExchange>();
  const FirstPlaces<UnitFault, 10>& faults = loaded.sink.Faults();
  if (faults.count != 0) {
    job.ProgressOverAll();
    FailWith(job, ListMessage(faults, kFaultCount, kFaultCountCut));
    return std::nullopt;
  }
  if (job.HasDict02()) return WithReference(job, loaded);
  // Ids are not looked at from here on: a first unit with id 5 becomes entry 0.
  job.Log(kNoReference);
  const PXCStringDict& units = job.Dict01();
  job.ProgressOverAll();
  if (!job.RefuseMarkerCuts(units.View()) || RefuseTooLarge(job, units)) return std::nullopt;
  Produce produce = job.WriteAll(units, units.Count());
  const uint32_t read = units.Count();
  produce.summary = [read] { return SummaryLine({{"读入", read, "个单元"}}); };
  return produce;
}

}  // namespace

// ExchangeImport needs the LoadedExchange that LoadExchange keeps, so the two belong together in
// this table. The header's extern declaration, included above, gives this const object external
// linkage.
const FunctionJob kExchangeImport{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                                   .dict02 = Dict02Role::OptionalDictionary,
                                   .loadDict01 = LoadExchange,
                                   .question = kQuestion,
                                   .startLine = kStartLine,
                                   .header = kHeader,
                                   .savingLine = true,
                                   .done = kDoneText},
                                  ExchangeImport};

}  // namespace px
