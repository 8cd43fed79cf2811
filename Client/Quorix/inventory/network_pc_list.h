// CNetworkPcList: the client's copy of the server's list of the network's
// PCs (MACHINE_STATUS), each with its name, OS text and state, fetched on a
// short-lived worker thread. The main frame owns one.
//
// States: idle -> busy (RequestList) -> idle (OnRequestDone, on the UI
// thread, after the worker's notice). The worker builds the new nodes and
// the announced count aside; OnRequestDone attaches them and clears the busy
// mark before the caller acts on the outcome. So the tree and the counts
// never read a half-built list, FreeList never frees what a worker writes,
// and the next request can start as soon as the completion was handled,
// after a failure as after a success.
//
// A failure of the worker still hands over what it got: the count the
// server announced (when it came) and the entries read before a damaged one.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/inventory/request_channel.h"
#include "Client/Quorix/inventory/server_target.h"

namespace quorix::client {

// The states of a PC in the server's list.
inline constexpr std::uint16_t kPcRunning = 0x1004;          // its client is running
inline constexpr std::uint16_t kPcUpWithoutClient = 0x4001;  // it answers, no client runs
inline constexpr std::uint16_t kPcDown = 0x4002;             // no answer, or known only from the database

// One PC of the list. next links the nodes in the reply's order (null after
// the last); the list's nodes never move while they are attached.
struct PcListNode {
  std::string name;    // case-folded: first letter upper, the rest lower
  std::string osText;  // as the server sent it; empty when it knows none
  std::uint16_t state = 0;
  const PcListNode* next = nullptr;
};

// "mypc01" and "MYPC01" both give "Mypc01": the first byte upper case, the
// others lower case (ASCII letters only).
std::string CapitaliseName(std::string_view name);

enum class PcListParse {
  Ok,
  NoEntries,      // the announced count is 0 or less
  RunsPastEnd,    // an entry runs past the received bytes
};

// Reads count entries (u16 name length, name, u16 OS length, OS text, u16
// state) from entries, appending a node per whole entry to out.
PcListParse ParseList(std::span<const std::uint8_t> entries, int count, std::vector<PcListNode>& out);

// What one MACHINE_STATUS request got: the count the server announced (when
// it came) and the entries read before a damaged one; the box to show on a
// failure.
struct PcListReply {
  bool success = false;
  RequestMessage message;
  int count = 0;
  std::vector<PcListNode> nodes;  // not linked yet
};

// The reply to MACHINE_STATUS once the request went out. Closes the
// channel.
PcListReply ReceivePcList(RequestChannel& channel);

class CNetworkPcList {
 public:
  explicit CNetworkPcList(std::function<ServerTarget()> target = CurrentServerTarget);
  virtual ~CNetworkPcList() = default;

  // What the worker runs when its request has ended, on its own thread,
  // with true on success: it must only queue UM_PC_LIST_DONE for the UI
  // thread.
  void SetNotice(std::function<void(bool success)> notice) { notice_ = std::move(notice); }

  // 0 while a request runs (nothing starts); 1 otherwise, also when the
  // worker thread could not be made (the list then stays idle).
  int RequestList();

  struct Outcome {
    bool success = false;
    RequestMessage message;  // the box to show on a failure
  };
  // On the UI thread, for the worker's notice: attaches what the request got
  // and clears the busy mark. A call without a finished request returns a
  // failure without a message and changes nothing.
  Outcome OnRequestDone();

  // Empties the list (only while idle: a running request is left alone).
  int FreeList();

  bool busy() const { return request_.running(); }
  const PcListNode* GetHead() const { return nodes_.empty() ? nullptr : &nodes_.front(); }
  // The number of PCs the server announced in its last reply.
  int GetCount() const { return count_; }

  int CountRunning() const;
  int CountUpWithoutClient() const;
  int CountDown() const;
  int CountWindows95() const;
  int CountWindows98() const;
  int CountWindowsNT() const;
  int CountWindows2000() const;
  int CountWindowsME() const;
  int CountWindowsXP() const;

 private:
  using Fetched = PcListReply;
  static Fetched RequestThread(const ServerTarget& target);
  int countState(std::uint16_t state) const;
  int countOs(std::string_view os) const;

  std::function<ServerTarget()> target_;
  std::function<void(bool)> notice_;
  std::vector<PcListNode> nodes_;
  int count_ = 0;
  BackgroundRequest<Fetched> request_;
};

}  // namespace quorix::client
