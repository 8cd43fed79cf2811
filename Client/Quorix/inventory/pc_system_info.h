// CPcSystemInfo: the inventory of one PC of the network, fetched from the
// server (MACHINE_INFO) on a short-lived worker thread and kept as a
// hardware record and a software list until the next request. The main
// frame holds one for the network window; every export holds its own.
//
// States: idle -> busy (Request: the old records are released at once) ->
// idle (the worker's result attached on the owner's thread). The worker
// builds the new records aside; they are attached whole on the owner's
// thread, by OnRequestDone (the handler of the notice) or by the first
// getter that finds them ready, and the busy mark is cleared there. So a
// getter never returns a record that is being built or freed.
//
// The notify window hears of every request that ends, successful or not
// (the failure travels with its message, which the window shows): no window
// waits for ever. It is forgotten after a success and kept after a failure,
// so an owner sets it again before each request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Client/Quorix/link/background_request.h"
#include "Client/Quorix/inventory/request_channel.h"
#include "Client/Quorix/inventory/server_target.h"

namespace quorix::client {

struct PcDriveNode {
  std::string name;
  float totalGb = 0.0f;
  float freeGb = 0.0f;
  std::string type;  // "Floppy Drive", "Hard Drive", "CD-ROM Drive" or another
};

struct PcPrinterNode {
  std::string name;
  std::string port;     // shown as the printer's path
  std::int32_t value = 0;  // the printer's attribute byte; not shown
  std::string kind;     // "Local" or "Network"
  std::string status;
};

struct PcDeviceNode {
  std::string friendlyName;
  std::string deviceDesc;
  std::string manufacturer;
  std::uint32_t problem = 0;  // 0 when the device works
  std::uint32_t status = 0;
};

struct PcDeviceClassNode {
  std::string className;
  std::vector<PcDeviceNode> devices;
};

// One PC's hardware facts; every text is present (an empty text on the wire
// is an empty string).
struct PcHardwareInfo {
  std::string processorId;
  std::string processorSpeed;
  std::string processorVendor;
  std::int32_t processorCount = 0;
  float memoryMb = 0.0f;
  std::string windowsName;
  std::uint32_t windowsMajor = 0;
  std::uint32_t windowsMinor = 0;
  std::uint32_t windowsBuild = 0;
  std::string servicePack;
  std::string productId;
  std::string productKey;
  std::string registeredOrganization;
  std::string registeredOwner;
  std::string ipAddress;
  std::string computerName;
  std::string userName;
  std::int32_t driveCount = 0;
  std::vector<PcDriveNode> drives;
  std::int32_t printerCount = 0;
  std::vector<PcPrinterNode> printers;
  std::string upTime;
  std::vector<PcDeviceClassNode> deviceClasses;
};

struct PcSoftwareNode {
  std::string name;
};

struct PcSoftwareList {
  std::int32_t count = 0;
  std::vector<PcSoftwareNode> programs;
};

// The two items of a MACHINE_INFO reply (the bytes of one item, without its
// length), read through the one inventory reader: every field is checked
// against the item's length. False when a field runs past the item; out is
// then incomplete and is not to be used. Trailing bytes are ignored.
bool ConstructHardwareInfoFromBuffer(std::span<const std::uint8_t> item, PcHardwareInfo& out);
bool ConstructSoftwareInfoFromBuffer(std::span<const std::uint8_t> item, PcSoftwareList& out);

// What one MACHINE_INFO request got: both records on a success, the box to
// show on a failure.
struct PcInfoReply {
  bool success = false;
  RequestMessage message;
  std::optional<PcHardwareInfo> hardware;
  std::optional<PcSoftwareList> software;
};

// The reply to MACHINE_INFO once the request went out. Closes the channel.
PcInfoReply ReceiveMachineInfo(RequestChannel& channel);

class CPcSystemInfo {
 public:
  explicit CPcSystemInfo(std::function<ServerTarget()> target = CurrentServerTarget);
  virtual ~CPcSystemInfo() = default;

  // Where the end of the next request is reported: run on the worker with
  // true on success, it must only queue UM_PC_INFO_DONE for its window.
  void SetNotifyWindow(std::function<void(bool success)> window) { notifyWindow_ = std::move(window); }

  // 0 while a request runs (nothing changes). Otherwise releases both
  // records, remembers the name and starts the worker; 1, also when the
  // thread could not be made (then nothing runs).
  int Request(const std::string& name);

  struct Outcome {
    bool success = false;
    RequestMessage message;  // the box to show on a failure
  };
  // On the owner's thread, for the notice: attaches the records of the
  // request that ended (when no getter did already) and clears the busy
  // mark; the outcome of that request, or a failure without a message when
  // none ended since the last call.
  Outcome OnRequestDone();

  const PcHardwareInfo* GetHardwareInfo();
  const PcSoftwareList* GetSoftwareInfo();
  void ReleaseHardwareInfo() { hardware_.reset(); }
  void ReleaseSoftwareInfo() { software_.reset(); }

  bool busy() const { return request_.running(); }
  const std::string& name() const { return name_; }

 private:
  using Fetched = PcInfoReply;
  static Fetched RequestThread(const ServerTarget& target, const std::string& name);
  void attachFinished();

  std::function<ServerTarget()> target_;
  std::function<void(bool)> notifyWindow_;
  std::string name_;
  std::optional<PcHardwareInfo> hardware_;
  std::optional<PcSoftwareList> software_;
  std::optional<Outcome> unreported_;
  BackgroundRequest<Fetched> request_;
};

}  // namespace quorix::client
