// Fuzzes the loader: any bytes either load or fail with a reason, a loaded
// store holds well-formed texts, the writer's form of it loads back to the
// same entries, and the ENG order is a sorted permutation.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

#include "dict/output_file.h"
#include "dict/string_dict.h"
#include "fuzz/fuzz_files.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string_view Text(const char* text, uint32_t length) { return {text, length}; }

void CheckText(const char* text, uint32_t length) {
  Check(text != nullptr);
  Check(text[length] == '\0');
  Check(std::memchr(text, '\0', length) == nullptr);  // a search stops at the first zero
}

// A text holding a marker word cannot be told from the markers around it
// once written, so only stores without one must come back unchanged.
bool HoldsMarkerWord(const px::StringDictRes& res) {
  for (std::string_view text :
       {Text(res.eng, res.engLength), Text(res.chi, res.chiLength), Text(res.remark00, res.remark00Length)})
    if (text.find("kqmrt_res_") != std::string_view::npos) return true;
  return false;
}

void CheckRoundTrip(const px::PXCStringDict& dict) {
  for (const px::StringDictRes& res : dict.View())
    if (HoldsMarkerWord(res)) return;
  const std::string path = px::fuzz::ScratchDir() + "/saved.txt";
  {
    px::OutputFile out(path);
    Check(dict.SaveToTXTFileA(out, std::chrono::system_clock::time_point{}).Ok());
    Check(out.Commit());
  }
  px::PXCStringDict again;
  Check(again.LoadFromTXTFileA(path.c_str()) == dict.Count());
  for (uint32_t i = 0; i < dict.Count(); ++i) {
    const px::StringDictRes& a = dict[i];
    const px::StringDictRes& b = again[i];
    Check(Text(a.eng, a.engLength) == Text(b.eng, b.engLength));
    Check(Text(a.chi, a.chiLength) == Text(b.chi, b.chiLength));
    Check(Text(a.remark00, a.remark00Length) == Text(b.remark00, b.remark00Length));
  }
}

void CheckOrder(const px::PXCStringDict& dict) {
  std::vector<uint32_t> order(dict.Count());
  std::iota(order.begin(), order.end(), 0u);
  px::SortIndicesByENG(dict.View(), order);
  std::vector<char> seen(dict.Count(), 0);
  for (size_t k = 0; k < order.size(); ++k) {
    Check(order[k] < dict.Count() && !seen[order[k]]);
    seen[order[k]] = 1;
    if (k == 0) continue;
    int c = px::CompareResText(dict[order[k - 1]].eng, dict[order[k]].eng);
    Check(c == 2 || (c == 1 && order[k - 1] < order[k]));  // equal texts keep their file order
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = px::fuzz::WriteScratchFile("input.txt", data, size);
  px::PXCStringDict dict;
  const uint32_t count = dict.LoadFromTXTFileA(path.c_str());
  if (count == 0) {
    Check(!dict.LoadError().empty());
    Check(dict.Count() == 0);
    return 0;
  }
  Check(dict.LoadError().empty());
  Check(count == dict.Count());
  for (const px::StringDictRes& res : dict.View()) {
    CheckText(res.eng, res.engLength);
    CheckText(res.chi, res.chiLength);
    CheckText(res.remark00, res.remark00Length);
    Check(uint64_t{res.engLength} + res.chiLength + res.remark00Length <= size);
  }
  CheckOrder(dict);
  CheckRoundTrip(dict);
  return 0;
}
