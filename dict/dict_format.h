#pragma once
// The bytes of the dictionary text format.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct StringDictRes;
class OutputFile;

namespace marker {
// What every marker's name begins with.
inline constexpr std::string_view kStem = "kqmrt_res_";
inline constexpr std::string_view kNumber = "\r\nkqmrt_res_No.";
inline constexpr std::string_view kEngStart = "kqmrt_res_ENG_Start\r\n";
inline constexpr std::string_view kEngEnd = "kqmrt_res_ENG_End\r\n";
inline constexpr std::string_view kChiStart = "kqmrt_res_CHI_Start\r\n";
inline constexpr std::string_view kChiEnd = "kqmrt_res_CHI_End\r\n";
inline constexpr std::string_view kRemarkStart = "kqmrt_res_Remark00_Start\r\n";
inline constexpr std::string_view kRemarkEnd = "kqmrt_res_Remark00_End\r\n";
inline constexpr std::string_view kTail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
// The fixed pieces between an entry's texts, each written with one copy.
inline constexpr std::string_view kAfterEng = "\r\nkqmrt_res_ENG_End\r\nkqmrt_res_CHI_Start\r\n";
inline constexpr std::string_view kAfterChi = "\r\nkqmrt_res_CHI_End\r\nkqmrt_res_Remark00_Start\r\n";
inline constexpr std::string_view kAfterRemark = "\r\nkqmrt_res_Remark00_End\r\n";
}  // namespace marker

// Marker bytes that the written form adds around one entry's texts.
inline constexpr size_t kEntryOverhead = 161;

// Composes one entry in the written form that starts with a line break,
// "\r\nkqmrt_res_No.%08d\r\n" ... "kqmrt_res_Remark00_End\r\n", at `out`,
// which has room for EntrySize(res) bytes; returns the end of what was
// written.
char* ComposeEntry(char* out, uint32_t number, const StringDictRes& res);
size_t EntrySize(const StringDictRes& res, uint32_t number);
// The bytes that the written form gives these entries, numbered from
// `first` on (without the header line and the tail).
uint64_t EntriesSize(std::span<const StringDictRes> entries, uint32_t first = 0);
// An entry number as it is written, "%08u": at least eight digits, more
// when the number needs them. Returns the end.
char* PutEntryNumber(char* out, uint32_t number);

inline char* PutMarker(char* out, std::string_view piece) {
  std::memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}

// ComposeEntry's layout with each text put by putText(out, text), which
// returns the end of what it wrote, or null to give up (then so does this).
// (Res is StringDictRes, complete where this is used.)
template <typename Res, typename PutText>
char* ComposeEntryWith(char* out, uint32_t number, const Res& res, PutText putText) {
  out = PutMarker(out, marker::kNumber);
  out = PutMarker(PutEntryNumber(out, number), "\r\n");
  out = PutMarker(out, marker::kEngStart);
  if ((out = putText(out, std::string_view(res.eng, res.eng ? res.engLength : 0))) == nullptr) return nullptr;
  out = PutMarker(out, marker::kAfterEng);
  if ((out = putText(out, std::string_view(res.chi, res.chi ? res.chiLength : 0))) == nullptr) return nullptr;
  out = PutMarker(out, marker::kAfterChi);
  if ((out = putText(out, std::string_view(res.remark00, res.remark00 ? res.remark00Length : 0))) == nullptr)
    return nullptr;
  return PutMarker(out, marker::kAfterRemark);
}
// Composes one entry straight into the file's buffer; false after a failed
// write.
bool WriteEntry(OutputFile& out, uint32_t number, const StringDictRes& res);

// The texts of an entry, in written order.
enum class TextSection : uint8_t { Eng, Chi, Remark00 };
// "ENG", "CHI" or "Remark00".
const char* SectionName(TextSection section);
// An entry's text of a section, empty when it has none.
std::string_view TextOf(const StringDictRes& res, TextSection section);
inline constexpr TextSection kSections[] = {TextSection::Eng, TextSection::Chi, TextSection::Remark00};

// What the load makes of a text written as a section, when it does not read
// it back as it was: the first zero byte (no search of the load goes past
// one: the load fails, or drops the rest of the file); else the section's
// end marker ("kqmrt_res_ENG_End" CR LF for ENG, with or without a line
// break before it, or its name at the text's very end, which the CR LF
// written after the text completes), where the text is cut; else an entry
// number marker ("kqmrt_res_No." after a CR LF, or at the text's start,
// after the start marker's), which reads back whole but is counted as a sign
// of entries run together. Nothing else in a text misleads the load: the
// next section's start is only looked for past the end marker, so another
// section's markers do no harm.
enum class MarkerCutKind : uint8_t { None, ZeroByte, EndMarker, NumberMarker };
struct MarkerCut {
  MarkerCutKind kind = MarkerCutKind::None;
  size_t at = std::string_view::npos;  // where it begins in the text
  explicit operator bool() const { return kind != MarkerCutKind::None; }
};
MarkerCut FindMarkerCut(std::string_view text, TextSection section);

// The texts of a run of entries that a load would not read back as they
// were, numbered as written (from 0): the first few and how many there are.
struct MarkerCuts {
  struct Place {
    uint32_t entry;
    TextSection section;
    MarkerCutKind kind;
  };
  std::vector<Place> first;
  uint32_t count = 0;
};
MarkerCuts FindMarkerCuts(std::span<const StringDictRes> entries, size_t listed = 10);
// The refusal to write them, as an error message and log text.
std::string MarkerCutsMessage(const MarkerCuts& cuts);

}  // namespace px
