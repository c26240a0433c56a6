/*
 * Holds one fixed table that ties each dictionary function to its number, its Chinese title and
 * description, the input controls it needs and the job that does the work, and gives the rest of
 * the program access to it. A caller gets a row either by walking the whole span or by looking up
 * its number text, then hands that row to the run call, which passes its job to the job runner.
 * Rows are shared by reference and never copied here, because a row's address is also what gives
 * its position. The table is constant, so the lookups change no state.
 */
#include "catalogue/catalogue.h"

#include "export/dat_export.h"
#include "export/excel_workbook.h"
#include "export/exchange_export.h"
#include "export/exchange_import.h"
#include "export/partner_export.h"
#include "export/workbook_import.h"
#include "functions/case_convert.h"
#include "functions/chinese_separator.h"
#include "functions/code_mode.h"
#include "functions/dict_encoding.h"
#include "functions/duplicate_mark.h"
#include "functions/escape_form.h"
#include "functions/fuzzy_update.h"
#include "functions/game_checks.h"
#include "functions/identity_rules.h"
#include "functions/keyword_pick.h"
#include "functions/measure_filters.h"
#include "functions/merge_back.h"
#include "functions/merge_lookup.h"
#include "functions/non_english.h"
#include "functions/punctuation_widen.h"
#include "functions/remark_valid_filters.h"
#include "functions/split_join.h"
#include "functions/trim_sort.h"

#include "runner/job.h"

namespace px {
namespace {

// The combo box order; the function numbers are part of the texts alone.
const DictFunction kCatalogue[] = {
    {"00", "功能号00：整理资源，去前后空格、查重、排序。", "功能号00：整理资源，去前后空格、查重、排序。\r\n",
     kDict01Edit | kDict01Browse, &kTrimSort},
    {"01", "功能号01：整理资源，去除非英文资源（暂）。",
     "功能号01：整理资源，去除非英文资源（暂）。\r\n去除非英文资源步骤：\r\n1、去除有效字节数量小于等2的，注意：此处的2个字节是指连续的 英文字符。\r\n2、去除字符串字节数量大于26时都没有半角空格的，注意：此处的26个字节是指连续的 英文字符。\r\n",
     kDict01Edit | kDict01Browse, &kNonEnglish},
    {"02", "功能号02：整理资源，字典1英文＋字典2中文＝新字典。",
     "功能号02：整理资源，字典1英文＋字典2中文＝新字典。\r\n实际操作等于是把字典2中的CHI资源替换到字典1中，字典1中的其他资源保持不变。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kMergeEngChi},
    {"03", "功能号03：整理资源，整理 ENG 和 CHI 完全相同的资源。",
     "功能号03：整理资源，整理 ENG 和 CHI 完全相同的资源。\r\n检查ENG和CHI部分是否完全相同（区分字母大小写），如果相同则将CHI部分设置为空。\r\n",
     kDict01Edit | kDict01Browse, &kClearSameChi},
    {"04", "功能号04：整理资源，使用字典2 翻译字典1。",
     "功能号04：整理资源，使用字典2 翻译字典1。\r\n实际操作就是使用字典2作为外挂字典，对字典1的ENG部分进行动态翻译，并且输出到新字典文件中。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kTranslateByDict02},
    {"05", "功能号05：整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符。",
     "功能号05：整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符。\r\n实际操作中，只要是中文字符，就会在后面增加自定义字符。当然，会先判断一下中文字符后面是否已经存在自定义字符了，如果已经存在是不会添加的。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kAddCustomChar,
     "自定义字符，如 | 或它的十六进制编码 7C"},
    {"06", "功能号06：整理资源，把CHI部分资源中 中文字符之间的半角空格删除。",
     "功能号06：整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。\r\n实际操作中，只有两个中文字符之间才会删除自定义字符，其他情况下不删除。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kRemoveSpaceBetween, "自定义字符"},
    {"07", "功能号07：整理资源，把ENG部分的资源 转换成小写字母。",
     "功能号07：整理资源，把ENG部分的资源 转换成小写字母。\r\n", kDict01Edit | kDict01Browse, &kLowerCaseEng},
    {"08", "功能号08：整理资源，把ENG部分的资源 转换成大写字母。",
     "功能号08：整理资源，把ENG部分的资源 转换成大写字母。\r\n", kDict01Edit | kDict01Browse, &kUpperCaseEng},
    {"09", "功能号09：整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。",
     "功能号09：整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。\r\n", kDict01Edit | kDict01Browse,
     &kFillEmptyChi},
    {"10", "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。",
     "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。\r\n注意：CHI部分的资源是不做任何修改的。\r\n以下编码的字符都认为是英文字符，不会做转换：0x09、0x0A、0x0D、0x20－0x7F。",
     kDict01Edit | kDict01Browse, &kEscapeEng},
    {"11", "功能号11：整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的状态。",
     "功能号11：整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的状态。\r\n", kDict01Edit | kDict01Browse,
     &kUnescapeEngChi},
    {"12", "功能号12：整理资源，把CHI资源中的半角标点符号改为全角。",
     "功能号12：整理资源，把CHI资源中的半角标点符号改为全角。\r\n\r\n注意：本功能只会以 字典02 中的字符串作为关键字进行修改的。比如字典02中的内容是“.,\"'”，则本功能只会修改这4种标点，其他的不作修改！",
     kDict01Edit | kDict01Browse | kDict02Edit, &kWidenPunctuation, "半角标点符号"},
    {"13", "功能号13：整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动。",
     "功能号13：整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动。\r\n\r\n就是将 字典02 中ENG部分的字符串作为关键字，在字典01的ENG部分中查找关键字，如果找到，则将此组资源输出到指定的文件中。源文件不做任何改动。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kPickByEngKeywords, "关键字字典"},
    {"14", "功能号14：整理资源，根据字典02中的内容，对字典01中的内容做专门挑拣输出。",
     "功能号14：整理资源，根据字典02中的内容，对字典01中的内容做专门挑拣输出。\r\n\r\n就是将 字典02 中的eng、chi、remark00字符串分别作为关键字，对字典01中对应的eng、chi、remark00中搜索，如果找到，则将此组资源输出到指定的文件中。源文件不做任何改动。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kPickBySectionKeywords, "关键字字典"},
    {"15", "功能号15：整理资源，把CHI资源中的 中文字符（GBK编码） 转为 编码模式的字符串。",
     "功能号15：整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串。\r\n\r\n就是将诸如“国”转为“|B9FA”样式的字符串，注意前面的“|”是可以自定义的，直接将前缀标记字符串放在 字典02 的输入框内即可。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit, &kGbkToCodeMode, "前缀标记字符串"},
    {"16", "功能号16：整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符。",
     "功能号16：整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符。\r\n\r\n就是功能号15、17的回转。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit, &kCodeModeToChars, "前缀标记字符串"},
    {"17", "功能号17：整理资源，把CHI资源中的 中文字符（Big5编码） 转为 编码模式的字符串。",
     "功能号17：整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串。\r\n\r\n就是将诸如“国”转为“|B9FA”样式的字符串，注意前面的“|”是可以自定义的，直接将前缀标记字符串放在 字典02 的输入框内即可。\r\n此功能和15号一样，只是处理的对象是Big5编码的字符。其回转也是用功能号16即可。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit, &kBig5ToCodeMode, "前缀标记字符串"},
    {"18", "功能号18：整理资源，给重复的资源做标记，标记放在CHI部分。",
     "功能号18：整理资源，给重复的资源做标记，标记放在CHI部分。\r\n\r\n重复的资源在CHI部分会被标记为“Alike_”＋ENG部分的资源。",
     kDict01Edit | kDict01Browse, &kMarkDuplicates},
    {"19", "功能号19：输出资源，给Tessgrove的字典资源，格式是他们要求的格式～",
     "功能号19：输出资源，给Tessgrove的字典资源，格式是他们要求的格式～\r\n\r\n输出的同时，会将ENG、CHS两部分字符串中非GBK编码的字符改为\\x??的形式。\\x09 \\x0A \\x0D 也会被转码。",
     kDict01Edit | kDict01Browse, &kPartnerExport},
    {"20", "功能号20：整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的。",
     "功能号20：整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的。",
     kDict01Edit | kDict01Browse, &kDropUntranslated},
    {"21",
     "功能号21：整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动。",
     "功能号21：整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动。",
     kDict01Edit | kDict01Browse, &kSpacedEng},
    {"22", "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。",
     "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\r\n第二个输入框中只能输入十进制数字。",
     kDict01Edit | kDict01Browse | kDict02Edit, &kLongEng, "字节数"},
    {"23", "功能号23：整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。",
     "功能号23：整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\r\n第二个输入框中只能输入十进制数字。",
     kDict01Edit | kDict01Browse | kDict02Edit, &kLongChi, "字节数"},
    {"24",
     "功能号24：整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，输出剩余的到新资源，源文件不做改动。",
     "功能号24：整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，输出剩余的到新资源，源文件不做改动。",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kRemarkFilter, "关键字字典"},
    {"25",
     "功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，输出剩余的到新资源，源文件不做改动。",
     "功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，输出剩余的到新资源，源文件不做改动。\n\n有效资源：半角英文字符（A ~ Z、a ~ z），全角字符（GBK编码0x8140 - 0xFEFE）",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kValidCharFilter, "ENG、CHI或Remark00"},
    {"40", "功能号40：输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件。",
     "功能号40：输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件。\r\n", kDict01Edit | kDict01Browse,
     &kExcelWorkbook},
    {"50", "功能号50：输出资源，根据来源txt字典资源，输出dat字典资源。",
     "功能号50：输出资源，根据来源txt字典资源，输出dat字典资源。\r\n", kDict01Edit | kDict01Browse, &kDatExport},
    {"51", "功能号51：输出资源，导出为翻译交换格式（PO、XLIFF、TMX），供其他翻译工具使用。",
     "功能号51：输出资源，导出为翻译交换格式（PO、XLIFF、TMX），供其他翻译工具使用。\r\n\r\n"
     "格式由输出文件的扩展名决定：.po（gettext，可用Poedit、Lokalize、OmegaT、Weblate等打开），.xlf或.xliff（XLIFF 1.2），.tmx（TMX 1.4b翻译记忆库）。文件是UTF-8编码，语言为en和zh-CN（PO中为zh_CN）。\r\n"
     "每个资源是一个单元：资源编号是单元的编号（PO的msgctxt、XLIFF的trans-unit id、TMX的tuid），ENG是原文，CHI是译文，Remark00是注释（PO的#.注释、XLIFF和TMX的note）。"
     "CHI为空时，PO的msgstr为空，XLIFF的target没有文字（state=\"needs-translation\"），TMX不写出这个资源（翻译记忆库中只有译文）。\r\n"
     "换行和制表符：PO中写成 \\n 和 \\t，XML（XLIFF、TMX）中原样写出。回车：XML中写成 &#13;，PO中写成“␍”（U+240D）。"
     "其他控制字符（0x00－0x1F）在各格式中都写成对应的Unicode控制图形字符（U+2400－U+241F）。"
     "GBK中没有这些字符，功能号52读回时换回原来的字节，资源逐字节不变。\r\n"
     "如果有不是GBK编码的字节，不会输出文件，并提示是第几个资源。\r\n",
     kDict01Edit | kDict01Browse, &kExchangeExport},
    {"52",
     "功能号52：输入资源，从翻译交换格式（PO、XLIFF、TMX）导入，输出GBK字典。",
     "功能号52：输入资源，从翻译交换格式（PO、XLIFF、TMX）导入，输出GBK字典。\r\n\r\n"
     "就是功能号51的回转。字典01是PO、XLIFF或TMX文件（由扩展名决定格式），可以是用其他翻译工具翻译后的文件。\r\n"
     "字典02请指定用功能号51导出这个文件时的GBK字典：按编号对应单元和资源，ENG、Remark00和没有修改的CHI按它原样输出，只取文件中的译文作为CHI。"
     "单元的原文与字典02不同、编号在字典02中没有或出现两次时，不会输出文件，并列出前十个单元。"
     "文件中缺少的资源按字典02输出（PO和XLIFF会给出警告；TMX中本来就没有CHI为空的资源）。\r\n"
     "不指定字典02也可以输出，资源按文件中的顺序，但无法检查ENG是否被改动。\r\n"
     "如果有GBK编码中没有的字符，不会输出文件，并列出前十个单元和字符的编码。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse,
     &kExchangeImport,
     "字典02文件（可不填）",
     {"翻译交换文件（*.po;*.xlf;*.xliff;*.tmx）", "*.po;*.xlf;*.xliff;*.tmx"}},
    {"41", "功能号41：转换资源编码，GBK字典转换为UTF-8字典。",
     "功能号41：转换资源编码，GBK字典转换为UTF-8字典。\r\n将ENG、CHI、Remark00三部分的字符串从GBK编码转换为UTF-8编码，输出到新字典文件中，源文件不做改动。\r\n转换后的字典可以用功能号40输出Excel文件。如果有不是GBK编码的字节，不会输出文件，并提示是第几个资源。\r\n",
     kDict01Edit | kDict01Browse, &kGbkToUtf8Dict},
    {"42", "功能号42：转换资源编码，UTF-8字典转换为GBK字典。",
     "功能号42：转换资源编码，UTF-8字典转换为GBK字典。\r\n将ENG、CHI、Remark00三部分的字符串从UTF-8编码转换为GBK编码，输出到新字典文件中，源文件不做改动。\r\n就是功能号41的回转。如果有GBK编码中没有的字符，不会输出文件，并提示是第几个资源。\r\n",
     kDict01Edit | kDict01Browse, &kUtf8ToGbkDict},
    {"43",
     "功能号43：输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源。",
     "功能号43：输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源。\r\n\r\n"
     "就是功能号40的回转。字典01是Excel文件：可以是功能号40输出的文件，也可以是用Excel或LibreOffice另存的“XML 表格 2003”（*.xml）或“Excel 工作簿”（*.xlsx）。\r\n"
     "字典02请指定用功能号40导出这个Excel文件时的UTF-8字典：ENG、Remark00和没有修改的CHI按它原样输出，修改过的CHI末尾补上原来的换行。"
     "Excel文件中的ENG被改动过（LibreOffice另存的“XML 表格 2003”会删去制表符、加长连续的空格，所以请另存为“Excel 工作簿”），或者资源数量不同时，不会输出文件，并提示是第几个资源。\r\n"
     "不指定字典02也可以输出，但CHI末尾的换行无法恢复。\r\n"
     "翻译好的中文放在CHI部分；ENG、Remark00不要修改。输出的字典可以用功能号42转换为GBK字典。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse,
     &kWorkbookImport,
     {},
     {"Excel文件（*.xls;*.xml;*.xlsx）", "*.xls;*.xml;*.xlsx"}},
    {"44",
     "功能号44：检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），输出有问题的资源，源文件不做改动。",
     "功能号44：检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），输出有问题的资源，源文件不做改动。\r\n\r\n"
     "只检查CHI不为空的资源，逐项比较ENG和CHI，以下任何一项不同都算有问题：\r\n"
     "1、printf占位符：%s %d %-10s %5.2f %lld %zu %1$s 等（%%不算）。%n$ 代表第n个参数：ENG第i个不带编号的占位符和CHI的 %i$ 种类要相同，所以 %s %s 可以译为 %2$s %1$s。宽度、精度不比较。\r\n"
     "2、花括号占位符：{0} {1:N2} {name} {} 等，{{ 和 }} 是转义。CHI中要有同样的占位符；冒号后面的格式不比较。\r\n"
     "3、标签：游戏会解析的标记才算标签：闭合标签（</b> [/b]）、带属性或值的（<color=#ff0000> [color=red] <size=12>）、自闭合的（<br/>）、常见富文本的标签名（HTML、Unity/TextMeshPro、BBCode、Ren'Py的 {b}），以及ENG中有对应闭合标签的。<文件>、[选项] 这类翻译了的括号中的词不算。名称、闭合形式、属性值和个数都要相同。\r\n"
     "4、换行：换行的个数要相同（CR LF、CR、LF 都算一个）；ENG以换行结尾时，CHI也要以换行结尾，反之亦然。\r\n"
     "5、首尾空白：ENG开头（结尾）有空白（半角空格、全角空格、制表符）时，CHI开头（结尾）也要有，反之亦然。\r\n"
     "6、转义：\\n \\t \\\" \\\\ 等反斜杠转义，以及 \\x00－\\x7F 的 \\x 模式字符串（功能号10的输出），个数要相同。\r\n"
     "7、控制字符：0x01－0x1F（回车、换行、制表符除外）的个数要相同。\r\n"
     "8、数字：ENG中的数字CHI中要有，CHI中的数字ENG中也要有（“Level 10”译为“等级 100”算有问题）。\r\n"
     "9、显示宽度：CHI的显示宽度（双字节字符算2，其他字节算1）超过ENG的1.5倍并且至少多10列。\r\n"
     "10、术语（字典02，可不填）：字典02的ENG是术语，CHI是要求的译法（多个用“|”分隔）。ENG中有这个术语（整词，不区分大小写）而CHI中没有任何一个译法时算有问题。\r\n"
     "11、一致性：ENG相同而CHI不同的资源，每个都标出“同一ENG有N种翻译”。\r\n\r\n"
     "有问题的资源按原来的顺序输出到新字典文件中，ENG、CHI不变，Remark00换成问题说明（每项一行）、“原编号：”加上在字典01中的编号，以及原来的Remark00。输出文件旁边另写一个同名加.html的网页，可以按检查项筛选、搜索。日志中列出每一项检查发现的资源数量。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kGameChecks, "字典02文件（术语表，可不填）"},
    {"45", "功能号45：整理资源，使用字典02（翻译记忆）更新字典01，含模糊匹配，已有的翻译不变。",
     "功能号45：整理资源，使用字典02（翻译记忆）更新字典01，含模糊匹配，已有的翻译不变。\r\n\r\n"
     "字典01是游戏新版本的字典，字典02是翻译记忆：以前翻译好的字典（CHI为空的资源不用）。按字典01的顺序输出每个资源，ENG、Remark00不变：\r\n"
     "1、CHI不为空的，保持不变。\r\n"
     "2、CHI为空、字典02中有完全相同的ENG的，填入它的CHI；同一ENG有多个不同CHI时取字典02中的第一个，日志中列出这样的ENG的个数。\r\n"
     "3、否则找字典02中最相似的ENG（模糊匹配）：匹配度＝100×（1－编辑距离÷较长的字符数），GBK双字节字符算一个字符，"
     "匹配度达到75%才算。匹配度相同时，优先占位符、标签、转义（功能号44比较的内容）与新ENG相同的，再取字典02中靠前的。"
     "占位符等相同时填入它的CHI；不同时不填入（别的文本的占位符会导致游戏出错），只写进复查文件。\r\n"
     "4、都没有的，CHI保持为空。\r\n\r\n"
     "复查文件：保存的文件名后加 .fuzzy.txt，每个模糊匹配一个资源：ENG是新ENG，CHI是字典02的CHI，"
     "Remark00是匹配度、原ENG、是否未填入，以及“原编号：”加上在输出文件中的编号。两个文件一起写入，失败时都不写入。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kFuzzyUpdate},
    {"46", "功能号46：整理资源，把字典02中修改过的资源合并回字典01，其余资源不变。",
     "功能号46：整理资源，把字典02中修改过的资源合并回字典01，其余资源不变。\r\n\r\n"
     "字典01是完整的字典，字典02是检查、修改过的那一部分资源（比如功能号44、45的输出，修改了CHI）。\r\n"
     "字典02的Remark00中有“原编号：”一行时，按这个编号找到字典01中的资源，两者的ENG必须完全相同；"
     "编号超出范围或ENG不同时不输出文件，并列出前10个这样的资源，以免改错资源。\r\n"
     "没有“原编号：”一行时，按ENG（完全相同，区分大小写）找到字典01中所有ENG相同的资源。\r\n"
     "对应上的资源换成字典02的CHI，ENG和Remark00不变；字典01的全部资源按原来的顺序输出。"
     "字典02中没有对应的资源不算错误，日志中列出前10个；一个都对应不上时不输出文件。"
     "字典02不能是字典01本身。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kMergeBack, "字典02文件（修改过的资源）"},
    {"47", "功能号47：整理资源，把字典01按指定的资源数量分成多个字典文件。",
     "功能号47：整理资源，把字典01按指定的资源数量分成多个字典文件。\r\n\r\n"
     "第二个输入框中是每个文件的资源数量，只能输入大于0的十进制数字。\r\n"
     "保存的文件名是各个文件的名字：扩展名前面加上 .01、.02 ……（game.txt 分为 game.01.txt、game.02.txt ……；"
     "超过99个文件时是三位数字），可以就是字典01的文件名（字典01不会被改动）。每个文件都是完整的字典，编号从0开始；全部文件写好以后才一起保存，否则一个都不保存。"
     "最多分为999个文件。用功能号48可以再合并回来。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit, &kSplitDict, "每个文件的资源数量"},
    {"48", "功能号48：整理资源，把字典01和字典02的资源依次合并成一个新字典。",
     "功能号48：整理资源，把字典01和字典02的资源依次合并成一个新字典。\r\n\r\n"
     "先是字典01的全部资源，然后是字典02的全部资源，编号从0开始重新编排，资源本身不做改动。"
     "合并后的文件大于200000000字节（无法再载入）时不输出文件。\r\n",
     kDict01Edit | kDict01Browse | kDict02Edit | kDict02Browse, &kJoinDicts},
};

}  // namespace

// The span covers the static table itself, so it allocates nothing and stays valid as long as the
// program runs, and references taken from it can be kept. Its order is the order of the
// initialiser, not ascending by number: after row 40 come 50, 51 and 52, and only then 41 to 48.
// Code that shows the rows in this order can use a position in the list directly as a subscript of
// the span. Adding or moving a row shifts the position of those behind it, so a stored position is
// less lasting than the number text.
std::span<const DictFunction> FunctionCatalogue() { return kCatalogue; }

// Subtracts the start of the table from the address of the row, which counts in whole rows and
// needs no search. The reference must therefore be to an element of the table itself, as the span
// and the lookup by number give it. A copy of a row has the same contents but another address, and
// subtracting pointers into different objects is undefined behaviour. The result is a position
// from zero, not the function number: 00 to 25 sit at 0 to 25, but 40 is at 26, 50 at 27 and 41 at
// 30.
int IndexOf(const DictFunction& row) { return static_cast<int>(&row - kCatalogue); }

// Only the job of the row is used here; its number, texts and control flags play no part. So
// nothing at this point checks that the context holds the inputs which the flags ask for, such as
// a second dictionary. The job pointer is dereferenced without a test, which relies on the rule
// that each row of the table names a job; a new row must keep to it. Nothing is returned, so a
// caller cannot learn the outcome from a return value. Unlike the position lookup, this does not
// need the row to lie in the table, as it never looks at the address.
void RunFunction(const DictFunction& row, JobContext& context) { RunJob(context, *row.job); }

// Finds a row by its number as text, compared byte for byte, with no parsing or trimming. The
// leading zero counts: "04" finds function 04, while "4" finds nothing, and neither does "04" with
// a space behind it. Since the argument is a view, it need not end in a zero byte and is used only
// during the call. The pointer returned is into the static table, so the caller must not free it,
// may keep it, and can pass the row it points to on to the position lookup or the run call.
const DictFunction* FindFunctionByNumber(std::string_view number) {
  // The loop variable has to be a reference: with a copy, the address returned would point to a
  // local that is gone after the return, and it would no longer give a position in the table. The
  // scan goes from the front because the rows are not sorted by number; a binary search would go
  // wrong where 41 follows 52. Looking for "50" compares 28 rows, at positions 0 to 27, and stops
  // there. The first match wins, so if two rows had the same number, the later one could not be
  // reached this way.
  for (const DictFunction& row : kCatalogue)
    if (row.number == number) return &row;
  // Reached when no row has exactly this text, which includes an empty argument, since each row
  // has a number. The numbers have gaps, so two digits are no guarantee of a match: "26" to "39"
  // and "49" end up here, as does whatever lies above "52". The other two functions take a
  // reference to a row, so a caller has to test for null before dereferencing the result for them.
  return nullptr;
}

}  // namespace px
