// Function 50: the binary dat dictionary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "export/dat_export.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/dat_export/";

// Assembles the number from its bytes, lowest first, so the result does not depend on the host's
// byte order. Going through unsigned char keeps bytes from 0x80 up from turning negative. The
// caller must make sure that four bytes exist at this position.
uint32_t U32At(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Reads a dat dictionary back into entries, checking its layout on the way:
// the format number, the record table, each text followed by 16 zero bytes
// and the texts laid end to end in record order. Nothing on any fault.
std::optional<std::vector<Entry>> ReadDat(const std::string& bytes) {
  // The size is tested first, so that the header reads stay inside the bytes.
  if (bytes.size() < kDatHeaderBytes || U32At(bytes, 0) != kDatFormat) return std::nullopt;
  // 64 bits, so that neither the table size nor the sums below can wrap, whatever 32-bit values a
  // broken file holds.
  const uint64_t count = U32At(bytes, 4);
  const uint64_t area = kDatHeaderBytes + kDatRecordBytes * count;
  // The whole record table must be present before the loop reads from it.
  if (area > bytes.size()) return std::nullopt;
  std::vector<Entry> entries;
  uint64_t expectedOffset = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t record = kDatHeaderBytes + kDatRecordBytes * i;
    std::string texts[3];
    for (size_t t = 0; t < 3; ++t) {
      // A record holds its three offsets first and then its three lengths, hence the 12 bytes
      // between a text's offset and its length. Offsets count from the end of the record table,
      // not from the start of the file.
      const uint64_t offset = U32At(bytes, record + 4 * t);
      const uint64_t length = U32At(bytes, record + 12 + 4 * t);
      // The gap is part of the bounds check, which must come before substr and compare use these
      // positions.
      if (offset != expectedOffset || area + offset + length + kDatTextGap > bytes.size()) return std::nullopt;
      texts[t] = bytes.substr(area + offset, length);
      if (bytes.compare(area + offset + length, kDatTextGap, std::string(kDatTextGap, '\0')) != 0) return std::nullopt;
      expectedOffset = offset + length + kDatTextGap;
    }
    entries.push_back({texts[0], texts[1], texts[2]});
  }
  // Bytes left over after the last gap are a fault too.
  if (area + expectedOffset != bytes.size()) return std::nullopt;
  return entries;
}

class DatExportTest : public ::testing::Test {
 protected:
  void Run() {
    context.port = &port;
    RunNow(Worker{"50"}, context);
  }
  // Writes the source, runs the export and returns the output. It reuses the same two file names,
  // so a test may call it repeatedly, and dict.txt stays on disk for tests that load it
  // afterwards.
  std::string Export(const std::string& dictBytes) {
    WriteFileBytes(dir.File("dict.txt"), dictBytes);
    port.dict01 = dir.File("dict.txt");
    port.savePath = dir.File("out.dat");
    Run();
    return ReadFileBytes(dir.File("out.dat"));
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

TEST_F(DatExportTest, WritesTheFileExactly) {
  EXPECT_EQ(Export(ReadFileBytes(kData + "input.txt")), ReadFileBytes(kData + "expected.dat"));
  EXPECT_EQ(port.log,
            "资源数量：4\r\n开始 输出资源，根据来源txt字典资源，输出dat字典资源 ……\r\n"
            "输出资源，根据来源txt字典资源，输出dat字典资源 完成！\r\n保存到文件：" +
                dir.File("out.dat") + "\r\n资源总数量：4\r\n");
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "需要开始 输出资源，根据来源txt字典资源，输出dat字典资源 吗？");
  EXPECT_EQ(port.messages[1].caption, "信息");
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "dat字典文件（*.dat）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.dat");
  EXPECT_EQ(port.saveDialogs[0].defaultExtension, "*.dat");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
  EXPECT_EQ(port.disabled, 0u);
}

// Each offset is the previous offset plus that text's length plus 16. For "abcde" and two empty
// texts the offsets are 0, 0 + 5 + 16 = 21 and 21 + 0 + 16 = 37. The file then takes 8 header
// bytes, 24 for the record, 5 of text and 3 * 16 = 48 of gaps.
TEST_F(DatExportTest, RecordsChainTheTexts) {
  struct Case {
    std::vector<Entry> entries;
    std::vector<uint32_t> words;  // after the header: the records
    size_t fileSize;
  };
  const std::vector<Case> cases = {
      {{{"abcde", "", ""}}, {0, 21, 37, 5, 0, 0}, 8 + 24 + 5 + 48},
      {{{"", "", ""}, {"", "", ""}}, {0, 16, 32, 0, 0, 0, 48, 64, 80, 0, 0, 0}, 8 + 48 + 96},
      {{{"a", "bc", "def"}, {"g", "", "h"}}, {0, 17, 35, 1, 2, 3, 54, 71, 87, 1, 0, 1}, 8 + 48 + 8 + 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    const std::string dat = Export(DictBytes(c.entries));
    // Fatal on a mismatch, because the reads below rely on the file having its full size.
    ASSERT_EQ(dat.size(), c.fileSize);
    EXPECT_EQ(U32At(dat, 0), 1u);
    EXPECT_EQ(U32At(dat, 4), c.entries.size());
    for (size_t w = 0; w < c.words.size(); ++w) EXPECT_EQ(U32At(dat, 8 + 4 * w), c.words[w]) << w;
  }
}

TEST_F(DatExportTest, RoundTripGivesBackTheSourceDictionary) {
  auto entries = NumberedEntries(20000);
  entries[3] = {"multi\r\nline\rtext\n", "\xD6\xD0\xCE\xC4", "\xA4\xA4\xA4\xE5"};  // GBK, Big5
  entries[4] = {"UTF-8 \xE6\x96\x87", "",
                "with\x01"
                "control"};
  entries[5] = {"", "", ""};
  // A text longer than 65535 bytes shows that lengths are not cut to 16 bits. The second text is a
  // backslash followed by x41, which must come back as those four characters.
  entries[6] = {std::string(70000, 'x'), "\\x41", " spaces kept "};
  const std::string dat = Export(DictBytes(entries));
  std::optional<std::vector<Entry>> back = ReadDat(dat);
  ASSERT_TRUE(back.has_value());

  PXCStringDict source;
  // The comparison is with what the loader makes of the source file, which is also what the export
  // had to work from.
  ASSERT_EQ(source.LoadFromTXTFileA(dir.File("dict.txt").c_str()), entries.size());
  ASSERT_EQ(back->size(), source.Count());
  for (uint32_t i = 0; i < source.Count(); ++i) {
    const StringDictRes& res = source[i];
    ASSERT_EQ((*back)[i].eng, std::string(res.eng, res.engLength)) << i;
    ASSERT_EQ((*back)[i].chi, std::string(res.chi, res.chiLength)) << i;
    ASSERT_EQ((*back)[i].remark00, std::string(res.remark00, res.remark00Length)) << i;
  }
  // This progress line can only appear with at least 16001 entries, so the dictionary must not be
  // made much smaller.
  EXPECT_NE(port.log.find("已经处理了00016001条资源！\r\n"), std::string::npos);
  EXPECT_NE(port.log.find("资源总数量：20000\r\n"), std::string::npos);
}

// Tests ReadDat itself, since the round trip proves little if the reader accepts faulty files.
TEST_F(DatExportTest, TheReaderRefusesABrokenFile) {
  const std::string dat = Export(DictBytes({{"a", "b", "c"}}));
  ASSERT_TRUE(ReadDat(dat).has_value());
  std::string wrongFormat = dat, shortened = dat.substr(0, dat.size() - 1), dirtyGap = dat;
  wrongFormat[0] = 2;
  // After the 8-byte header, the 24-byte record and the one-byte text "a", this is the first byte
  // of the first gap.
  dirtyGap[8 + 24 + 1] = 'x';
  EXPECT_FALSE(ReadDat(wrongFormat).has_value());
  // With one byte gone, the gap after the last text runs past the end of the file.
  EXPECT_FALSE(ReadDat(shortened).has_value());
  EXPECT_FALSE(ReadDat(dirtyGap).has_value());
}

TEST_F(DatExportTest, RefusalsWriteNothing) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"x", "", ""}}));
  port.dict01 = source;
  // Differs from the source path only in letter case, which is enough to be refused on every
  // system.
  port.savePath = dir.Path() + "/DICT.txt";
  Run();
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[1].caption, "提示");

  // A fresh port and context, so that the messages of the first run are not counted.
  ScriptedPort missing;
  missing.dict01 = dir.File("missing.txt");
  JobContext other;
  other.port = &missing;
  RunNow(Worker{"50"}, other);
  // The load failure is the only message: the question whether to start is not asked.
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text,
            "字典01 文件：" + missing.dict01 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
  EXPECT_FALSE(FileExists(dir.File("out.dat")));
}

}  // namespace
}  // namespace px::test
