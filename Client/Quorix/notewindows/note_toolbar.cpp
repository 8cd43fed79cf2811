#include "Client/Quorix/notewindows/note_toolbar.h"

#include <QComboBox>

#include "Client/Quorix/notewindows/font_names.h"
#include "Client/Quorix/notewindows/note_pictures.h"
#include "Client/Quorix/notewindows/note_rich_edit.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::client::notewindows {

namespace {

struct ToolEntry {
  int id;
  int x;
  int picture;
  const char* tip;
};

constexpr ToolEntry kTools[] = {
    {ID_TOOL_BOLD, 0, IDB_BOLD, "Bold"},
    {ID_TOOL_ITALIC, 23, IDB_ITALIC, "Italic"},
    {ID_TOOL_UNDERLINE, 46, IDB_UNDERLINE, "Underline"},
    {ID_TOOL_TEXT_COLOUR, 69, IDB_TEXT_COLOUR, "Text Color"},
    {ID_TOOL_SMILEY, 92, IDB_SMILEY_BUTTON, "Smily"},
    {ID_TOOL_ALIGN_LEFT, 309, IDB_ALIGN_LEFT, "Align Left"},
    {ID_TOOL_ALIGN_CENTRE, 332, IDB_ALIGN_CENTRE, "Align Center"},
    {ID_TOOL_ALIGN_RIGHT, 355, IDB_ALIGN_RIGHT, "Align Right"},
    {ID_TOOL_BULLETS, 378, IDB_BULLETS, "Bullets"},
    {ID_TOOL_INDENT_LEFT, 401, IDB_INDENT_LEFT, "Indent Left"},
    {ID_TOOL_INDENT_RIGHT, 424, IDB_INDENT_RIGHT, "Indent Right"},
    {ID_TOOL_LINK, 447, IDB_LINK, "Make selection as link"},
    {ID_TOOL_ATTACH, 470, IDB_ATTACH, "Attach a file"},
};

}  // namespace

CNoteToolbar::CNoteToolbar(CNoteRichEdit* body, std::uint32_t frameColour, QWidget* parent)
    : QWidget(parent), body_(body) {
  setFixedHeight(22);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, widgets::colorRef(frameColour));
  setPalette(p);
  for (const ToolEntry& tool : kTools) {
    auto* b = new widgets::CHoverBitmapButton(QString(), this);
    b->toolLook = 2;
    b->setGeometry(tool.x, 0, 23, 22);
    // The picture is drawn on the note's colour already: loaded as it is.
    b->SetPlainBitmaps(true).LoadBitmaps(notePicture(tool.picture, widgets::colorRef(frameColour)));
    b->setToolTip(QString::fromLatin1(tool.tip));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, id = tool.id] { runTool(id); });
    buttons_[tool.id] = b;
  }
  font_ = new QComboBox(this);
  font_->setGeometry(120, 0, 138, 22);
  font_->setToolTip(QStringLiteral("Font"));
  font_->setFocusPolicy(Qt::NoFocus);
  font_->addItems(installedToolbarFontNames(QStringLiteral("Times New Roman")));
  font_->setCurrentText(QStringLiteral("Times New Roman"));
  size_ = new QComboBox(this);
  size_->setGeometry(263, 0, 41, 22);
  size_->setToolTip(QStringLiteral("Font Size"));
  size_->setFocusPolicy(Qt::NoFocus);
  for (int i = 1; i <= 100; ++i) size_->addItem(QString::number(i));
  size_->setCurrentIndex(9);
  connect(font_, &QComboBox::activated, this, [this](int index) {
    body_->SetFontFace(font_->itemText(index));
    body_->setFocus();
  });
  connect(size_, &QComboBox::activated, this, [this](int index) {
    body_->SetFontSize(index + 1);
    body_->setFocus();
  });
  showStates();
}

widgets::CHoverBitmapButton* CNoteToolbar::button(int id) const {
  auto it = buttons_.find(id);
  return it != buttons_.end() ? it->second : nullptr;
}

void CNoteToolbar::runTool(int id) {
  switch (id) {
    case ID_TOOL_BOLD: body_->SetBold(bold = !bold); break;
    case ID_TOOL_ITALIC: body_->SetItalic(italic = !italic); break;
    case ID_TOOL_UNDERLINE: body_->SetUnderline(underline = !underline); break;
    case ID_TOOL_TEXT_COLOUR: emit colourWanted(); break;
    case ID_TOOL_SMILEY: emit smileyWanted(); break;
    case ID_TOOL_ATTACH: emit attachWanted(); break;
    case ID_TOOL_ALIGN_LEFT: body_->SetAlignment(alignment = 1); break;
    case ID_TOOL_ALIGN_CENTRE: body_->SetAlignment(alignment = alignment == 2 ? 1 : 2); break;
    case ID_TOOL_ALIGN_RIGHT: body_->SetAlignment(alignment = alignment == 3 ? 1 : 3); break;
    case ID_TOOL_BULLETS: body_->SetBullet(bullet = !bullet); break;
    case ID_TOOL_INDENT_LEFT: body_->Outdent(bullet); break;
    case ID_TOOL_INDENT_RIGHT: body_->Indent(bullet); break;
    case ID_TOOL_LINK:
      if (body_->textCursor().hasSelection()) {
        int current = 0;
        body_->GetLink(current);
        link = current == 0;
        body_->SetLink(link);
      }
      break;
    default: break;
  }
  showStates();
  body_->setFocus();
}

void CNoteToolbar::followCaret() {
  QString face;
  int points = 0;
  body_->GetSelectionFormat(bold, italic, underline, face, points);
  body_->GetParagraphFormat(alignment, bullet);
  if (font_->currentText().compare(face, Qt::CaseInsensitive) != 0 && face.size() < 34) {
    const int index = font_->findText(face, Qt::MatchFixedString);
    if (index >= 0) font_->setCurrentIndex(index);
  }
  if (points > 0 && points <= 100 && size_->currentIndex() != points - 1) size_->setCurrentIndex(points - 1);
  int current = 0;
  body_->GetLink(current);
  link = current != 0;
  showStates();
}

void CNoteToolbar::showStates() {
  // A tool whose state is on is drawn pressed.
  const auto check = [this](int id, bool on) {
    widgets::CHoverBitmapButton* b = button(id);
    if (b == nullptr || b->checked == on) return;
    b->checked = on;
    b->update();
  };
  check(ID_TOOL_BOLD, bold);
  check(ID_TOOL_ITALIC, italic);
  check(ID_TOOL_UNDERLINE, underline);
  check(ID_TOOL_ALIGN_LEFT, alignment == 1);
  check(ID_TOOL_ALIGN_CENTRE, alignment == 2);
  check(ID_TOOL_ALIGN_RIGHT, alignment == 3);
  check(ID_TOOL_BULLETS, bullet);
  check(ID_TOOL_LINK, link);
}

}  // namespace quorix::client::notewindows
