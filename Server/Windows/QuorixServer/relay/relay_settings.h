// How the relay reaches the recipients' message sockets and how long it
// waits: the protocol's port and pauses by default; tests and benchmarks
// move the message sockets to loopback ports of their own and may shorten
// the pauses. Set in the context before the server serves notes; read by
// every relay.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/compound/compound.h"
#include "Platform/network/socket.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

// The file system under the store folder, as the store's room sees it.
struct DiskSpace {
  std::uint64_t total = 0;
  std::uint64_t available = 0;  // what a writer without special rights may still fill
};

// The steps of one note's relay, in the order they come. Tests stop the
// process at each of them to see what a crash there leaves.
enum class RelayStep {
  BodyPieceWritten,  // a piece of the body is in its file
  BodyWritten,       // the whole body is in its file, synced
  NoteKept,          // its record is in the store, naming every recipient
  Delivered,         // one recipient has it; the store still names it
  StoreUpdated,      // the store names only the recipients still waiting
  NoteLeftStore,     // nobody waits any more: the record is gone
  BodyDeleted,       // and its body file
  ReportSent,        // the sender's delivery report went out
};

// The calls that put a note's body in its file.
enum class BodyFileCall { Create, Write, Sync };

struct RelaySettings {
  // Pause before every delivery attempt, and before the delivery report.
  std::chrono::milliseconds beforeAttempt{100};
  std::chrono::milliseconds beforeReport{200};
  // Limits on connecting to a recipient and on sending it a note: the
  // recipient must take some of what is sent within sendTimeout of the
  // last it took, and once the waits for it add up to more than
  // sendTimeout, take at least slowestDeliveryRate bytes a second on
  // average over them.
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds sendTimeout{30'000};
  std::uint64_t slowestDeliveryRate = 8 * 1024;
  // Once a recipient has every byte of a note: how long it may take to
  // file the note and close the connection in order before the server
  // counts the note delivered all the same.
  std::chrono::milliseconds filingWait{30'000};
  // How long a PC that did not answer a delivery in time gets no new
  // attempt, unless it announces itself first (silent_pcs.h).
  std::chrono::milliseconds silentPause{300'000};
  // Where a machine's message socket listens; empty means port 6504 of its address.
  std::function<platform::Ipv4Endpoint(IpAddress)> messageEndpoint;
  // The space of the file system that holds a folder; empty means the
  // system's answer. No value: not known (no disk check is made).
  std::function<std::optional<DiskSpace>(const std::string& folder)> diskSpace;
  // What the store leaves free on its file system; none means 5 % of the
  // file system, at most 100 MB.
  std::optional<std::uint64_t> diskMargin;
  // Deliveries of one note that run at once, at most.
  std::size_t deliveriesPerNote = 16;
  // Fails a call on a body file with the errno it returns; empty, or 0:
  // the call is made (tests).
  std::function<int(BodyFileCall)> bodyFileFault;
  // Opens the file of the undelivered-note store with this access; empty:
  // the file on disk (tests put a fault-injecting file underneath).
  std::function<compound::Result(const std::string& path, compound::Access access, compound::Storage& out)>
      storeFileOpener;
  // What the notes on their way may hold beyond the store at once: their
  // records and frames in memory, and the bodies of the notes the store
  // has no room for (read all the same for the PCs that run). Each peer
  // address may hold its even share of it (notes_in_flight.h); a note
  // beyond it is refused unread.
  std::uint64_t notesInFlightBudget = 128u << 20;
  // Called at every step of a note's relay; empty: nothing.
  std::function<void(RelayStep)> stepReached;
};

// The message socket of the machine at this address.
platform::Ipv4Endpoint messageEndpointOf(const RelaySettings& settings, IpAddress address);

// The space of the file system under folder, as settings say to find it.
std::optional<DiskSpace> diskSpaceOf(const RelaySettings& settings, const std::string& folder);
// The margin the store keeps free on a file system of this size.
std::uint64_t diskMarginOf(const RelaySettings& settings, const DiskSpace& disk);

// The errno settings.bodyFileFault fails the call with; 0 when it is made.
int injectedBodyFault(const RelaySettings& settings, BodyFileCall call);

// Tells settings.stepReached of the step, when there is one.
void reachStep(const RelaySettings& settings, RelayStep step);

}  // namespace quorix::server
