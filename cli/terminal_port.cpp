#include "cli/terminal_port.h"

#include "cli/terminal_text.h"
#include "os/system.h"
#include "runner/run_texts.h"

namespace px::cli {

TerminalPort::TerminalPort(RunOptions options, std::FILE* out, std::FILE* err, std::FILE* in)
    : options_(std::move(options)), out_(out), err_(err), in_(in), barOnTerminal_(os::IsConsole(err)) {}

void TerminalPort::LogReplace(std::string_view text) { LogAppend(text); }

void TerminalPort::LogAppend(std::string_view text) {
  lastLog_ = text;
  std::string shown = ToTerminalText(text);
  if (options_.quiet) return;
  PrintHeld();
  held_ = std::move(shown);
}

void TerminalPort::LogWarnings(std::string_view lines) {
  if (!options_.quiet) return LogAppend(lines);
  // The load's warnings are what a quiet run must still show.
  ClearBar();
  const std::string shown = ToTerminalText(lines);
  std::fwrite(shown.data(), 1, shown.size(), err_);
  std::fflush(err_);
}

void TerminalPort::PrintHeld() {
  if (held_.empty()) return;
  ClearBar();
  std::fwrite(held_.data(), 1, held_.size(), out_);
  std::fflush(out_);
  held_.clear();
}

bool TerminalPort::HeldIsSaidBy(std::string_view message) const {
  // The log line of a failure names it as the message does, which adds the
  // file and what to do: each of its lines, up to the detail after "：".
  bool said = false;
  for (std::string_view rest(held_); !rest.empty();) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    line = line.substr(0, line.find("："));
    if (line.empty()) continue;
    if (message.find(line) == std::string_view::npos) return false;
    said = true;
  }
  return said;
}

TerminalPort::~TerminalPort() { PrintHeld(); }

void TerminalPort::LogSummary(std::string_view text) {
  // Not the last log text: the completion box that follows still finds its
  // own text there.
  PrintHeld();
  ClearBar();
  std::string shown = ToTerminalText(text);
  std::fwrite(shown.data(), 1, shown.size(), out_);
  std::fflush(out_);
}

void TerminalPort::ClearBar() {
  if (barDrawn_) {
    std::fputs("\r\033[K", err_);
    barDrawn_ = false;
    lastPercent_ = -1;
  }
}

void TerminalPort::ProgressShow(bool visible) {
  barVisible_ = visible && barOnTerminal_ && !options_.quiet;
  if (!visible) ClearBar();
}

void TerminalPort::ProgressRange(uint32_t maximum) {
  maximum_ = maximum;
  lastPercent_ = -1;
}

void TerminalPort::ProgressPosition(uint32_t position) {
  if (!barVisible_ || maximum_ == 0) return;
  // Called once per entry: redraw only when the shown percentage changes.
  int percent = static_cast<int>(std::min<uint64_t>(100, uint64_t{position} * 100 / maximum_));
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  PrintHeld();
  int filled = percent * 30 / 100;
  std::fprintf(err_, "\r[%.*s%*s] %3d%%", filled, "##############################", 30 - filled, "", percent);
  std::fflush(err_);
  barDrawn_ = true;
}

void TerminalPort::ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) {
  // The dialog logs the completion text and shows it in a box as well; on a
  // terminal once is enough, in the log's place.
  if (icon == MessageIcon::Information && text == lastLog_) {
    PrintHeld();
    return;
  }
  // An error is shown once: the log's line that said it is left out.
  if (caption == text::kCaptionError && HeldIsSaidBy(text)) held_.clear();
  PrintHeld();
  ClearBar();
  std::string shown = ToTerminalText(text);
  std::fprintf(err_, "[%.*s] %s\n", static_cast<int>(caption.size()), caption.data(), shown.c_str());
  std::fflush(err_);
}

bool TerminalPort::AskYesNo(std::string_view caption, std::string_view text) {
  PrintHeld();
  if (options_.yes) return true;
  ClearBar();
  std::string shown = ToTerminalText(text);
  std::fprintf(err_, "[%.*s] %s\n", static_cast<int>(caption.size()), caption.data(), shown.c_str());
  if (!os::IsConsole(in_)) {
    std::fputs("(no terminal to answer; taken as No — use --yes)\n", err_);
    return false;
  }
  std::fputs("(y/N) ", err_);
  std::fflush(err_);
  char line[64] = {};
  if (std::fgets(line, sizeof line, in_) == nullptr) return false;
  return line[0] == 'y' || line[0] == 'Y';
}

std::optional<std::string> TerminalPort::ChooseSavePath(const SaveDialogSpec&) { return options_.output; }

}  // namespace px::cli
