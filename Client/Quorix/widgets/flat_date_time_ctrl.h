// CFlatDateTimeCtrl: a date-time picker with a drop-down calendar, drawn
// flat like the flat combo box: frame, inner band, separator, coloured drop
// button and arrow in the owner's three colours, around a text field on the
// band colour.
#pragma once

#include <QDateTimeEdit>

#include "Client/Quorix/widgets/flat_drop_painting.h"

namespace quorix::widgets {

class CFlatDateTimeCtrl : public QDateTimeEdit {
  Q_OBJECT
 public:
  explicit CFlatDateTimeCtrl(QWidget* parent = nullptr);

  // Takes effect at the next paint; the caller repaints when it wants.
  void SetColors(std::uint32_t frame, std::uint32_t band, std::uint32_t button);
  const FlatDropColours& colors() const { return colours_; }

  // The client area inside the control's 2-pixel edge.
  QRect clientRect() const;
  // The drop button, in the control's coordinates.
  QRect dropButtonRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void placeTextField();

  FlatDropColours colours_;
};

}  // namespace quorix::widgets
