#include "Client/Quorix/notewindows/note_colour_chooser.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::client::notewindows {

using widgets::colorRef;
using widgets::toColorRef;

namespace {
const QRect kPreview(125, 85, 70, 57);
const QRect kPreviewBody(129, 102, 62, 36);
const QRect kPreviewTitle(148, 85, 27, 57);
}  // namespace

ColourTarget colourTargetAt(const QPoint& pos) {
  if (!kPreview.contains(pos)) return ColourTarget::None;
  if (kPreviewBody.contains(pos)) return ColourTarget::Body;
  if (kPreviewTitle.contains(pos)) return ColourTarget::Title;
  return ColourTarget::Frame;
}

NoteColourChooser::NoteColourChooser(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFixedSize(330, 150);
  for (int i = 0; i < 9; ++i) {
    const ColourPreset& preset = kColourPresets[i];
    auto* button = new QPushButton(this);
    button->setGeometry(10 + i * 34, 36, 32, 28);
    button->setIcon(QIcon(presetPicture(preset.frame, preset.body, preset.title)));
    button->setIconSize(QSize(28, 24));
    button->setObjectName(QString::number(preset.settingsButton));
    connect(button, &QPushButton::clicked, this, [this, i] { applyPreset(i); });
    presets_[i] = button;
  }
}

void NoteColourChooser::applyPreset(int index) {
  if (index < 0 || index >= 9) return;
  frameColour = kColourPresets[index].frame;
  bodyColour = kColourPresets[index].body;
  titleColour = kColourPresets[index].title;
  update();
}

void NoteColourChooser::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  font.setBold(true);
  p.fillRect(kPreview, colorRef(frameColour));
  p.fillRect(kPreviewBody, colorRef(bodyColour));
  p.setFont(font);
  p.setPen(colorRef(titleColour));
  p.drawText(QPoint(148, 98), QStringLiteral("Title"));
}

void NoteColourChooser::mousePressEvent(QMouseEvent* event) {
  const ColourTarget target = colourTargetAt(event->position().toPoint());
  if (target != ColourTarget::None) {
    std::uint32_t* colour = target == ColourTarget::Body    ? &bodyColour
                            : target == ColourTarget::Title ? &titleColour
                                                            : &frameColour;
    const QColor chosen = QColorDialog::getColor(colorRef(*colour), this);
    if (chosen.isValid()) *colour = toColorRef(chosen);
    update();
  }
  QWidget::mousePressEvent(event);
}

void NoteColourChooser::mouseMoveEvent(QMouseEvent* event) {
  setCursor(colourTargetAt(event->position().toPoint()) != ColourTarget::None ? Qt::PointingHandCursor
                                                                              : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

}  // namespace quorix::client::notewindows
