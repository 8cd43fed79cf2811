// CFlatComboBox: a drop-down list drawn flat. The control paints its text
// and selection as usual; a 1-pixel frame, an inner band, a separator and a
// coloured drop button with a small arrow are drawn over it in three colours
// that the owner sets (frame 0x000000, band and button 0xFFFFFF until then).
#pragma once

#include <QComboBox>

#include "Client/Quorix/widgets/flat_drop_painting.h"

namespace quorix::widgets {

class CFlatComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CFlatComboBox(QWidget* parent = nullptr);

  // Takes effect at the next paint; the caller repaints when it wants.
  void SetColors(std::uint32_t frame, std::uint32_t band, std::uint32_t button);
  const FlatDropColours& colors() const { return colours_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FlatDropColours colours_;
};

}  // namespace quorix::widgets
