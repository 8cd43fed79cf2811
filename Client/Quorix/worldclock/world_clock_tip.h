// The world clock as the content of a tip: the heading "Time anywhere" in
// bold Courier New, centred, then one line per chosen city with its label
// in bold and, when holidays are shown, the line black or (on a holiday)
// red with the holiday names.
#pragma once

#include <ctime>

#include "Client/Quorix/widgets/tip_content.h"
#include "Client/Quorix/worldclock/world_clock.h"

namespace quorix::client {

// Fills content for the moment utcNow; 1 when at least one city line was
// added, else 0.
int BuildWorldClockText(widgets::TipContent& content, std::time_t utcNow, const std::vector<int>& rows,
                        const WorldClockOptions& options);

}  // namespace quorix::client
