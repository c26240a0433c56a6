#pragma once
// The texts of the frame's own steps, shared by the functions that name
// them and by the front ends' tests.

namespace px {

namespace text {
inline constexpr const char* kLoadFailed = "文件：%s\n\n不存在，或者格式非法，请查询后再试！";
inline constexpr const char* kLoadFailed01 = "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！";
inline constexpr const char* kLoadFailed02 = "字典02 文件：%s\n\n不存在，或者格式非法，请查询后再试！";
// A UTF-8 dictionary given to a function that reads GBK.
inline constexpr const char* kIsUtf8 =
    "%s文件：%s\r\n已经是UTF-8编码，本功能只处理GBK编码的字典，没有输出文件！UTF-8字典可以先用功能号42转换为GBK字典。\r\n";
inline constexpr const char* kCountLine = "资源数量：%d\r\n";
inline constexpr const char* kCountLine01 = "当前字典01资源数量：%d\r\n";
inline constexpr const char* kSameAsSource =
    "保存后的新资源文件不能是来源文件！！！\n\n即：必须保存为新文件！！！防止丢失原版资源！！！";
inline constexpr const char* kSavingLine = "正在保存内存数据到文件中，请等待……\r\n";
inline constexpr const char* kWriteFailed = "写入文件失败：%s\n\n%s\n\n原有文件（如果存在）保持不变。";
// A run with several outputs writes all of them or none; the lists hold one
// path a line.
inline constexpr const char* kWriteFailedNoneReplaced =
    "写入文件失败：%s\n\n%s\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n%s";
inline constexpr const char* kWriteFailedSomeReplaced =
    "写入文件失败：%s\n\n%s\n\n以下文件已经替换为本次运行的结果：\n%s\n\n"
    "以下文件没有写入，原有文件（如果存在）保持不变：\n%s";
// An output past the load limit of what it is, which no function could
// read again.
inline constexpr const char* kOutputTooLarge =
    "输出文件：%s\r\n超过读入上限 %llu 字节，下次无法读入，没有输出文件！可先用功能号47拆分字典。\r\n";
inline constexpr const char* kCaptionError = "错误";
inline constexpr const char* kCaptionQuestion = "问题";
inline constexpr const char* kCaptionNotice = "提示";
inline constexpr const char* kCaptionInfo = "信息";
}  // namespace text

}  // namespace px
