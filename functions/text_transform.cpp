#include "functions/text_transform.h"

#include <optional>
#include <string>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {

void ConfirmAndRewrite(RunFrame& frame, PXCStringDict& source, const TransformTexts& texts,
                       const EntryRewrite& rewrite, std::string_view headerParamGbk) {
  if (!frame.Confirm(texts.question)) return;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return;

  const uint32_t count = source.Count();
  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(texts.startLine);
  const std::string header = RunHeader(texts.header, frame.Port().Now(), headerParamGbk);
  // The entries go to the file as they are handled: the bytes are those of
  // the header, the entries and the end marker one after another, without
  // holding them all.
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    TextScratch scratch;
    for (uint32_t i = 0; i < count; ++i) {
      progress.Before(i);
      if (!WriteEntry(out, i, rewrite(source[i], scratch))) return false;
    }
    progress.Finish();
    if (texts.logSaving) frame.LogAppend(text::kSavingLine);
    return out.Write(marker::kTail);
  });
  if (!written) return;
  progress.Finish();
  frame.Report(Format(texts.done, output->c_str(), static_cast<int>(count)));
}

}  // namespace px
