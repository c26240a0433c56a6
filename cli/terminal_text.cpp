/*
 * Rewrites a text's line breaks for the terminal in a single pass; other bytes are copied
 * unchanged.
 */
#include "cli/terminal_text.h"

namespace px::cli {

std::string ToTerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // Skips the LF of a CR LF pair, which would otherwise show as two breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace px::cli
