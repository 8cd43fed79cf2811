// GetPcInfo: the single-value facts in one record, every text a separate
// library copy (a missing text is copied as the empty text).
#include <cerrno>

#include "collectors.h"
#include "library_heap.h"

namespace quorix::hardware {

namespace {

bool copyText(char*& target, const char* source) {
  target = allocateText(source != nullptr ? source : "");
  return target != nullptr;
}

}  // namespace

int collectPcInfo(const SystemRoot& root, PcInfo* info) {
  if (info == nullptr) return 0;
  *info = PcInfo{};
  ProcessorDetails processor{};
  WindowsDetails windows{};
  ComputerUserDetails user{};
  char ipAddress[20] = {};
  float memoryMB = 0.0f;

  bool complete = collectProcessorDetails(root, &processor) != 0;
  collectMemoryDetails(root, &memoryMB);
  complete = collectWindowsDetails(root, &windows) != ENOMEM && complete;
  collectIpAddress(root, ipAddress);
  collectComputerUser(root, &user);

  info->numberOfProcessors = processor.numberOfProcessors;
  info->memoryMB = memoryMB;
  info->majorVersion = windows.majorVersion;
  info->minorVersion = windows.minorVersion;
  info->buildNumber = windows.buildNumber;
  // Copied in record order; the first failure stops, what was copied stays.
  const bool copied = copyText(info->processorIdentifier, processor.identifier) &&
             copyText(info->processorSpeed, processor.speed) &&
             copyText(info->processorVendor, processor.vendor) &&
             copyText(info->windowsName, windows.name) &&
             copyText(info->servicePack, windows.servicePack) &&
             copyText(info->ProductId, windows.ProductId) &&
             copyText(info->ProductKey, windows.ProductKey) &&
             copyText(info->RegisteredOrganization, windows.RegisteredOrganization) &&
             copyText(info->RegisteredOwner, windows.RegisteredOwner) &&
             copyText(info->ipAddress, ipAddress) &&
             copyText(info->computerName, user.computerName) &&
             copyText(info->userName, user.userName);

  releaseProcessorDetails(&processor);
  releaseWindowsDetails(&windows);
  releaseComputerUser(&user);
  return complete && copied ? 1 : 0;
}

void releasePcInfo(PcInfo* info) {
  if (info == nullptr) return;
  releaseAndNull(info->processorIdentifier);
  releaseAndNull(info->processorSpeed);
  releaseAndNull(info->processorVendor);
  releaseAndNull(info->windowsName);
  releaseAndNull(info->servicePack);
  releaseAndNull(info->ProductId);
  releaseAndNull(info->ProductKey);
  releaseAndNull(info->RegisteredOrganization);
  releaseAndNull(info->RegisteredOwner);
  releaseAndNull(info->ipAddress);
  releaseAndNull(info->computerName);
  releaseAndNull(info->userName);
}

}  // namespace quorix::hardware
