// GetPcInfo: the single-value facts in one record, every text a separate
// library copy (a missing text is copied as the empty text).
#include <cerrno>

#include "collectors.h"
#include "library_heap.h"

namespace quorix::hardware {

namespace {

// A library copy of the text (of the empty text for null); null when the
// allocation failed.
char* copyOf(const char* source) { return allocateText(source != nullptr ? source : ""); }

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
  const bool copied = (info->processorIdentifier = copyOf(processor.identifier)) != nullptr &&
                      (info->processorSpeed = copyOf(processor.speed)) != nullptr &&
                      (info->processorVendor = copyOf(processor.vendor)) != nullptr &&
                      (info->windowsName = copyOf(windows.name)) != nullptr &&
                      (info->servicePack = copyOf(windows.servicePack)) != nullptr &&
                      (info->ProductId = copyOf(windows.ProductId)) != nullptr &&
                      (info->ProductKey = copyOf(windows.ProductKey)) != nullptr &&
                      (info->RegisteredOrganization = copyOf(windows.RegisteredOrganization)) != nullptr &&
                      (info->RegisteredOwner = copyOf(windows.RegisteredOwner)) != nullptr &&
                      (info->ipAddress = copyOf(ipAddress)) != nullptr &&
                      (info->computerName = copyOf(user.computerName)) != nullptr &&
                      (info->userName = copyOf(user.userName)) != nullptr;

  releaseProcessorDetails(&processor);
  releaseWindowsDetails(&windows);
  releaseComputerUser(&user);
  return complete && copied ? 1 : 0;
}

void releasePcInfo(PcInfo* info) {
  if (info == nullptr) return;
  info->processorIdentifier = released(info->processorIdentifier);
  info->processorSpeed = released(info->processorSpeed);
  info->processorVendor = released(info->processorVendor);
  info->windowsName = released(info->windowsName);
  info->servicePack = released(info->servicePack);
  info->ProductId = released(info->ProductId);
  info->ProductKey = released(info->ProductKey);
  info->RegisteredOrganization = released(info->RegisteredOrganization);
  info->RegisteredOwner = released(info->RegisteredOwner);
  info->ipAddress = released(info->ipAddress);
  info->computerName = released(info->computerName);
  info->userName = released(info->userName);
}

}  // namespace quorix::hardware
