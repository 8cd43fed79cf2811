// A note that the server itself posts (receipts, licence alerts): handed to
// the note-sending library, which sends it to the server's own request port
// as any program's note, so it is delivered like every other note.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct PostedNote {
  std::string subject;
  std::string to;
  std::uint32_t frameColour = 0;
  std::uint32_t bodyColour = 0;
  std::uint32_t titleTextColour = 0;
  std::uint32_t priority = 0;
  std::uint32_t stayOnTop = 0;
  std::uint32_t showDate = 0;
  std::string text;  // the finished rich-text body
};

// Posts the note to the server at this address through SendQuorixNote.
// 0 when sent; the library's negative code otherwise.
int postNoteThroughLibrary(IpAddress server, const PostedNote& note);

// How a server posts its notes: 0 when posted. The program posts through
// the note-sending library; tests put a recorder in its place.
using NotePoster = std::function<int(IpAddress server, const PostedNote& note)>;

}  // namespace quorix::server
