#include "functions/text_transform.h"

#include <array>
#include <optional>
#include <string>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/ordered_compose.h"
#include "dict/output_file.h"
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
  // The entries are rewritten and composed on two threads, each with its
  // own scratch; the progress follows the entries as they are written.
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    std::array<TextScratch, 2> scratch;
    ComposeBatches batches;
    batches.count = count;
    batches.compose = [&](unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer) {
      for (size_t i = begin; i < end; ++i) {
        const auto number = static_cast<uint32_t>(i);
        AppendEntry(buffer, number, rewrite(source[number], scratch[worker]));
      }
      return true;
    };
    batches.written = [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) progress.Before(static_cast<uint32_t>(i));
    };
    if (!ComposeInOrder(out, batches)) return false;
    progress.Finish();
    if (texts.logSaving) frame.LogAppend(text::kSavingLine);
    return out.Write(marker::kTail);
  });
  if (!written) return;
  progress.Finish();
  frame.Report(Format(texts.done, output->c_str(), static_cast<int>(count)));
}

}  // namespace px
