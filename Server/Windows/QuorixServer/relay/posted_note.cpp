#include "Server/Windows/QuorixServer/relay/posted_note.h"

#include "Server/notesend/wisplet.h"

namespace quorix::server {

int postNoteThroughLibrary(IpAddress server, const PostedNote& note) {
  NoteInfo info{};
  info.subject = note.subject.c_str();
  info.to = note.to.c_str();
  info.cc = "";
  info.third = "";
  info.frameColour = note.frameColour;
  info.clientColour = note.bodyColour;
  info.titleTextColour = note.titleTextColour;
  info.priority = note.priority;
  info.stayOnTop = note.stayOnTop;
  info.showDate = note.showDate;
  // The text is already rich text (1), so the library sends it as it stands.
  return SendQuorixNote(server.networkOrder(), note.text.data(), static_cast<std::uint32_t>(note.text.size()), 1,
                        &info);
}

}  // namespace quorix::server
