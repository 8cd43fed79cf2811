#include "Client/Quorix/worldclock/world_clock_tip.h"

namespace quorix::client {

int BuildWorldClockText(widgets::TipContent& content, std::time_t utcNow, const std::vector<int>& rows,
                        const WorldClockOptions& options) {
  content.AddFontFace("Courier New");
  content.AddFontSize(12);
  content.AddBold(true);
  content.AddAlignment(2);
  content.AddText(kWorldClockHeading);
  content.AddBold(false);
  content.AddAlignment(1);
  int result = 0;
  for (const WorldClockLine& line : BuildWorldClockLines(utcNow, rows, options)) {
    content.AddFontSize(9);
    switch (line.colour) {
      case LineColour::Red: content.AddTextColor(0x0000FF); break;
      case LineColour::Black: content.AddTextColor(0x000000); break;
      case LineColour::None: break;
    }
    content.AddBold(true);
    content.AddText(QString::fromStdString(line.label));
    content.AddBold(false);
    content.AddText(QString::fromStdString(line.text()));
    result = 1;
  }
  return result;
}

}  // namespace quorix::client
