#pragma once
// The bytes of the dictionary text format.

#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct StringDictRes;
class OutputFile;

namespace marker {
inline constexpr std::string_view kNumber = "\r\nkqmrt_res_No.";
inline constexpr std::string_view kEngStart = "kqmrt_res_ENG_Start\r\n";
inline constexpr std::string_view kEngEnd = "kqmrt_res_ENG_End\r\n";
inline constexpr std::string_view kChiStart = "kqmrt_res_CHI_Start\r\n";
inline constexpr std::string_view kChiEnd = "kqmrt_res_CHI_End\r\n";
inline constexpr std::string_view kRemarkStart = "kqmrt_res_Remark00_Start\r\n";
inline constexpr std::string_view kRemarkEnd = "kqmrt_res_Remark00_End\r\n";
inline constexpr std::string_view kTail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
}  // namespace marker

// Marker bytes that the written form adds around one entry's texts.
inline constexpr size_t kEntryOverhead = 161;

// Appends one entry in the written form that starts with a line break:
// "\r\nkqmrt_res_No.%08d\r\n" ... "kqmrt_res_Remark00_End\r\n".
void AppendEntry(std::string& out, uint32_t number, const StringDictRes& res);
// The same bytes composed at `out`, which has room for EntrySize(res) bytes;
// returns the end of what was written.
char* ComposeEntry(char* out, uint32_t number, const StringDictRes& res);
size_t EntrySize(const StringDictRes& res, uint32_t number);
// An entry number as it is written, "%08u": at least eight digits, more
// when the number needs them. Returns the end.
char* PutEntryNumber(char* out, uint32_t number);
// Composes one entry straight into the file's buffer; false after a failed
// write.
bool WriteEntry(OutputFile& out, uint32_t number, const StringDictRes& res);

}  // namespace px
