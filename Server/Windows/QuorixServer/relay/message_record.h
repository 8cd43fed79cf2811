// One note in the server: what its frame said, where its body waits, and
// the recipients the relay could not reach. The same fields, in this order,
// make up a record of the undelivered-note store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/note_frame.h"

namespace quorix::server {

struct MessageRecord {
  std::uint32_t noteId = 0;
  std::uint16_t version = 0;      // the envelope's version, read high byte first
  std::uint32_t receiveTime = 0;  // seconds since 1970: when the note had been read whole
  std::uint32_t secondWord = 0;   // the envelope's second word (0 below version 0x0300)
  std::string sender;
  std::string to;                 // the complete lists, as the sender wrote them
  std::string cc;
  std::string third;
  std::vector<std::uint8_t> header;  // the header block, never looked into
  std::uint32_t bodyLength = 0;
  // The body file's full path in the store folder. Only its last element
  // is used to find the file, so a record that holds the name alone, or the
  // path of a server folder since moved, finds it too.
  std::string bodyPath;
  std::string failedTo;           // names not reached, each followed by ";"
  std::string failedCc;
  std::string failedThird;

  bool hasFullForm() const { return version >= kFullEnvelopeVersion; }
  bool anyFailed() const { return !failedTo.empty() || !failedCc.empty() || !failedThird.empty(); }

  // The envelope in the form the server sends towards recipients: the
  // complete lists and, from version 0x0300 on, the receive time in the
  // place of the first word.
  NoteEnvelope serverEnvelope() const {
    NoteEnvelope envelope;
    envelope.version = version;
    envelope.sender = sender;
    envelope.to = to;
    envelope.cc = cc;
    envelope.third = third;
    envelope.firstWord = receiveTime;
    envelope.secondWord = secondWord;
    return envelope;
  }
};

}  // namespace quorix::server
