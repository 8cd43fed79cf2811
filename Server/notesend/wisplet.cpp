// The library's two exports.
#include "Server/notesend/wisplet.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Server/notesend/note_blocks.h"
#include "Server/notesend/note_poster.h"

#define WISPLET_EXPORT extern "C" __attribute__((visibility("default")))

WISPLET_EXPORT int FindQuorixServer(uint32_t* address) {
  std::uint32_t found = 0;
  const int result = wisplet::findServer(quorix::kServerUdpPort, wisplet::DiscoveryTimings{}, found);
  if (address) *address = htonl(found);
  return result;
}

WISPLET_EXPORT int SendQuorixNote(uint32_t address, const char* text, uint32_t length, int isReady,
                                  const NoteInfo* info) {
  if (!text) return -3;
  const NoteInfo none{};
  const NoteInfo& note = info ? *info : none;

  wisplet::NoteBlocks blocks;
  if (isReady) {
    blocks.body.assign(text, text + length);
  } else {
    const std::string body = wisplet::BuildPlainTextBody(text);
    blocks.body.assign(body.begin(), body.end());
  }
  auto envelope = wisplet::BuildNoteEnvelope(wisplet::LocalComputerName(), note);
  auto header = wisplet::BuildNoteHeaderBlock(note);
  if (!envelope || !header || blocks.body.size() > quorix::kMaxBodyLength) return -3;
  blocks.envelope = std::move(*envelope);
  blocks.header = std::move(*header);
  return wisplet::postNote({ntohl(address), quorix::kServerTcpPort}, blocks);
}
