// The two network exchanges of the library, with their ports and waits as
// parameters so that tests can run them on ports of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "Platform/network/socket.h"

namespace wisplet {

struct DiscoveryTimings {
  int broadcasts = 10;
  std::chrono::milliseconds broadcastInterval{1000};
  std::chrono::milliseconds totalWait{11000};
};

// Broadcasts API_FINDSERVER to 255.255.255.255 at serverPort and waits for
// API_SERVER_REPLY; only the sender of the reply counts. Result as
// FindQuorixServer; address in host byte order, 0 when none answered.
int findServer(std::uint16_t serverPort, const DiscoveryTimings& timings, std::uint32_t& address);

struct NoteBlocks {
  std::vector<std::uint8_t> envelope;
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> body;
};

// Connects to the server and writes API_MESSAGE and the frame (note id 0,
// closing word 0), then shuts the connection down; reads nothing back.
// Result as SendQuorixNote: 0, -1 no socket, -4 connect failed, -5 send failed.
int postNote(quorix::platform::Ipv4Endpoint server, const NoteBlocks& blocks);

}  // namespace wisplet
