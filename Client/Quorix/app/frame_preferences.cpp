// The main frame's Preferences: the sheet, the world clock rebuilt after it,
// and the sample note that fixes the no-clutter rectangle.
#include "Client/Quorix/app/main_frame.h"

#include <QPointer>

#include "Client/Quorix/notewindows/note_wnd.h"
#include "Client/Quorix/preferences/preferences_sheet.h"

namespace quorix::client {

void CMainFrame::onSettings() {
  runUnderFlag(preferencesOpen_, [this] {
    // The sheet stands alone, as the tray's other dialogs do: standing on
    // the main frame, it would bring My Network along in front of the
    // window the person works in.
    CPreferencesSheet sheet(nullptr);
    // The next showing of the world clock uses the new cities and formats.
    sheet.timeSync()->afterSave = [this] { rebuildWorldClockTip(false); };
    CSettingOptions* options = sheet.options();
    options->sampleExists = [this] { return !noClutterSample_.isNull(); };
    options->openSample = [this, options](QWidget*, const NoClutterRect& at) {
      auto* sample = new notewindows::CNoteWnd(&noteManager_);
      NoteRecord record = sample->record;
      record.subject = "For No Clutter";
      sample->SetRecord(record);
      const bool stored = at.left != 0 || at.top != 0 || at.right != 0 || at.bottom != 0;
      if (!(stored ? sample->Create(at.left, at.top, at.right - at.left, at.bottom - at.top)
                   : sample->Create(0, 0, 200, 200))) {
        delete sample;
        return false;
      }
      sample->setAttribute(Qt::WA_DeleteOnClose);
      // The sheet may be gone when the sample closes.
      sample->SetNoClutterSample([this, page = QPointer<CSettingOptions>(options)](const NoteRect& r) {
        if (page) page->SetNoClutterRect(r.left, r.top, r.right, r.bottom);
        if (noClutterSample_) noClutterSample_->deleteLater();
      });
      noClutterSample_ = sample;
      sample->show();
      return true;
    };
    options->takeSample = [this](NoClutterRect& out) {
      if (noClutterSample_.isNull() || !noClutterSample_->isVisible()) return false;
      const NoteRect r = noClutterSample_->windowRect();
      out = {r.left, r.top, r.right, r.bottom};
      noClutterSample_->deleteLater();
      noClutterSample_ = nullptr;
      return true;
    };
    sheet.exec();
  });
}

}  // namespace quorix::client
