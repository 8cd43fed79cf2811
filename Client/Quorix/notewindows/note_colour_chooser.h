// The note colour chooser of the settings dialog (and of the "New Note"
// preferences page): nine presets that set the frame, body and title-text
// colours at once, and a miniature note whose parts open the colour dialog
// for their own colour. Coordinates are those of the dialog's client area,
// so the chooser sits at its origin.
#pragma once

#include <QWidget>
#include <cstdint>

class QPushButton;

namespace quorix::client::notewindows {

struct ColourPreset {
  int picture;
  int settingsButton;
  int pageButton;
  std::uint32_t frame, body, title;
};
inline constexpr ColourPreset kColourPresets[] = {
    {195, 1070, 1141, 0x63B3BE, 0xD3EAED, 0xFF0000}, {181, 1061, 1142, 0x00DC00, 0x00FF00, 0xFF0000},
    {180, 1062, 1143, 0x0000FF, 0xC1C1FF, 0xFFFFFF}, {179, 1063, 1144, 0x00FF00, 0xC4FFC4, 0xFF0000},
    {178, 1064, 1145, 0xFF00FF, 0xFFCAFF, 0xFF0000}, {177, 1065, 1146, 0x00FFFF, 0xBFFFFF, 0xFF0000},
    {176, 1066, 1147, 0xC08000, 0xFFE3AA, 0xFFFFFF}, {163, 1067, 1148, 0xFF0000, 0xFFB7B7, 0xFFFFFF},
    {171, 1068, 1149, 0xB103FC, 0xEFCDFE, 0xFFFFFF},
};

enum class ColourTarget { None, Frame, Body, Title };
// Which colour a click in the miniature note edits.
ColourTarget colourTargetAt(const QPoint& pos);

class NoteColourChooser : public QWidget {
  Q_OBJECT
 public:
  explicit NoteColourChooser(QWidget* parent = nullptr);

  std::uint32_t frameColour = 0x63B3BE;
  std::uint32_t bodyColour = 0xD3EAED;
  std::uint32_t titleColour = 0xFF0000;

  void applyPreset(int index);
  QPushButton* presetButton(int index) const { return presets_[index]; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPushButton* presets_[9] = {};
};

}  // namespace quorix::client::notewindows
