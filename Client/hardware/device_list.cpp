// The device list: one node per device class, sorted by class name, each
// with its devices sorted by description (see sorted_order.h for the order
// of equal keys). A class is found again by its name regardless of case.
#include <string>

#include "collectors.h"
#include "library_heap.h"
#include "sorted_order.h"
#include "system_facts.h"
#include "text_fields.h"

namespace quorix::hardware {

namespace {

struct ClassGroup {
  std::string_view name;
  std::vector<std::size_t> devices;  // indices into the facts, in the order found
};

void releaseDeviceChain(DeviceNode* node) {
  releaseChain(node, [](DeviceNode& device) {
    releaseBlock(device.FriendlyName);
    releaseBlock(device.DeviceDesc);
    releaseBlock(device.Manufacturer);
  });
}

void releaseClassChain(DeviceClassNode* node) {
  releaseChain(node, [](DeviceClassNode& deviceClass) {
    releaseDeviceChain(deviceClass.devices);
    releaseBlock(deviceClass.className);
  });
}

// The indices of a class's devices in list order.
std::vector<std::size_t> deviceOrder(const std::vector<DeviceFacts>& facts, const ClassGroup& group) {
  std::vector<std::string_view> keys;
  keys.reserve(group.devices.size());
  for (const std::size_t index : group.devices) keys.push_back(facts[index].deviceDesc);
  std::vector<std::size_t> order = insertionOrder(keys);
  for (std::size_t& position : order) position = group.devices[position];
  return order;
}

// Builds one class's device chain; null with *failed set when an allocation
// failed (nothing of the chain is left allocated then). Allocates, never
// throws.
DeviceNode* buildDeviceChain(const std::vector<DeviceFacts>& facts,
                             const std::vector<std::size_t>& order, bool* failed) {
  DeviceNode* first = nullptr;
  DeviceNode* last = nullptr;
  for (const std::size_t index : order) {
    const DeviceFacts& device = facts[index];
    auto* node = static_cast<DeviceNode*>(allocateZeroed(sizeof(DeviceNode)));
    if (node != nullptr) {
      linkAtEnd(first, last, node);
      node->FriendlyName = allocateText(device.friendlyName);
      node->DeviceDesc = allocateText(device.deviceDesc);
      node->Manufacturer = allocateText(device.manufacturer);
      node->Problem = device.problem;
      node->Status = device.status;
    }
    if (node == nullptr || node->FriendlyName == nullptr || node->DeviceDesc == nullptr ||
        node->Manufacturer == nullptr) {
      releaseDeviceChain(first);
      *failed = true;
      return nullptr;
    }
  }
  return first;
}

}  // namespace

int collectDeviceDetails(const SystemRoot& root, DeviceClassNode** head) {
  if (head == nullptr) return 0;
  const std::shared_ptr<const std::vector<DeviceFacts>> kept = keptDeviceFacts(root);
  const std::vector<DeviceFacts>& facts = *kept;

  std::vector<ClassGroup> groups;
  for (std::size_t index = 0; index < facts.size(); ++index) {
    const DeviceFacts& device = facts[index];
    if (device.deviceDesc.empty()) continue;
    ClassGroup* group = nullptr;
    for (ClassGroup& existing : groups) {
      if (equalNoCase(existing.name, device.className)) group = &existing;
    }
    if (group == nullptr) group = &groups.emplace_back(ClassGroup{device.className, {}});
    group->devices.push_back(index);
  }
  std::vector<std::string_view> classKeys;
  std::vector<std::vector<std::size_t>> deviceOrders;
  classKeys.reserve(groups.size());
  deviceOrders.reserve(groups.size());
  for (const ClassGroup& group : groups) {
    classKeys.push_back(group.name);
    deviceOrders.push_back(deviceOrder(facts, group));
  }
  const std::vector<std::size_t> classOrder = insertionOrder(classKeys);

  // Everything that could throw is done; from here on only allocations.
  DeviceClassNode* first = nullptr;
  DeviceClassNode* last = nullptr;
  for (const std::size_t position : classOrder) {
    auto* node = static_cast<DeviceClassNode*>(allocateZeroed(sizeof(DeviceClassNode)));
    bool failed = node == nullptr;
    if (node != nullptr) {
      linkAtEnd(first, last, node);
      node->className = allocateText(groups[position].name);
      failed = node->className == nullptr;
      if (!failed) node->devices = buildDeviceChain(facts, deviceOrders[position], &failed);
    }
    if (failed) {
      releaseClassChain(first);
      return 0;
    }
  }
  *head = first;
  return 1;
}

void releaseDeviceDetails(DeviceClassNode** head) {
  if (head == nullptr) return;
  releaseClassChain(*head);
  *head = nullptr;
}

}  // namespace quorix::hardware
