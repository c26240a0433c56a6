// The writing half of the store: entry writers, the output file that
// replaces its target safely, the ordered composing, and SaveToTXTFileA.

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dict/beijing_time.h"
#include "dict/dict_format.h"
#include "dict/file_io.h"
#include "dict/format.h"
#include "dict/ordered_compose.h"
#include "dict/output_file.h"
#include "dict/string_dict.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

using namespace std::chrono;
using namespace std::string_literals;
using test::ReadFileBytes;
using test::WriteFileBytes;

// 20:30 UTC on the last day of the year: eight hours later it is 04:30 on 2027-01-01, so the
// expected header lines below hold only if day, month and year all carry over.
const system_clock::time_point kNow = sys_days{year{2026} / 12 / 31} + 20h + 30min;

// Makes writes fail after `bytes` more bytes for as long as it lives, so a
// failing test cannot leave the fault armed for the next one.
class WriteFault {
 public:
  // The budget is set through a free function and not on one OutputFile, so it applies to
  // whichever file writes next. Declare the fault before the file it should hit.
  explicit WriteFault(int64_t bytes) { SetWriteFaultAfterBytesForTesting(bytes); }
  // A negative count disarms the fault.
  ~WriteFault() { SetWriteFaultAfterBytesForTesting(-1); }
  // A copy would disarm the fault in its own destructor while the first object still expects it to
  // be armed.
  WriteFault(const WriteFault&) = delete;
  WriteFault& operator=(const WriteFault&) = delete;
};

// A failed or abandoned write must leave no temporary file beside the target.
using test::NamesIn;

using Names = std::vector<std::string>;

// Builds the string from the stored length and not up to the terminator, so a wrong length field
// shows up in a comparison. Passing length + 1 brings the terminator into the comparison too.
std::string Text(const char* text, uint32_t length) { return std::string(text, length); }

// ---------------------------------------------------------------------------
// Entry writers

TEST(DictEntryWriter, AppendResAddsEmptyEntriesAtTheEnd) {
  PXCStringDict dict;
  EXPECT_EQ(dict.Count(), 0u);
  // The return value is the new count, not the index of the new entry: the first append gives 1,
  // although the entry is dict[0].
  EXPECT_EQ(dict.AppendRes(kLastRes), 1u);
  ASSERT_EQ(dict.SetResENG(kLastRes, "first"), 1);
  EXPECT_EQ(dict.AppendRes(), 2u);
  // The index is ignored: an entry always goes to the end.
  EXPECT_EQ(dict.AppendRes(0), 3u);
  EXPECT_EQ(Text(dict[0].eng, dict[0].engLength), "first");
  // Starts at 1 because entry 0 was given a text above. Texts that were never set must still point
  // at an empty string, so that readers need no null check.
  for (uint32_t i = 1; i < 3; ++i) {
    const StringDictRes& res = dict[i];
    ASSERT_NE(res.eng, nullptr);
    ASSERT_NE(res.chi, nullptr);
    ASSERT_NE(res.remark00, nullptr);
    EXPECT_STREQ(res.eng, "");
    EXPECT_STREQ(res.chi, "");
    EXPECT_STREQ(res.remark00, "");
    // The lengths are unsigned and cannot cancel each other out the way signed values could, so
    // one sum stands for three checks.
    EXPECT_EQ(res.engLength + res.chiLength + res.remark00Length, 0u);
  }
}

// With three entries the last index is 2. kLastRes, 3 (equal to the count) and 1000 all land
// there, while 0 and 1 address their own entries. Each setter returns 1 even when the index was
// redirected.
TEST(DictEntryWriter, IndexAtOrBeyondCountMeansLastEntry) {
  PXCStringDict dict;
  for (int i = 0; i < 3; ++i) dict.AppendRes(kLastRes);
  EXPECT_EQ(dict.SetResENG(0, "zero"), 1);
  EXPECT_EQ(dict.SetResCHI(1, "one"), 1);
  EXPECT_EQ(dict.SetResENG(kLastRes, "last"), 1);
  EXPECT_EQ(dict.SetResCHI(3, "at count"), 1);
  EXPECT_EQ(dict.SetResRemark00(1000, "far beyond"), 1);
  EXPECT_EQ(dict.SetResRemark00(0, "r0"), 1);

  // Comparing whole rows also shows that no setter touched another entry or another text of the
  // same entry.
  std::vector<std::array<std::string, 3>> rows;
  for (const StringDictRes& res : dict.View())
    rows.push_back(
        {Text(res.eng, res.engLength), Text(res.chi, res.chiLength), Text(res.remark00, res.remark00Length)});
  const std::vector<std::array<std::string, 3>> expected = {
      {"zero", "", "r0"}, {"", "one", ""}, {"last", "at count", "far beyond"}};
  EXPECT_EQ(rows, expected);
}

TEST(DictEntryWriter, AbsentTextMeansEmpty) {
  PXCStringDict dict;
  dict.AppendRes(kLastRes);
  // The texts are filled first so that the null pointers below have something to clear; a fresh
  // entry would be empty anyway.
  dict.SetResENG(kLastRes, "e");
  dict.SetResCHI(kLastRes, "c");
  dict.SetResRemark00(kLastRes, "r");
  EXPECT_EQ(dict.SetResENG(kLastRes, nullptr), 1);
  EXPECT_EQ(dict.SetResCHI(kLastRes, nullptr), 1);
  EXPECT_EQ(dict.SetResRemark00(kLastRes, nullptr), 1);
  EXPECT_STREQ(dict[0].eng, "");
  EXPECT_STREQ(dict[0].chi, "");
  EXPECT_STREQ(dict[0].remark00, "");
  EXPECT_EQ(dict[0].engLength + dict[0].chiLength + dict[0].remark00Length, 0u);
}

TEST(DictEntryWriter, ShorterTextReusesItsBytesOtherwiseACopyIsMade) {
  PXCStringDict dict;
  dict.AppendRes(kLastRes);
  dict.SetResCHI(kLastRes, "abcdef");
  // Kept to tell reuse from copying: the same address afterwards means that the bytes were
  // overwritten in place.
  const char* first = dict[0].chi;

  dict.SetResCHI(kLastRes, "xyz");
  EXPECT_EQ(dict[0].chi, first);
  EXPECT_EQ(dict[0].chiLength, 3u);
  // Four bytes are compared so that the terminator written after the shorter text is checked as
  // well.
  EXPECT_EQ(std::string_view(first, 4), std::string_view("xyz\0", 4));

  // Only a strictly shorter text is written in place. Three bytes over three bytes go to a new
  // address, so a caller must fetch the pointer again after every set.
  dict.SetResCHI(kLastRes, "123");  // same length: copied
  EXPECT_NE(dict[0].chi, first);
  EXPECT_STREQ(dict[0].chi, "123");
  EXPECT_STREQ(first, "xyz");  // the earlier copy stays where it was

  dict.SetResCHI(kLastRes, "longer text");
  EXPECT_STREQ(dict[0].chi, "longer text");
  EXPECT_EQ(dict[0].chiLength, 11u);
}

// Reuse in place applies to texts that came from a file as well, not only to those copied in by a
// setter.
TEST(DictEntryWriter, ShorterTextOverwritesALoadedTextInPlace) {
  test::TempDir dir;
  const std::string path = dir.File("d.txt");
  WriteFileBytes(path, test::DictBytes({{"Open file", "c", "r"}}));
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(path.c_str()), 1u);
  const char* eng = dict[0].eng;
  dict.SetResENG(0, "Open");
  EXPECT_EQ(dict[0].eng, eng);
  // "Open" is 4 bytes against the 9 of "Open file", so it fits in place. The fifth byte read here
  // must be the new terminator, where the space used to be.
  EXPECT_EQ(Text(dict[0].eng, dict[0].engLength + 1), "Open\0"s);
  // Six bytes do not fit over the single byte of "c". The remark is checked afterwards because
  // writing in place here could run into neighbouring text.
  dict.SetResCHI(0, "longer");
  EXPECT_STREQ(dict[0].chi, "longer");
  EXPECT_STREQ(dict[0].remark00, "r");
}

TEST(DictEntryWriter, TextsKeepTheirAddressesWhileThePoolGrows) {
  PXCStringDict dict;
  struct Kept {
    const char* eng;
    const char* chi;
    std::string engText, chiText;
  };
  std::vector<Kept> kept;
  // About 3 MiB of small texts and one text larger than any block.
  for (uint32_t i = 0; i < 3000; ++i) {
    std::string eng = "eng" + std::to_string(i) + std::string(1000, 'e');
    // The 3 MiB text comes in the middle, so small texts are stored both before and after it, and
    // the pool has to carry on normally once it has taken an oversized one.
    std::string chi = i == 1500 ? std::string(3 << 20, 'c') : "chi" + std::to_string(i);
    dict.AppendRes(kLastRes);
    dict.SetResENG(kLastRes, eng.c_str());
    dict.SetResCHI(kLastRes, chi.c_str());
    // The addresses are noted right after each write, and the expected texts are separate copies,
    // so later growth cannot change both sides of the comparison.
    kept.push_back({dict[i].eng, dict[i].chi, eng, chi});
  }
  ASSERT_EQ(dict.Count(), 3000u);
  // Runs only after everything has been appended. The address check catches a text that moved; the
  // content check catches one that stayed but was overwritten by a later text.
  for (uint32_t i = 0; i < dict.Count(); ++i) {
    ASSERT_EQ(dict[i].eng, kept[i].eng) << i;
    ASSERT_EQ(dict[i].chi, kept[i].chi) << i;
    ASSERT_EQ(Text(dict[i].eng, dict[i].engLength), kept[i].engText) << i;
    ASSERT_EQ(Text(dict[i].chi, dict[i].chiLength), kept[i].chiText) << i;
  }
}

TEST(DictEntryWriter, AppendResRefLeavesTextsWhereTheyAre) {
  char eng[] = "borrowed";
  char chi[] = "\xBD\xE8";
  PXCStringDict dict;
  // The three pointers come first, then their lengths: 8 for "borrowed", 2 for the two bytes in
  // chi, 0 for the remark. chi + 2 is the terminator of chi, which serves as an empty remark. The
  // dictionary keeps these pointers, so the arrays must stay alive as long as it uses them.
  dict.AppendResRef({eng, chi, chi + 2, 8, 2, 0});
  ASSERT_EQ(dict.Count(), 1u);
  EXPECT_EQ(dict[0].eng, eng);
  EXPECT_EQ(dict[0].chi, chi);
  EXPECT_EQ(dict[0].remark00Length, 0u);
  // Replacing with a longer text copies it and leaves the borrowed bytes alone.
  dict.SetResCHI(0, "longer text");
  EXPECT_NE(dict[0].chi, chi);
  EXPECT_STREQ(chi, "\xBD\xE8");
}

// ---------------------------------------------------------------------------
// OutputFile

TEST(DictOutputFile, CommitReplacesTheTargetWithEveryByteWritten) {
  // The pieces are 2, 0, 5, 3, 1, 15, 5 and 4 bytes long, 35 in all. The empty one must succeed
  // without adding anything, and the 15-byte one is longer than each of the three small buffers.
  const std::vector<std::string_view> pieces = {"ab", "", "cdefg", "hij", "k", "lmnopqrstuvwxyz", "01234", "5678"};
  std::string all;
  for (std::string_view piece : pieces) all += piece;
  // Buffers smaller than, equal to and larger than the pieces.
  for (size_t bufferSize : {size_t{1}, size_t{3}, size_t{8}, size_t{1} << 20}) {
    SCOPED_TRACE(bufferSize);
    test::TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteFileBytes(target, "old");
    OutputFile out(target, bufferSize);
    for (std::string_view piece : pieces) EXPECT_TRUE(out.Write(piece));
    // With the small buffers far more has been written by now than the buffer holds, so the bytes
    // must have gone somewhere other than the target.
    EXPECT_EQ(ReadFileBytes(target), "old");  // untouched until Commit
    EXPECT_TRUE(out.Commit());
    EXPECT_TRUE(out.Ok());
    EXPECT_EQ(out.BytesWritten(), all.size());
    EXPECT_EQ(ReadFileBytes(target), all);
    // The target is the only name left: Commit must not leave the temporary file beside it.
    EXPECT_EQ(NamesIn(dir.Path()), Names{"out.txt"});
  }
}

TEST(DictOutputFile, FailedWriteLeavesTheTargetAndNoTemporaryFile) {
  // A small buffer fails in Write; the default one only when Commit flushes.
  for (size_t bufferSize : {size_t{4}, size_t{1} << 20}) {
    SCOPED_TRACE(bufferSize);
    test::TempDir dir;
    const std::string target = dir.File("out.txt");
    WriteFileBytes(target, "earlier");
    {
      // Five bytes get through out of the 13 written below, so the output fails partway with
      // either buffer size.
      WriteFault fault(5);
      OutputFile out(target, bufferSize);
      // The results of Write are not checked because they depend on the buffer: the large one
      // takes all 13 bytes without touching the file. Commit has to report the failure in both
      // cases, including one that happened in an earlier Write.
      out.Write("0123456789");
      out.Write("abc");
      EXPECT_FALSE(out.Commit());
      EXPECT_FALSE(out.Ok());
      EXPECT_EQ(out.ErrorNumber(), EIO);
    }
    // Checked after the block, when the OutputFile has been destroyed and has had its chance to
    // remove the temporary file.
    EXPECT_EQ(ReadFileBytes(target), "earlier");
    EXPECT_EQ(NamesIn(dir.Path()), Names{"out.txt"});
  }
}

// ComposeInOrder: batches composed on two helpers, written in order.

// "i," for each piece i, composed by batch.
ComposeBatches NumberedPieces(size_t count, size_t perBatch, std::string* progress) {
  // The callback keeps the progress pointer, so the string must outlive the composing. It is
  // appended to without a lock, which relies on the reports coming one after another.
  ComposeBatches batches;
  batches.count = count;
  batches.perBatch = perBatch;
  batches.compose = [](unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer) {
    // Helpers must be numbered 0 and 1. Any other number fails the batch and with it the whole
    // ComposeInOrder call, so a wrong number cannot go unnoticed.
    if (worker > 1) return false;
    for (size_t i = begin; i < end; ++i) buffer.Write(std::to_string(i) + ",");
    return true;
  };
  // Ranges are half-open: 5 pieces in batches of 8 are reported once, as "0-5 ".
  batches.written = [progress](size_t begin, size_t end) {
    *progress += std::to_string(begin) + "-" + std::to_string(end) + " ";
  };
  return batches;
}

TEST(ComposeInOrder, WritesEveryBatchInOrderAndReportsEachOnce) {
  // One batch (composed here), a few, and many more than the slots.
  for (const auto& [count, perBatch] : {std::pair<size_t, size_t>{5, 8}, {20, 6}, {5000, 3}}) {
    SCOPED_TRACE(count);
    test::TempDir dir;
    std::string expected, expectedProgress, progress;
    for (size_t i = 0; i < count; ++i) expected += std::to_string(i) + ",";
    // The last batch may be short: 20 pieces in batches of 6 give "0-6 6-12 12-18 18-20 ", and
    // 5000 in batches of 3 give 1667 batches, ending with 4998-5000.
    for (size_t begin = 0; begin < count; begin += perBatch)
      expectedProgress += std::to_string(begin) + "-" + std::to_string(std::min(count, begin + perBatch)) + " ";
    // Seven bytes match neither the pieces nor the batches, so buffer limits fall in the middle of
    // numbers and must not disturb the text.
    OutputFile out(dir.File("out.txt"), 7);
    ASSERT_TRUE(ComposeInOrder(out, NumberedPieces(count, perBatch, &progress)));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), expected);
    EXPECT_EQ(progress, expectedProgress);
  }
}

TEST(ComposeInOrder, AFasterHelperTakesMoreBatchesAndTheOrderHolds) {
  // Helper 0 is slow, as a helper sharing its core with the writing is:
  // the other takes the batches it does not, and each batch still lands in
  // its place.
  test::TempDir dir;
  std::string progress;
  // Atomic because both helpers count at the same time.
  std::atomic<int> composedBy[2] = {0, 0};
  ComposeBatches batches = NumberedPieces(300, 3, &progress);
  // Replaces only the composing; the count, batch size and progress report of NumberedPieces stay
  // as they were.
  batches.compose = [&](unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer) {
    if (worker > 1) return false;
    if (worker == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++composedBy[worker];
    for (size_t i = begin; i < end; ++i) buffer.Write(std::to_string(i) + ",");
    return true;
  };
  OutputFile out(dir.File("out.txt"), 7);
  ASSERT_TRUE(ComposeInOrder(out, batches));
  ASSERT_TRUE(out.Commit());
  std::string expected;
  for (size_t i = 0; i < 300; ++i) expected += std::to_string(i) + ",";
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), expected);
  // 300 pieces in batches of 3 make 100 batches, so the two counts add up to 100 only if no batch
  // was skipped or composed twice.
  EXPECT_EQ(composedBy[0] + composedBy[1], 100);
  // Only the direction is checked, as the exact split depends on thread scheduling. Batches handed
  // out strictly in turn would give 50 each and fail here.
  EXPECT_GT(composedBy[1], composedBy[0]);
}

TEST(ComposeInOrder, AFailedBatchOrWriteStopsTheOutput) {
  // The failing batch is the very first, the second, or one further on among the 25 batches.
  for (size_t failing : {size_t{0}, size_t{1}, size_t{9}}) {
    SCOPED_TRACE(failing);
    test::TempDir dir;
    std::string progress;
    ComposeBatches batches = NumberedPieces(100, 4, &progress);
    batches.compose = [failing](unsigned, size_t begin, size_t end, ComposeBuffer& buffer) {
      // Batches hold 4 pieces, so begin / 4 is the batch number: batch 9 starts at piece 36.
      if (begin / 4 == failing) return false;
      for (size_t i = begin; i < end; ++i) buffer.Write("x");
      return true;
    };
    {
      // The block ends the life of the OutputFile before the folder is listed below, since an
      // uncommitted file is cleaned up when it is destroyed.
      OutputFile out(dir.File("out.txt"));
      EXPECT_FALSE(ComposeInOrder(out, batches));
    }
    // Only the batches before the failing one were written.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), ' '), static_cast<long>(failing));
    // The target never existed here and nothing was committed, so the folder must be empty.
    EXPECT_EQ(NamesIn(dir.Path()), Names{});
  }
  test::TempDir dir;
  std::string progress;
  // Now composing succeeds and the writing fails. Ten bytes are used up by "0,1,2,3,4,", the first
  // half of the first batch, and ComposeInOrder must still come to an end with batches
  // outstanding.
  WriteFault fault(10);
  OutputFile out(dir.File("out.txt"), 4);
  EXPECT_FALSE(ComposeInOrder(out, NumberedPieces(1000, 10, &progress)));
  EXPECT_FALSE(out.Ok());
}

TEST(DictOutputFile, AbandonedOrImpossibleWriteCreatesNothing) {
  test::TempDir dir;
  {
    // Write succeeds, but without Commit the destructor discards the text, so a caller that
    // returns early leaves no target behind.
    OutputFile out(dir.File("never.txt"));
    EXPECT_TRUE(out.Write("text"));
  }
  EXPECT_EQ(NamesIn(dir.Path()), Names{});
  // The failure shows right after construction and stays: Write and Commit may still be called and
  // only return false. The missing folder is not created.
  OutputFile inMissingFolder(dir.File("missing/out.txt"));
  EXPECT_FALSE(inMissingFolder.Ok());
  EXPECT_FALSE(inMissingFolder.Write("text"));
  EXPECT_FALSE(inMissingFolder.Commit());
  EXPECT_EQ(NamesIn(dir.Path()), Names{});
}

TEST(DictOutputFile, TargetWithALongNameIsWritten) {
  // Any name the file system allows must work, whatever the temporary
  // file beside it is called.
  test::TempDir dir;
  // 244 bytes is within the 255 that common file systems allow for a name, but leaves only 11
  // spare. A temporary name made by adding a longer suffix to the target's name would be refused.
  const std::string name = std::string(240, 'n') + ".txt";
  const std::string target = dir.File(name);
  WriteFileBytes(target, "old");
  OutputFile out(target);
  EXPECT_TRUE(out.Write("new"));
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(target), "new");
}

// Eight digits at least, zero-padded; more when the number needs them.
TEST(EntryNumber, IsWrittenWithAtLeastEightDigits) {
  // The cases cover both sides of the step from eight to nine digits, and the largest uint32_t,
  // which takes ten.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00000000"},
      {7, "00000007"},
      {4096, "00004096"},
      {10'203'040, "10203040"},
      {99'999'999, "99999999"},
      {100'000'000, "100000000"},
      {4'294'967'295u, "4294967295"},
  };
  for (const auto& [number, written] : cases) {
    char out[16];
    // PutEntryNumber returns the end of what it wrote, and the string is built from that range, so
    // nothing here relies on a terminator. At most ten of the 16 bytes are needed.
    EXPECT_EQ(std::string(out, PutEntryNumber(out, number)), written);
  }
}

// ---------------------------------------------------------------------------
// SaveToTXTFileA

TEST(SaveHeaderLine, CarriesTheUtcTimeAdvancedByEightHours) {
  struct Case {
    system_clock::time_point utc;
    const char* stamp;
  };
  // 16:00 UTC is midnight eight hours ahead, so 28 February moves on to the 29th in 2024, a leap
  // year, and to 1 March in 2023. In the last case the 750 ms are dropped, not rounded up to the
  // next second.
  const Case cases[] = {
      {kNow, "2027-01-01 04:30:00"},
      {sys_days{year{2024} / 2 / 28} + 16h, "2024-02-29 00:00:00"},
      {sys_days{year{2023} / 2 / 28} + 16h, "2023-03-01 00:00:00"},
      {sys_days{year{2025} / 6 / 15} + 15h + 59min + 59s, "2025-06-15 23:59:59"},
      {sys_days{year{1970} / 1 / 1} + 0s, "1970-01-01 08:00:00"},
      {sys_days{year{2025} / 6 / 15} + 12h + 750ms, "2025-06-15 20:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(SaveHeaderLine(c.utc),
              std::string("Pemberlux PXCStringDict::SaveToTXTFileA Ver.0.19 ") + c.stamp + "\r\n\r\n\r\n");
  }
  // The broken-down time must agree with the text form; this is the same instant as the first case
  // above.
  const StampTime t = BeijingTime(kNow);
  EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second}), (std::array{2027, 1, 1, 4, 30, 0}));
}

// Stands for text that a caller has already put in the output. Saving must add to the file after
// it and not start the file again.
const std::string kRunHeader = "RUN HEADER\r\n\r\n\r\n";

// Three entries: texts set through the writers (one of them GBK), an entry
// left empty, and one borrowing texts whose lengths end before their
// terminators' places would say (a text with a zero byte inside is refused:
// see SaveEntries below).
class SaveSmallStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dict.AppendRes(kLastRes);
    dict.SetResENG(kLastRes, "Open");
    dict.SetResCHI(kLastRes, "\xB4\xF2\xBF\xAA");
    dict.AppendRes(kLastRes);
    // The lengths passed are 3, 9 and 1. The entry borrows the arrays below, so they must outlive
    // its use by the dictionary.
    dict.AppendResRef({eng, chi, remark, 3, 9, 1});
  }

  // There is no zero byte in this array at all, so code that looked for a terminator would run
  // past its end. With a length of 3 the 'c' must not appear in the output, while the control byte
  // 0x01 must be kept as it is.
  char eng[4] = {'a', '\x01', 'b', 'c'};
  // Nine characters and the terminator fill the array exactly. The CR LF inside is part of the
  // text and is written unchanged.
  char chi[10] = "two\r\nline";
  char remark[2] = "r";
  // Declared after the arrays and so destroyed before them, which keeps the borrowed pointers
  // valid for the dictionary's whole life.
  PXCStringDict dict;

  // The stamp is kNow plus eight hours. In the third entry the literal is split after \x01 because
  // a hex escape takes in every hex digit that follows, and "b" is one.
  static inline const std::string kSaved =
      "Pemberlux PXCStringDict::SaveToTXTFileA Ver.0.19 2027-01-01 04:30:00\r\n\r\n\r\n"
      "\r\nkqmrt_res_No.00000000\r\n"
      "kqmrt_res_ENG_Start\r\nOpen\r\nkqmrt_res_ENG_End\r\n"
      "kqmrt_res_CHI_Start\r\n\xB4\xF2\xBF\xAA\r\nkqmrt_res_CHI_End\r\n"
      "kqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n"
      "\r\nkqmrt_res_No.00000001\r\n"
      "kqmrt_res_ENG_Start\r\n\r\nkqmrt_res_ENG_End\r\n"
      "kqmrt_res_CHI_Start\r\n\r\nkqmrt_res_CHI_End\r\n"
      "kqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n"
      "\r\nkqmrt_res_No.00000002\r\n"
      "kqmrt_res_ENG_Start\r\na\x01"
      "b\r\nkqmrt_res_ENG_End\r\n"
      "kqmrt_res_CHI_Start\r\ntwo\r\nline\r\nkqmrt_res_CHI_End\r\n"
      "kqmrt_res_Remark00_Start\r\nr\r\nkqmrt_res_Remark00_End\r\n"
      "\r\n\r\n\r\nkqmrt_res_All_End\r\n"s;
};

TEST_F(SaveSmallStore, SaveToTXTFileAWritesExactBytesAfterTheRunHeader) {
  test::TempDir dir;
  const std::string path = dir.File("out.txt");
  OutputFile out(path);
  ASSERT_TRUE(out.Write(kRunHeader));
  // Saving writes into the output but leaves the commit to the caller, who can therefore add more
  // text before or after the dictionary.
  EXPECT_TRUE(dict.SaveToTXTFileA(out, kNow));
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(path), kRunHeader + kSaved);
}

TEST_F(SaveSmallStore, SaveToTXTFileAReportsAFailedWrite) {
  test::TempDir dir;
  const std::string target = dir.File("target.txt");
  WriteFileBytes(target, "earlier");
  {
    // The header line with its three line ends takes 74 bytes and the first entry's number line,
    // blank line included, 25 more. So the fault strikes just after byte 99, at the first ENG
    // start marker.
    WriteFault fault(100);  // inside the entries
    // With 64 bytes of buffer the data reaches the file during the save. A buffer larger than the
    // whole output would hold everything back until Commit.
    OutputFile out(target, 64);
    EXPECT_FALSE(dict.SaveToTXTFileA(out, kNow));
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(ReadFileBytes(target), "earlier");
  EXPECT_EQ(NamesIn(dir.Path()), Names{"target.txt"});
}

TEST(SaveToTXTFileA, StoreWithoutEntriesWritesHeaderLineAndTail) {
  const std::string expected =
      "Pemberlux PXCStringDict::SaveToTXTFileA Ver.0.19 2027-01-01 04:30:00\r\n\r\n\r\n"
      "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  test::TempDir dir;
  // Const, because saving must not need to change the store.
  const PXCStringDict empty;
  OutputFile out(dir.File("b.txt"));
  EXPECT_TRUE(empty.SaveToTXTFileA(out, kNow));
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("b.txt")), expected);
}

TEST(SaveToTXTFileA, RenumbersLoadedEntriesInTableOrder) {
  test::TempDir dir;
  const std::string source = dir.File("source.txt");
  const std::vector<test::Entry> entries = {{"A", "1", ""}, {"B", "2", "x"}, {"C", "3", ""}};
  // The numbers in the file are 7, 3 and 3. Loading keeps the order of the file and does not merge
  // the duplicates, and saving numbers the entries afresh from zero. The old header "h" is
  // replaced by the new header line.
  WriteFileBytes(source, "h" + test::EntryBytes(7, entries[0]) + test::EntryBytes(3, entries[1]) +
                             test::EntryBytes(3, entries[2]));
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(source.c_str()), 3u);
  OutputFile out(dir.File("out.txt"));
  ASSERT_TRUE(dict.SaveToTXTFileA(out, kNow));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), test::DictBytes(entries, SaveHeaderLine(kNow)));
}

TEST(SaveToTXTFileA, LargeStoreRoundTrips) {
  // Big enough for many batches on both composing threads and several
  // slices of the output file's writer.
  std::vector<test::Entry> entries = test::NumberedEntries(30000);
  PXCStringDict dict;
  for (test::Entry& e : entries) {
    // A line break inside the text must come back as text and not end the section early.
    e.eng += "\r\nsecond line";
    dict.AppendRes(kLastRes);
    dict.SetResENG(kLastRes, e.eng.c_str());
    dict.SetResCHI(kLastRes, e.chi.c_str());
    dict.SetResRemark00(kLastRes, e.remark00.c_str());
  }
  test::TempDir dir;
  const std::string byOutput = dir.File("by-output.txt");
  {
    OutputFile out(byOutput);
    ASSERT_TRUE(dict.SaveToTXTFileA(out, kNow));
    ASSERT_TRUE(out.Commit());
  }
  const std::string saved = ReadFileBytes(byOutput);
  // Guards the purpose of the test: if the entries became smaller, the save might no longer be
  // large enough to use many batches.
  ASSERT_GT(saved.size(), size_t{4} << 20);
  // Compared with == inside EXPECT_TRUE so that a mismatch does not print several megabytes of
  // text.
  EXPECT_TRUE(saved == test::DictBytes(entries, SaveHeaderLine(kNow)));

  PXCStringDict loaded;
  ASSERT_EQ(loaded.LoadFromTXTFileA(byOutput.c_str()), 30000u);
  for (uint32_t i = 0; i < loaded.Count(); ++i) {
    ASSERT_EQ(Text(loaded[i].eng, loaded[i].engLength), entries[i].eng) << i;
    ASSERT_EQ(Text(loaded[i].chi, loaded[i].chiLength), entries[i].chi) << i;
    ASSERT_EQ(loaded[i].remark00Length, 0u) << i;
  }
}

// ---------------------------------------------------------------------------
// Texts that a load would not read back

using Cut = MarkerCutKind;
// The position reported when there is no cut. As a length for substr it means the whole text.
constexpr size_t kWhole = std::string_view::npos;

TEST(FindMarkerCut, FindsWhatTheLoadWouldTakeForItsOwnMarkers) {
  struct Case {
    std::string text;
    TextSection section;
    Cut kind;
    size_t at;
  };
  // An end marker counts only for its own section and only with CR LF right after it; the CR LF
  // written after the text can complete one at the very end. A number marker counts only right
  // after a CR LF or at the start of the text. An end marker takes precedence over an earlier
  // number marker (hence position 17 = 2 + 14 + 1), and a zero byte over an earlier end marker.
  const std::vector<Case> cases = {
      {"", TextSection::Eng, Cut::None, kWhole},
      {"plain\r\ntwo lines", TextSection::Eng, Cut::None, kWhole},
      {"a\r\nkqmrt_res_ENG_End\r\nb", TextSection::Eng, Cut::EndMarker, 3},
      {"akqmrt_res_ENG_End\r\nb", TextSection::Eng, Cut::EndMarker, 1},  // no line break is needed before it
      {"kqmrt_res_ENG_End\r\n", TextSection::Eng, Cut::EndMarker, 0},
      {"a kqmrt_res_ENG_End", TextSection::Eng, Cut::EndMarker, 2},  // completed by the CR LF written after it
      {"kqmrt_res_ENG_End b", TextSection::Eng, Cut::None, kWhole},
      {"kqmrt_res_ENG_End\r", TextSection::Eng, Cut::None, kWhole},
      {"kqmrt_res_ENG_End\n", TextSection::Eng, Cut::None, kWhole},
      {"kqmrt_res_ENG_end\r\n", TextSection::Eng, Cut::None, kWhole},
      {"kqmrt_res_CHI_End\r\n", TextSection::Eng, Cut::None, kWhole},  // another section's marker
      {"kqmrt_res_CHI_End\r\n", TextSection::Chi, Cut::EndMarker, 0},
      {"x kqmrt_res_Remark00_End", TextSection::Remark00, Cut::EndMarker, 2},
      {"kqmrt_res_ENG_End\r\nkqmrt_res_CHI_Start\r\n", TextSection::Remark00, Cut::None, kWhole},
      {"a\r\nkqmrt_res_No.00000001\r\n", TextSection::Remark00, Cut::NumberMarker, 3},
      {"kqmrt_res_No.1", TextSection::Chi, Cut::NumberMarker, 0},  // after the start marker's CR LF
      {"a kqmrt_res_No.1", TextSection::Chi, Cut::None, kWhole},
      {"\nkqmrt_res_No.1", TextSection::Chi, Cut::None, kWhole},
      {"\r\nkqmrt_res_No.1 kqmrt_res_ENG_End", TextSection::Eng, Cut::EndMarker, 17},
      {"a\0b"s, TextSection::Chi, Cut::ZeroByte, 1},
      {"kqmrt_res_CHI_End\r\n\0"s, TextSection::Chi, Cut::ZeroByte, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " in " + SectionName(c.section));
    const MarkerCut cut = FindMarkerCut(c.text, c.section);
    EXPECT_EQ(cut.kind, c.kind);
    EXPECT_EQ(cut.at, c.at);
  }
}

// The routine against the load itself, on every text of up to three of
// these pieces in every section: one with no cut reads back as it was, with
// no warning; an end marker cuts it two bytes before the marker; a number
// marker leaves it whole but warns; a zero byte fails the load.
TEST(FindMarkerCut, AgreesWithTheLoad) {
  const std::vector<std::string> pieces = {"x",
                                           "\r",
                                           "\n",
                                           "kqmrt_res_ENG_End",
                                           "kqmrt_res_CHI_End",
                                           "kqmrt_res_Remark00_End",
                                           "kqmrt_res_No.",
                                           "kqmrt_res_CHI_Start",
                                           "\0"s};
  std::vector<std::string> texts = {""};
  // Each round extends only the texts of the previous length, those from `from` to `to`, by every
  // piece. That gives 1 + 9 + 81 + 729 = 820 texts, each tried in three sections.
  for (size_t from = 0, length = 1; length <= 3; ++length) {
    const size_t to = texts.size();
    for (size_t i = from; i < to; ++i)
      for (const std::string& piece : pieces) texts.push_back(texts[i] + piece);
    from = to;
  }
  test::TempDir dir;
  const std::string path = dir.File("d.txt");
  // Counts how often each kind came up, so that the check after the loop can show that no branch
  // of the switch went untested.
  std::map<Cut, size_t> seen;
  for (const std::string& text : texts) {
    for (TextSection section : {TextSection::Eng, TextSection::Chi, TextSection::Remark00}) {
      SCOPED_TRACE(testing::PrintToString(text) + " in " + SectionName(section));
      // An ordinary entry follows the one under test, to show whether a text disturbs the reading
      // of what comes after it.
      const test::Entry next{"next", "n", "n"};
      test::Entry entry{"e", "c", "r"};
      // A reference into entry, so assigning the text below changes just the section under test
      // while the other two keep their one-letter texts.
      std::string& written = section == TextSection::Eng   ? entry.eng
                             : section == TextSection::Chi ? entry.chi
                                                           : entry.remark00;
      written = text;
      WriteFileBytes(path, test::DictBytes({entry, next}));
      PXCStringDict dict;
      const uint32_t count = dict.LoadFromTXTFileA(path.c_str());
      // Removed rather than overwritten: the file system writes a file out
      // whenever it is truncated.
      std::filesystem::remove(test::FsPath(path));
      auto read = [&](uint32_t i) {
        const StringDictRes& res = dict[i];
        return test::Entry{Text(res.eng, res.engLength), Text(res.chi, res.chiLength),
                           Text(res.remark00, res.remark00Length)};
      };
      auto same = [](const test::Entry& a, const test::Entry& b) {
        return a.eng == b.eng && a.chi == b.chi && a.remark00 == b.remark00;
      };
      const MarkerCut cut = FindMarkerCut(text, section);
      ++seen[cut.kind];
      switch (cut.kind) {
        case Cut::None:
          ASSERT_EQ(count, 2u);
          EXPECT_TRUE(same(read(0), entry) && same(read(1), next));
          EXPECT_EQ(dict.LoadWarnings(), "");
          break;
        case Cut::NumberMarker:
          ASSERT_EQ(count, 2u);
          EXPECT_TRUE(same(read(0), entry) && same(read(1), next));
          EXPECT_NE(dict.LoadWarnings().find("kqmrt_res_No."), std::string::npos);
          break;
        case Cut::EndMarker: {
          // Only the first entry is examined. After an early end marker the rest of the text lies
          // outside its section, so nothing is asserted about the entries that follow.
          ASSERT_GE(count, 1u);
          test::Entry cutEntry = read(0);
          const std::string& got = section == TextSection::Eng   ? cutEntry.eng
                                   : section == TextSection::Chi ? cutEntry.chi
                                                                 : cutEntry.remark00;
          // The load drops the two bytes before an end marker, where the writer's CR LF belongs,
          // whatever they are. With "kqmrt_res_No.", "x" and the ENG end marker in the ENG section
          // the cut is at 14, and the 12 bytes "kqmrt_res_No" remain. Below 2 the result is empty;
          // without that check the unsigned subtraction would wrap around.
          EXPECT_EQ(got, text.substr(0, cut.at >= 2 ? cut.at - 2 : 0));
          break;
        }
        case Cut::ZeroByte:
          // Three pieces cannot end the entry before the zero byte.
          EXPECT_EQ(count, 0u);
          break;
      }
    }
  }
  for (Cut kind : {Cut::None, Cut::NumberMarker, Cut::EndMarker, Cut::ZeroByte}) EXPECT_GT(seen[kind], 0u);

  // Number markers in a text of every entry of a file big enough to be
  // parsed in two halves side by side, the upper one from the first number
  // marker past the middle: still every entry as it was.
  std::vector<test::Entry> entries = test::NumberedEntries(20000);
  // The remark imitates the head of a real entry, number line and ENG start marker included, so a
  // split that trusted any number marker could begin in the middle of a text.
  for (test::Entry& e : entries) e.remark00 = "\r\nkqmrt_res_No.00000001\r\nkqmrt_res_ENG_Start\r\n" + e.eng;
  WriteFileBytes(path, test::DictBytes(entries));
  ASSERT_GT(ReadFileBytes(path).size(), size_t{1} << 20);
  PXCStringDict big;
  ASSERT_EQ(big.LoadFromTXTFileA(path.c_str()), entries.size());
  for (uint32_t i = 0; i < big.Count(); ++i)
    ASSERT_EQ(Text(big[i].remark00, big[i].remark00Length), entries[i].remark00) << i;
}

TEST(FindMarkerCuts, NamesTheFirstFewAndCountsAll) {
  std::vector<std::string> texts = {"fine", "a kqmrt_res_ENG_End", "kqmrt_res_CHI_End\r\n", "z\0"s, "kqmrt_res_No."};
  // Takes indexes into texts for the three sections. The result only points into those strings, so
  // texts must not change while the entries are in use.
  auto res = [&](size_t eng, size_t chi, size_t remark) {
    StringDictRes r;
    r.eng = texts[eng].data();
    r.engLength = static_cast<uint32_t>(texts[eng].size());
    r.chi = texts[chi].data();
    r.chiLength = static_cast<uint32_t>(texts[chi].size());
    r.remark00 = texts[remark].data();
    r.remark00Length = static_cast<uint32_t>(texts[remark].size());
    return r;
  };
  // Five cuts: ENG and CHI of entry 1, the remark of entry 2, ENG and remark of entry 3. The ENG
  // text of entry 2 is a CHI end marker, which does no harm in that section and is not counted.
  const std::vector<StringDictRes> entries = {res(0, 0, 0), res(1, 2, 0), res(2, 0, 3), res(1, 0, 4)};
  // The limit of 2 restricts only what is named, in order of entry and then section; the count
  // still covers all five, and the message says that the list is incomplete.
  MarkerCuts cuts = FindMarkerCuts(entries, 2);
  EXPECT_EQ(cuts.count, 5u);
  EXPECT_EQ(MarkerCutsMessage(cuts),
            "第00000001条资源的ENG部分含有字典的标记行 kqmrt_res_ENG_End，保存后无法正确读取。\r\n"
            "第00000001条资源的CHI部分含有字典的标记行 kqmrt_res_CHI_End，保存后无法正确读取。\r\n"
            "……\r\n共有5处资源文本无法正确读取，以上只列出前2处。没有输出文件！\r\n");
  // Numbers are relative to the span passed in, so the former entry 2 is now reported as 00000000.
  // All three cuts fit under the default limit and the message has no ellipsis line.
  cuts = FindMarkerCuts(std::span(entries).subspan(2));
  EXPECT_EQ(cuts.count, 3u);
  EXPECT_EQ(MarkerCutsMessage(cuts),
            "第00000000条资源的Remark00部分含有零字节，保存后无法正确读取。\r\n"
            "第00000001条资源的ENG部分含有字典的标记行 kqmrt_res_ENG_End，保存后无法正确读取。\r\n"
            "第00000001条资源的Remark00部分含有字典的标记行 kqmrt_res_No.，保存后无法正确读取。\r\n"
            "共有3处资源文本无法正确读取，没有输出文件！\r\n");
  EXPECT_EQ(FindMarkerCuts(std::span(entries).first(1)).count, 0u);
}

// Whoever made a text, the one writer of entries refuses one that the next
// load would cut: the first ten in written order (both composing threads
// find some), all counted, and the output is not worth committing.
TEST(SaveEntries, RefusesTextsThatTheNextLoadWouldCutNamingTheFirstTen) {
  std::vector<std::string> texts = {"fine", "a\r\nkqmrt_res_CHI_End\r\nb", "z\0"s};
  std::vector<StringDictRes> entries(20000);
  std::vector<uint32_t> bad;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    // Hits 7, 1507 and so on up to 19507: 14 entries spread over the whole range, more than the
    // ten that are named.
    const bool cut = i % 1500 == 7;
    if (cut) bad.push_back(i);
    // The index is added to bad before this line, so the first cut sees a size of 1 and takes the
    // text with the zero byte, the second the one with the end marker, and so on in turn. The
    // expected message below follows the same alternation.
    std::string& chi = texts[cut ? 1 + bad.size() % 2 : 0];
    entries[i].chi = chi.data();
    entries[i].chiLength = static_cast<uint32_t>(chi.size());
  }
  test::TempDir dir;
  OutputFile out(dir.File("out.txt"));
  const Written written = SaveEntries(out, static_cast<uint32_t>(entries.size()), AllEntries(entries));
  ASSERT_FALSE(written.Ok());
  // The refusal carries the message for the user, separately from the plain failure that Ok
  // reports.
  ASSERT_TRUE(written.Refusal().has_value());
  std::string expected;
  for (size_t k = 0; k < 10; ++k)
    expected += k % 2 == 0 ? Format("第%08u条资源的CHI部分含有零字节，保存后无法正确读取。\r\n", bad[k])
                           : Format("第%08u条资源的CHI部分含有字典的标记行 kqmrt_res_CHI_End，保存后无法正确读取。\r\n",
                                    bad[k]);
  // The total here is 14, which shows that counting goes on after the tenth cut has been named.
  expected += Format("……\r\n共有%zu处资源文本无法正确读取，以上只列出前10处。没有输出文件！\r\n", bad.size());
  EXPECT_EQ(*written.Refusal(), expected);
}

}  // namespace
}  // namespace px
