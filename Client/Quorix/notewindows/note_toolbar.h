// The formatting toolbar of a note window: toggle buttons for bold,
// italic, underline, the alignments, bullets and links, the text colour,
// the smiley picker, the indent buttons and the font and size lists. Each
// tool acts on the body at the caret or selection and gives the focus back;
// when the caret moves the tools show the format found there.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>

class QComboBox;

namespace quorix::widgets {
class CHoverBitmapButton;
}

namespace quorix::client::notewindows {

class CNoteRichEdit;

enum ToolId : int {
  ID_TOOL_BOLD = 1458,
  ID_TOOL_ITALIC = 1459,
  ID_TOOL_UNDERLINE = 1460,
  ID_TOOL_TEXT_COLOUR = 1461,
  ID_TOOL_SMILEY = 1462,
  ID_TOOL_FONT = 1463,
  ID_TOOL_FONT_SIZE = 1464,
  ID_TOOL_ALIGN_LEFT = 1465,
  ID_TOOL_ALIGN_CENTRE = 1466,
  ID_TOOL_ALIGN_RIGHT = 1467,
  ID_TOOL_BULLETS = 1468,
  ID_TOOL_INDENT_LEFT = 1469,
  ID_TOOL_INDENT_RIGHT = 1470,
  ID_TOOL_LINK = 1471,
  ID_TOOL_ATTACH = 1472,  // attach a file (the note window asks which)
};

class CNoteToolbar : public QWidget {
  Q_OBJECT
 public:
  // Pictures take the frame colour where their key colour would be.
  CNoteToolbar(CNoteRichEdit* body, std::uint32_t frameColour, QWidget* parent);

  // The tool's state as the buttons show it.
  bool bold = false, italic = false, underline = false, bullet = false, link = false;
  int alignment = 1;
  std::uint32_t textColour = 0x000000;

  // Runs a tool as its button would (the colour and smiley tools ask first).
  void runTool(int id);
  // The tools follow the format at the body's caret.
  void followCaret();
  widgets::CHoverBitmapButton* button(int id) const;
  QComboBox* fontList() const { return font_; }
  QComboBox* sizeList() const { return size_; }

 signals:
  void colourWanted();
  void attachWanted();
  void smileyWanted();

 private:
  void showStates();

  CNoteRichEdit* body_;
  std::map<int, widgets::CHoverBitmapButton*> buttons_;
  QComboBox* font_ = nullptr;
  QComboBox* size_ = nullptr;
};

}  // namespace quorix::client::notewindows
