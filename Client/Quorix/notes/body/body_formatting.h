// The paragraph formats of a note body that the toolbar sets: alignment,
// bullets and indent levels (400 twips a level), in the body's own units
// (twips kept in the block format, so rich text round-trips them exactly).
// They are the formats every rich edit of the client shares.
#pragma once

#include "Client/Quorix/widgets/rich_text_formats.h"

namespace quorix::client::body {

using widgets::alignmentAt;
using widgets::bulletAt;
using widgets::offsetAt;
using widgets::setAlignment;
using widgets::setBullet;
using widgets::startIndentAt;

}  // namespace quorix::client::body
