#pragma once
// Dialog units as Windows converts them: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its
// height, so the layout scales with the dialog font.

#include <QFont>
#include <QRect>

namespace px::ui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

  int X(int units) const;
  int Y(int units) const;
  QRect ToPixels(int x, int y, int width, int height) const;

 private:
  int baseX_;
  int baseY_;
};

}  // namespace px::ui
